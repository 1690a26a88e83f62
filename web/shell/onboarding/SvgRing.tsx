// The ring of arcs shown where the 3D charge ring cannot run: one arc per segment, lit as the
// wizard advances, with the current step's icon in the middle.
import { createEffect, For, on, onCleanup } from "solid-js";
import { css } from "../../../styled-system/css";
import { stepIcon } from "./stepIcons";

const SIZE = 220;
const CENTRE = SIZE / 2;
const RADIUS = 92;
const HALF_GAP_DEG = 4.5;
const LOCK_MS = 900;

const point = (deg: number) => {
  const rad = ((deg - 90) * Math.PI) / 180;
  return `${(CENTRE + RADIUS * Math.cos(rad)).toFixed(2)} ${(CENTRE + RADIUS * Math.sin(rad)).toFixed(2)}`;
};

/** Segment i of total as one arc, clockwise from the top, leaving a 9-degree gap between arcs. */
export function arcPath(i: number, total: number): string {
  const slot = 360 / total;
  const from = i * slot + HALF_GAP_DEG;
  const to = (i + 1) * slot - HALF_GAP_DEG;
  const large = to - from > 180 ? 1 : 0;
  return `M ${point(from)} A ${RADIUS} ${RADIUS} 0 ${large} 1 ${point(to)}`;
}

export type SegmentState = "done" | "armed" | "pending";

export const segmentState = (i: number, completed: number): SegmentState =>
  i < completed ? "done" : i === completed ? "armed" : "pending";

const styles = {
  box: css({
    position: "absolute",
    inset: "0",
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    "&[data-locking]": {
      animation: "vaultLock 0.9s cubic-bezier(0.34, 1.4, 0.5, 1) both",
      _motionReduce: { animation: "none" },
    },
  }),
  svg: css({ width: "220px", height: "220px", overflow: "visible" }),
  segment: css({
    fill: "none",
    strokeWidth: "6",
    strokeLinecap: "round",
    transition: "stroke 0.5s, filter 0.5s",
    "&[data-state=done]": {
      stroke: "accent",
      filter: "drop-shadow(0 0 6px color-mix(in oklch, {colors.accent} 60%, transparent))",
    },
    "&[data-state=armed]": { stroke: "white/34" },
    "&[data-state=pending]": { stroke: "white/12" },
  }),
  icon: css({
    position: "absolute",
    width: "38px",
    height: "38px",
    color: "color-mix(in oklch, {colors.accent} 80%, white)",
    "& svg": { width: "100%", height: "100%" },
  }),
};

export function SvgRing(props: { total: number; completed: number; step: number }) {
  let box!: HTMLDivElement;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;

  // Each time a segment fills, the box locks it in once: the mark comes off, and goes back on at
  // the next frame so the animation restarts even while the last one runs.
  createEffect(
    on(
      () => props.completed,
      (completed, before) => {
        if (before === undefined || completed <= before) return;
        delete box.dataset.locking;
        cancelAnimationFrame(frame);
        clearTimeout(timer);
        frame = requestAnimationFrame(() => {
          box.dataset.locking = "";
          timer = setTimeout(() => delete box.dataset.locking, LOCK_MS);
        });
      },
    ),
  );
  onCleanup(() => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  });

  return (
    <div ref={box} class={styles.box}>
      <svg class={styles.svg} viewBox={`0 0 ${SIZE} ${SIZE}`}>
        <For each={Array.from({ length: props.total }, (_, i) => i)}>
          {(i) => (
            <path class={styles.segment} d={arcPath(i, props.total)} data-state={segmentState(i, props.completed)} />
          )}
        </For>
      </svg>
      <div class={styles.icon} innerHTML={stepIcon(props.step)} />
    </div>
  );
}

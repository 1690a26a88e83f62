// The wizard's progress: the 3D charge ring where WebGL works, loaded on demand, else the SVG ring.
import { createEffect, createSignal, onCleanup, onMount, Show } from "solid-js";
import { css } from "../../../styled-system/css";
import type { ChargeRingHandle } from "./charge-ring-3d";
import { stepIcons } from "./stepIcons";
import { SvgRing } from "./SvgRing";

export interface ProgressRingProps {
  total: number;
  completed: number;
  step: number;
}

const styles = {
  box: css({ position: "relative", width: "380px", height: "320px", flexShrink: 0 }),
};

export function webglAvailable(): boolean {
  try {
    const canvas = document.createElement("canvas");
    return Boolean(canvas.getContext("webgl2") ?? canvas.getContext("webgl"));
  } catch {
    return false;
  }
}

export function ProgressRing(props: ProgressRingProps) {
  let box!: HTMLDivElement;
  const [fallback, setFallback] = createSignal(false);
  const [scene, setScene] = createSignal<ChargeRingHandle>();
  let mounted = true;

  onMount(() => {
    if (!webglAvailable()) {
      setFallback(true);
      return;
    }
    const accentCss = getComputedStyle(document.documentElement).getPropertyValue("--colors-accent").trim();
    const reducedMotion = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
    import("./charge-ring-3d").then(
      ({ createChargeRingScene }) => {
        if (!mounted) return;
        try {
          setScene(createChargeRingScene(box, { total: props.total, accentCss, reducedMotion, iconSvgs: [...stepIcons] }));
        } catch (error) {
          console.error("charge-ring 3D init failed, using SVG fallback", error);
          setFallback(true);
        }
      },
      (error: unknown) => {
        console.error("charge-ring 3D import failed, using SVG fallback", error);
        if (mounted) setFallback(true);
      },
    );
  });

  createEffect(() => scene()?.setCompleted(props.completed));

  onCleanup(() => {
    mounted = false;
    scene()?.dispose();
  });

  return (
    <div ref={box} class={styles.box} aria-hidden="true" data-ring={scene() ? "3d" : fallback() ? "svg" : "loading"}>
      <Show when={fallback()}>
        <SvgRing total={props.total} completed={props.completed} step={props.step} />
      </Show>
    </div>
  );
}

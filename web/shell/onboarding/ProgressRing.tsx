// The wizard's progress: the 3D charge ring where WebGL works, loaded on demand, else the SVG ring.
// The SVG ring also takes over from a scene the page cannot draw smoothly: WebGL drawn by a
// software rasteriser (llvmpipe on a machine without graphics acceleration) manages a few frames a
// second, and the page cannot ask which renderer it has (WebKit names every one "Apple GPU").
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

// Fewer frames a second than this over the scene's first second, and the scene gives way.
const MIN_FRAME_RATE = 20;
const PROBE_MS = 1000;

/** The frames a second the page draws over about `ms`, counted from the next frame on. */
function frameRate(ms: number): Promise<number> {
  return new Promise((resolve) => {
    let first: number | undefined;
    let frames = 0;
    const tick = (now: number) => {
      if (first === undefined) first = now;
      else {
        frames++;
        if (now - first >= ms) return resolve((frames * 1000) / (now - first));
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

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
        let created: ChargeRingHandle;
        try {
          created = createChargeRingScene(box, {
            total: props.total,
            accentCss,
            reducedMotion,
            iconSvgs: [...stepIcons],
          });
        } catch (error) {
          console.error("charge-ring 3D init failed, using SVG fallback", error);
          setFallback(true);
          return;
        }
        setScene(created);
        void frameRate(PROBE_MS).then((rate) => {
          if (!mounted || rate >= MIN_FRAME_RATE) return;
          console.warn(`charge-ring 3D draws ${rate.toFixed(1)} frames a second, using SVG fallback`);
          setScene(undefined);
          created.dispose();
          setFallback(true);
        });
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

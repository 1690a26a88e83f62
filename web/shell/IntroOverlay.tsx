// The start-up intro over the main window: bars, converging sparks, a core glow, a shock ring,
// the wordmark and a flash, with a short whoosh. A key or a press ends it at once.
import { For, onCleanup, onMount, Show } from "solid-js";
import { css } from "../../styled-system/css";
import introSoundUrl from "../assets/intro-whoosh.mp3";
import wordmarkUrl from "../assets/wordmark.svg";

export const INTRO_MS = 4_500;
export const INTRO_REDUCED_MS = 650;
export const INTRO_VOLUME = 0.55;
const SPARK_COUNT = 12;
const SPARK_REACH_VMAX = 55;

const prefersReducedMotion = (() => {
  try {
    return window.matchMedia("(prefers-reduced-motion: reduce)").matches;
  } catch {
    return false;
  }
})();

// The three layers that reduced motion changes are merged with their override, so the override
// wins whatever order the style sheet puts the two in.
const raw = {
  overlay: css.raw({
    position: "fixed",
    inset: "0",
    zIndex: 1000,
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    background: "introBg",
    overflow: "hidden",
    animation: "introOut 0.55s cubic-bezier(0.6, 0, 0.85, 0.25) 4s both",
  }),
  overlayReduced: css.raw({ animation: "introOut 0.35s ease 0.25s both" }),
  core: css.raw({
    position: "absolute",
    width: "26vmax",
    height: "26vmax",
    borderRadius: "50%",
    background:
      "radial-gradient(circle, color-mix(in oklab, token(colors.accent) 60%, transparent) 0%, transparent 62%)",
    filter: "blur(18px)",
    opacity: 0,
    animation: "introCore 2.45s ease-out both",
  }),
  wordmark: css.raw({
    position: "relative",
    width: "min(300px, 44vw)",
    filter:
      "drop-shadow(0 0 7px color-mix(in oklab, token(colors.accent) 70%, transparent)) drop-shadow(0 0 24px color-mix(in oklab, token(colors.accent) 35%, transparent))",
    animation: "introMark 1.05s cubic-bezier(0.18, 0.9, 0.2, 1) 2.55s both",
  }),
  still: css.raw({ animation: "none" }),
};

const styles = {
  bar: css({
    position: "absolute",
    left: "0",
    right: "0",
    height: "11vh",
    background: "introBgDeep",
    animation: "introBar 0.5s cubic-bezier(0.2, 0.8, 0.2, 1) both",
  }),
  sparkPoint: css({ position: "absolute", width: "0", height: "0" }),
  spark: css({
    position: "absolute",
    width: "4px",
    height: "4px",
    marginLeft: "-2px",
    marginTop: "-2px",
    borderRadius: "50%",
    background: "introEnergy",
    boxShadow: "0 0 8px 2px color-mix(in oklab, token(colors.accent) 80%, transparent)",
    filter: "blur(0.5px)",
    opacity: 0,
    animation: "introConverge 2.1s cubic-bezier(0.6, 0, 0.9, 0.4) both",
  }),
  // A 150vmax ring with a 2 px border, drawn at half that size and scaled up twice: the compositor
  // blurs it on screen either way, but a layer a quarter the size keeps its buffers a quarter the
  // size. Without a GPU they live in the page's own memory, about 70 MiB less while the ring grows.
  shock: css({
    position: "absolute",
    width: "75vmax",
    height: "75vmax",
    borderRadius: "50%",
    border: "1px solid token(colors.introGlow)",
    filter: "blur(2px)",
    scale: "2",
    opacity: 0,
    animation: "introShock 0.95s cubic-bezier(0.15, 0.7, 0.25, 1) 2.45s both",
  }),
  flash: css({
    position: "absolute",
    inset: "0",
    background: "radial-gradient(circle, token(colors.introFlash) 0%, transparent 50%)",
    opacity: 0,
    animation: "introFlash 0.5s ease-out 2.45s both",
  }),
};

/** Where spark `i` starts (CSS lengths) and when it sets off. */
export function sparkPlacement(i: number): { fx: string; fy: string; delay: string } {
  const angle = (i / SPARK_COUNT) * 2 * Math.PI;
  return {
    fx: `${(Math.cos(angle) * SPARK_REACH_VMAX).toFixed(1)}vmax`,
    fy: `${(Math.sin(angle) * SPARK_REACH_VMAX).toFixed(1)}vmax`,
    delay: `${(0.3 + (i % 4) * 0.12).toFixed(2)}s`,
  };
}

export function IntroOverlay(props: { silent: boolean; onDone: () => void; reducedMotion?: boolean }) {
  const reduced = props.reducedMotion ?? prefersReducedMotion;
  const withSound = !reduced && !props.silent;
  let audio: HTMLAudioElement | undefined;
  let finished = false;

  const finish = () => {
    if (finished) return;
    finished = true;
    audio?.pause();
    props.onDone();
  };

  onMount(() => {
    let blobUrl: string | undefined;
    if (audio) {
      const element = audio;
      element.volume = INTRO_VOLUME;
      // WebKitGTK's media pipeline reads no custom-scheme address, but it reads a blob.
      fetch(introSoundUrl)
        .then((response) => response.blob())
        .then((blob) => {
          if (finished) return;
          blobUrl = URL.createObjectURL(blob);
          element.src = blobUrl;
          return element.play();
        })
        .catch(() => {});
    }
    const timer = setTimeout(finish, reduced ? INTRO_REDUCED_MS : INTRO_MS);
    window.addEventListener("pointerdown", finish, { once: true });
    window.addEventListener("keydown", finish, { once: true });
    onCleanup(() => {
      clearTimeout(timer);
      window.removeEventListener("pointerdown", finish);
      window.removeEventListener("keydown", finish);
      audio?.pause();
      if (blobUrl) URL.revokeObjectURL(blobUrl);
    });
  });

  return (
    <div class={css(raw.overlay, reduced && raw.overlayReduced)} aria-hidden="true" data-intro="">
      <Show when={withSound}>
        <audio ref={audio} />
      </Show>
      <Show when={!reduced}>
        <div class={styles.bar} style={{ top: "0", "--bar-from": "-100%" }} />
        <div class={styles.bar} style={{ bottom: "0", "--bar-from": "100%" }} />
      </Show>
      <div class={css(raw.core, reduced && raw.still)} />
      <Show when={!reduced}>
        <div class={styles.sparkPoint}>
          <For each={Array.from({ length: SPARK_COUNT }, (_, i) => sparkPlacement(i))}>
            {(spark) => (
              <div
                class={styles.spark}
                style={{ "--fx": spark.fx, "--fy": spark.fy, "animation-delay": spark.delay }}
              />
            )}
          </For>
        </div>
        <div class={styles.shock} />
      </Show>
      <img class={css(raw.wordmark, reduced && raw.still)} src={wordmarkUrl} alt="" />
      <Show when={!reduced}>
        <div class={styles.flash} />
      </Show>
    </div>
  );
}

// The drawn cursor: one fixed element that follows the pointer, moved by a transform only and at
// most once per frame, showing the sprite for what is under the pointer.
import { createEffect, createMemo, createSignal, Match, onCleanup, onMount, Switch, untrack } from "solid-js";
import { css } from "../../../../styled-system/css";
import { createFrameScheduler } from "../../../ui/frameScheduler";
import { commands, type UnlistenFn } from "../../../platform";
import { cursorMode, cursorOverride, cursorSizePx } from "./cursorStore";
import {
  CURSOR_CELL_PX,
  RESIZE_SCALE,
  animatedSprites,
  cursorImages,
  hotspotOf,
  isResizeSprite,
  resolveCursorName,
} from "./cursorTable";

const EDGE_PX = 8;
const CORNER_PX = 18;

const TEXT_INPUT_TYPES = new Set(["text", "search", "email", "password", "number", "url", "tel"]);
const INTERACTIVE = 'button, a[href], [role="button"], summary, label, input, textarea, select';

/** The sprite asked for by the element under the pointer. */
export function hoveredSprite(target: EventTarget | null): string {
  if (!(target instanceof Element)) return "pointer";
  const asked = target.closest("[data-cursor]:not([data-cursor=''])");
  if (asked) return resolveCursorName(asked.getAttribute("data-cursor"));
  let control = target.closest(INTERACTIVE);
  // A label counts only when it is bound to a field, by its for attribute or by wrapping it.
  while (control instanceof HTMLLabelElement && !control.control)
    control = control.parentElement?.closest(INTERACTIVE) ?? null;
  if (!control) return "pointer";
  if (control instanceof HTMLTextAreaElement) return "text";
  if (control instanceof HTMLInputElement && TEXT_INPUT_TYPES.has(control.type)) return "text";
  return "link";
}

/** Whether the sprite is hidden at (x, y) near the window's edges, where the system takes over. */
export function nearWindowEdge(x: number, y: number, width: number, height: number): boolean {
  if (x <= EDGE_PX || x >= width - EDGE_PX || y <= EDGE_PX || y >= height - EDGE_PX) return true;
  const nearSide = x <= CORNER_PX || x >= width - CORNER_PX;
  const nearTopOrBottom = y <= CORNER_PX || y >= height - CORNER_PX;
  return nearSide && nearTopOrBottom;
}

/** The element's transform for a pointer at (x, y). */
export function cursorTransform(sprite: string, sizePx: number, x: number, y: number): string {
  const scale = (sizePx / CURSOR_CELL_PX) * (isResizeSprite(sprite) ? RESIZE_SCALE : 1);
  const [hx, hy] = hotspotOf(sprite);
  return `translate(${x - hx * scale}px, ${y - hy * scale}px) scale(${scale})`;
}

const cursorClass = css({
  position: "fixed",
  left: "0",
  top: "0",
  width: "32px",
  height: "32px",
  pointerEvents: "none",
  zIndex: "2147483647",
  willChange: "transform",
  transformOrigin: "0 0",
});

const layerClass = css({
  position: "absolute",
  left: "0",
  top: "0",
  width: "32px",
  height: "32px",
  backgroundRepeat: "no-repeat",
  maskRepeat: "no-repeat",
});

const url = (address: string | undefined) => (address ? `url("${address}")` : "none");

function accentLayer(mask: string | undefined, extra: Record<string, string> = {}) {
  const image = url(mask);
  return {
    "background-color": "var(--cursor-accent)",
    "mask-image": image,
    "-webkit-mask-image": image,
    "mask-size": extra["mask-size"] ?? "32px",
    "-webkit-mask-size": extra["mask-size"] ?? "32px",
    "mask-position": "center",
    "-webkit-mask-position": "center",
    ...extra,
  };
}

function sheetAnimation(name: string, sprite: "busy" | "work") {
  const { frames, frameMs } = animatedSprites[sprite];
  return `${name} ${frames * frameMs}ms steps(${frames}) infinite`;
}

/** The accent of an animated sprite: the sheet as a mask, stepped through its frames. */
const sheetAccentLayer = (mask: string | undefined, keyframes: string, sprite: "busy" | "work") =>
  accentLayer(mask, {
    "mask-size": "auto 32px",
    "mask-position": "left",
    "-webkit-mask-position": "left",
    animation: sheetAnimation(keyframes, sprite),
  });

function SpriteLayers(props: { sprite: string }) {
  return (
    <Switch
      fallback={
        <>
          <div
            class={layerClass}
            style={{
              "background-image": url(cursorImages.base[props.sprite === "add" ? "pointer" : props.sprite]),
              "background-size": "32px",
              "background-position": "center",
            }}
          />
          <div class={layerClass} style={accentLayer(cursorImages.accent[props.sprite])} />
        </>
      }
    >
      <Match when={props.sprite === "work"}>
        <div
          class={layerClass}
          style={{
            "background-image": url(cursorImages.base.anim_work_sheet),
            "background-size": "auto 32px",
            "background-position": "left",
            animation: sheetAnimation("qelWork", "work"),
          }}
        />
        <div class={layerClass} style={sheetAccentLayer(cursorImages.accent.anim_work_sheet, "qelWork", "work")} />
      </Match>
      <Match when={props.sprite === "busy"}>
        <div class={layerClass} style={sheetAccentLayer(cursorImages.accent.anim_busy_sheet, "qelBusy", "busy")} />
      </Match>
    </Switch>
  );
}

export function BrandedCursor() {
  let element!: HTMLDivElement;
  const [hovered, setHovered] = createSignal("pointer");
  const sprite = createMemo(() => cursorOverride() ?? hovered());
  let x = 0;
  let y = 0;
  const placing = createFrameScheduler();

  const applyTransform = () => {
    element.style.transform = cursorTransform(sprite(), cursorSizePx(), x, y);
  };
  const place = () => untrack(applyTransform);
  const hide = () => {
    element.hidden = true;
  };

  const onMove = (event: PointerEvent) => {
    x = event.clientX;
    y = event.clientY;
    if (cursorMode() === "native" || nearWindowEdge(x, y, window.innerWidth, window.innerHeight)) {
      hide();
      return;
    }
    setHovered(hoveredSprite(event.target));
    element.hidden = false;
    placing.request(place);
  };
  const onOut = (event: MouseEvent) => {
    if (!event.relatedTarget) hide();
  };

  onMount(() => {
    createEffect(() => {
      const native = cursorMode() === "native";
      document.documentElement.classList.toggle("native-cursor", native);
      commands.setBrandedCursor(!native).catch(() => undefined);
      if (native) hide();
    });
    // A new size or sprite moves the hotspot: place again at once.
    createEffect(applyTransform);
    let unlisten: UnlistenFn | undefined;
    let disposed = false;
    commands
      .listenTo("cursor-window-left", hide)
      .then((stop) => (disposed ? stop() : (unlisten = stop)))
      .catch(() => undefined);
    window.addEventListener("pointermove", onMove, { passive: true });
    document.addEventListener("mouseout", onOut);
    window.addEventListener("blur", hide);
    onCleanup(() => {
      disposed = true;
      unlisten?.();
      window.removeEventListener("pointermove", onMove);
      document.removeEventListener("mouseout", onOut);
      window.removeEventListener("blur", hide);
      placing.cancel();
    });
  });

  return (
    <div ref={element} class={cursorClass} hidden data-cursor-sprite={sprite()} aria-hidden="true">
      <SpriteLayers sprite={sprite()} />
    </div>
  );
}

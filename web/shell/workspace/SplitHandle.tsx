// The strip between two cells of a split: dragging it, or the arrow keys while it has the focus,
// moves weight from one to the other.
import { cva } from "../../../styled-system/css";
import { createFrameScheduler } from "../../ui/frameScheduler";
import type { SplitDir } from "../layoutTree";
import { chromeTexts } from "./chromeTexts";
import { useWorkspace } from "./useWorkspace";

/** One arrow press moves the strip by this share of the split's length; Home and End go to the end stops. */
export const KEY_STEP = 0.02;

const handle = cva({
  base: {
    position: "relative",
    zIndex: 2,
    flex: "0 0 8px",
    alignSelf: "stretch",
    touchAction: "none",
    "& > span": {
      position: "absolute",
      background: "border",
      transition: "background 0.12s",
    },
    _hover: { "& > span": { background: "overlay.22" } },
  },
  variants: {
    dir: {
      row: { margin: "0 -4px", cursor: "col-resize", "& > span": { top: 0, bottom: 0, left: "50%", width: "1px" } },
      col: { margin: "-4px 0", cursor: "row-resize", "& > span": { left: 0, right: 0, top: "50%", height: "1px" } },
    },
  },
});

export interface SplitHandleProps {
  splitId: string;
  index: number;
  dir: SplitDir;
  /** The cell before the strip's share of the two cells it sits between, in percent. */
  share: number;
}

export function SplitHandle(props: SplitHandleProps) {
  const workspace = useWorkspace();
  const onPointerDown = (down: PointerEvent) => {
    down.preventDefault();
    const strip = down.currentTarget as HTMLElement;
    const row = props.dir === "row";
    const split = strip.parentElement;
    const length = (split && (row ? split.clientWidth : split.clientHeight)) || 1;
    let at = row ? down.clientX : down.clientY;
    let pointer = at;
    let moved = false;
    strip.setPointerCapture(down.pointerId);
    // The tree changes once a frame, by what the pointer moved since; it is saved when the drag ends.
    const frame = createFrameScheduler();
    const follow = () => {
      if (pointer === at) return;
      workspace.resize(props.splitId, props.index, (pointer - at) / length);
      at = pointer;
      moved = true;
    };
    const move = (event: PointerEvent) => {
      pointer = row ? event.clientX : event.clientY;
      frame.request(follow);
    };
    const up = (event: PointerEvent) => {
      if (strip.hasPointerCapture(event.pointerId)) strip.releasePointerCapture(event.pointerId);
      strip.removeEventListener("pointermove", move);
      strip.removeEventListener("pointerup", up);
      strip.removeEventListener("pointercancel", up);
      frame.flush();
      if (moved) workspace.pushTree();
    };
    strip.addEventListener("pointermove", move);
    strip.addEventListener("pointerup", up);
    strip.addEventListener("pointercancel", up);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const [back, forth] = props.dir === "row" ? ["ArrowLeft", "ArrowRight"] : ["ArrowUp", "ArrowDown"];
    const delta = { [back]: -KEY_STEP, [forth]: KEY_STEP, Home: -1, End: 1 }[event.key];
    if (delta === undefined) return;
    event.preventDefault();
    workspace.resizeAndSave(props.splitId, props.index, delta);
  };
  return (
    <div
      class={handle({ dir: props.dir })}
      data-cursor={props.dir === "row" ? "horz" : "vert"}
      role="separator"
      lang="en"
      tabindex={0}
      aria-label={chromeTexts.resize}
      // A row's strip stands upright between its cells.
      aria-orientation={props.dir === "row" ? "vertical" : "horizontal"}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round(props.share)}
      onPointerDown={onPointerDown}
      onKeyDown={onKeyDown}
    >
      <span />
    </div>
  );
}

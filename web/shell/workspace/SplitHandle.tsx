// The strip between two cells of a split: dragging it moves weight from one to the other.
import { css, cva } from "../../../styled-system/css";
import type { SplitDir } from "../layoutTree";
import { workspace } from "./workspaceStore";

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

export function SplitHandle(props: { splitId: string; index: number; dir: SplitDir }) {
  const onPointerDown = (down: PointerEvent) => {
    down.preventDefault();
    const strip = down.currentTarget as HTMLElement;
    const row = props.dir === "row";
    const split = strip.parentElement;
    const length = (split && (row ? split.clientWidth : split.clientHeight)) || 1;
    let at = row ? down.clientX : down.clientY;
    strip.setPointerCapture(down.pointerId);
    const move = (event: PointerEvent) => {
      const next = row ? event.clientX : event.clientY;
      workspace.resizeAndSave(props.splitId, props.index, (next - at) / length);
      at = next;
    };
    const up = (event: PointerEvent) => {
      if (strip.hasPointerCapture(event.pointerId)) strip.releasePointerCapture(event.pointerId);
      strip.removeEventListener("pointermove", move);
      strip.removeEventListener("pointerup", up);
      strip.removeEventListener("pointercancel", up);
    };
    strip.addEventListener("pointermove", move);
    strip.addEventListener("pointerup", up);
    strip.addEventListener("pointercancel", up);
  };
  return (
    <div class={handle({ dir: props.dir })} data-cursor={props.dir === "row" ? "horz" : "vert"} onPointerDown={onPointerDown}>
      <span />
    </div>
  );
}

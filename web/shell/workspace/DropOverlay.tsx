// Where a dragged section would land on a panel: a tinted half, or the whole panel for a tab.
import { cva } from "../../../styled-system/css";
import { sectionTint } from "../../sections/registry";
import type { DockZone } from "../layoutTree";
import type { SectionId } from "../sectionIds";

const overlay = cva({
  base: {
    position: "absolute",
    zIndex: 7,
    pointerEvents: "none",
    borderRadius: "10px",
    background: "color-mix(in oklab, var(--tint) 10%, transparent)",
    border: "1.5px dashed color-mix(in oklab, var(--tint) 55%, transparent)",
    boxShadow: "inset 0 0 26px -6px color-mix(in oklab, var(--tint) 50%, transparent)",
    transition: "top 0.1s, left 0.1s, right 0.1s, bottom 0.1s",
  },
  variants: {
    zone: {
      left: { top: 0, left: 0, bottom: 0, right: "50%" },
      right: { top: 0, left: "50%", bottom: 0, right: 0 },
      top: { top: 0, left: 0, right: 0, bottom: "50%" },
      bottom: { top: "50%", left: 0, right: 0, bottom: 0 },
      center: { top: 0, left: 0, right: 0, bottom: 0 },
    },
  },
});

export function DropOverlay(props: { zone: DockZone; section: SectionId }) {
  return (
    <div
      class={overlay({ zone: props.zone })}
      data-drop-zone={props.zone}
      style={{ "--tint": sectionTint(props.section) }}
    />
  );
}

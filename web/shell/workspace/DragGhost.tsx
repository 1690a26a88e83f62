// The label that hangs below the pointer while a section is dragged from the rail.
import { Show } from "solid-js";
import { Dynamic } from "solid-js/web";
import { css } from "../../../styled-system/css";
import { SectionRegistry, sectionTint } from "../../sections/registry";
import { drag, dragPoint } from "./dragDock";

const ghost = css({
  position: "fixed",
  left: 0,
  top: 0,
  zIndex: 1000,
  pointerEvents: "none",
  display: "flex",
  alignItems: "center",
  gap: "9px",
  padding: "7px 14px 7px 9px",
  borderRadius: "12px",
  fontSize: "13px",
  fontWeight: 600,
  color: "onSurface",
  whiteSpace: "nowrap",
  background: "color-mix(in oklab, var(--tint) 16%, token(colors.surfaceElevated))",
  border: "1px solid color-mix(in oklab, var(--tint) 45%, transparent)",
  boxShadow: "0 16px 40px -10px rgba(0, 0, 0, 0.7), 0 0 24px -10px var(--tint)",
  backdropFilter: "blur(14px) saturate(1.4)",
  // Its own layer: following the pointer moves the layer and lays nothing out.
  willChange: "transform",
});

const tinted = css({ color: "var(--tint)" });

export function DragGhost() {
  return (
    <Show when={drag()}>
      {(state) => {
        const entry = () => SectionRegistry[state().section];
        return (
          <div
            class={ghost}
            data-drag-ghost
            style={{
              "--tint": sectionTint(state().section),
              transform: `translate(calc(${dragPoint().x}px - 50%), ${dragPoint().y + 36}px)`,
            }}
          >
            <Show when={entry().icon}>{(icon) => <Dynamic component={icon()} size={19} class={tinted} />}</Show>
            {entry().label}
          </div>
        );
      }}
    </Show>
  );
}

// A label that shows beside its children after a short hover, or while they hold the keyboard
// focus, optionally with the keys of a shortcut.
import { For, Show, type JSX } from "solid-js";
import { css, cva } from "../../styled-system/css";

export type TooltipPlacement = "right" | "left" | "top" | "bottom";

const box = css({ position: "relative", display: "inline-flex" });

const bubble = cva({
  base: {
    position: "absolute",
    zIndex: 200,
    pointerEvents: "none",
    whiteSpace: "nowrap",
    display: "flex",
    alignItems: "center",
    gap: "7px",
    padding: "5px 9px",
    borderRadius: "7px",
    fontSize: "0.78rem",
    fontWeight: 500,
    color: "onSurface",
    background: "consoleBg",
    backdropFilter: "blur(12px)",
    border: "1px solid token(colors.border)",
    boxShadow: "0 8px 24px -8px rgba(0, 0, 0, 0.6)",
    opacity: 0,
    scale: "0.96",
    transition: "opacity 0.12s, scale 0.12s",
    _groupHover: { opacity: 1, scale: "1", transitionDelay: "0.3s" },
    _groupFocusWithin: { opacity: 1, scale: "1", transitionDelay: "0.3s" },
  },
  variants: {
    placement: {
      right: { left: "100%", top: "50%", translate: "8px -50%" },
      left: { right: "100%", top: "50%", translate: "-8px -50%" },
      top: { bottom: "100%", left: "50%", translate: "-50% -8px" },
      bottom: { top: "100%", left: "50%", translate: "-50% 8px" },
    },
  },
});

const keys = css({ display: "flex", gap: "3px" });
const key = css({
  fontFamily: "ui-monospace, monospace",
  fontSize: "0.66rem",
  lineHeight: 1,
  padding: "2px 5px",
  borderRadius: "4px",
  color: "onSurfaceMuted",
  background: "overlay.8",
  border: "1px solid token(colors.border)",
});

export interface TooltipProps {
  label: string;
  shortcut?: readonly string[];
  placement?: TooltipPlacement;
  children: JSX.Element;
}

export function Tooltip(props: TooltipProps) {
  return (
    <span class={`group ${box}`}>
      {props.children}
      <span role="tooltip" class={bubble({ placement: props.placement ?? "right" })}>
        {props.label}
        <Show when={props.shortcut?.length}>
          <span class={keys}>
            <For each={props.shortcut}>{(part) => <kbd class={key}>{part}</kbd>}</For>
          </span>
        </Show>
      </span>
    </span>
  );
}

// A modal dialog over the whole window: a dimmed, blurred backdrop holding one card. Escape
// and a click on the backdrop (not on the card) close it.
import { onCleanup, onMount, type JSX } from "solid-js";
import { css, cx } from "../../styled-system/css";

const backdrop = css({
  position: "fixed",
  inset: 0,
  zIndex: 60,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  padding: "24px",
  background: "rgba(0, 0, 0, 0.55)",
  backdropFilter: "blur(3px)",
});
const card = css({
  display: "flex",
  flexDirection: "column",
  width: "100%",
  overflow: "hidden",
  borderRadius: "14px",
  background: "surfaceElevated",
  color: "onSurface",
  border: "1px solid token(colors.border)",
  boxShadow: "0 24px 60px -20px rgba(0, 0, 0, 0.7)",
});

export interface ModalProps {
  label: string;
  onClose: () => void;
  /** Largest width in px and height in percent of the window. */
  maxWidth: number;
  maxHeightPercent: number;
  class?: string;
  children: JSX.Element;
}

export function Modal(props: ModalProps) {
  onMount(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") props.onClose();
    };
    document.addEventListener("keydown", onKey);
    onCleanup(() => document.removeEventListener("keydown", onKey));
  });
  return (
    <div
      class={backdrop}
      onClick={(event) => {
        if (event.target === event.currentTarget) props.onClose();
      }}
    >
      <div
        class={cx(card, props.class)}
        role="dialog"
        aria-modal="true"
        aria-label={props.label}
        style={{ "max-width": `${props.maxWidth}px`, "max-height": `${props.maxHeightPercent}vh` }}
      >
        {props.children}
      </div>
    </div>
  );
}

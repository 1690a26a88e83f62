// A modal dialog over the whole window: a dimmed, blurred backdrop holding one card that keeps
// the keyboard focus while it is open. Escape and a click on the backdrop (not on the card) close
// it while it is dismissible. Form dialogs build the card from
// `ModalHeader`, a `modalBody` that scrolls and a `ModalFooter` with a note and the actions.
import type { JSX } from "solid-js";
import { css, cva, cx } from "../../styled-system/css";
import { backdropDismiss } from "./backdropDismiss";
import { button } from "./button";
import { useFocusScope } from "./focusScope";

const backdrop = cva({
  base: {
    position: "fixed",
    inset: 0,
    zIndex: 60,
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    padding: "24px",
  },
  variants: {
    look: {
      blurred: { background: "rgba(0, 0, 0, 0.55)", backdropFilter: "blur(3px)" },
      scrim: { background: "scrim" },
    },
  },
  defaultVariants: { look: "blurred" },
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
  /** The dimmed, blurred backdrop unless "scrim" (the plain scrim colour) is asked for. */
  backdrop?: "blurred" | "scrim";
  /** False while Escape and the backdrop must not close it; true when not given. */
  dismissible?: boolean;
  children: JSX.Element;
}

export function Modal(props: ModalProps) {
  let box: HTMLDivElement | undefined;
  useFocusScope(() => box, {
    onEscape: () => {
      if (props.dismissible !== false) props.onClose();
    },
  });
  const dismiss = backdropDismiss(() => {
    if (props.dismissible !== false) props.onClose();
  });
  return (
    <div class={backdrop({ look: props.backdrop })} onPointerDown={dismiss.onPointerDown} onClick={dismiss.onClick}>
      <div
        ref={box}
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

const header = css({ display: "flex", flexDirection: "column", gap: "12px", padding: "20px 22px 14px" });
const title = css({ margin: 0, fontSize: "1.05rem", fontWeight: 800 });
const subtitle = css({ margin: "4px 0 0", fontSize: "0.8rem", color: "onSurfaceMuted" });
const footer = css({
  display: "flex",
  alignItems: "center",
  gap: "8px",
  padding: "14px 22px",
  borderTop: "1px solid token(colors.border)",
});
const note = css({ flex: 1, minWidth: 0, fontSize: "0.8rem" });

/** The card's title and subtitle; `children` stand under them (a search field, say). */
export function ModalHeader(props: { title: string; subtitle: string; children?: JSX.Element }) {
  return (
    <div class={header}>
      <div>
        <h2 class={title}>{props.title}</h2>
        <p class={subtitle}>{props.subtitle}</p>
      </div>
      {props.children}
    </div>
  );
}

/** A field's label and its text input or area, as the form dialogs draw them. */
export const modalLabel = css({
  display: "block",
  fontSize: "0.78rem",
  fontWeight: 600,
  color: "onSurfaceMuted",
  marginBottom: "6px",
});
export const modalInput = css({
  width: "100%",
  padding: "9px 12px",
  borderRadius: "10px",
  border: "1px solid token(colors.inputBorder)",
  background: "inputBg",
  color: "onSurface",
});

/** The scrolling middle of a form dialog, between its header and footer. */
export const modalBody = css({ flex: 1, minHeight: 0, overflowY: "auto", padding: "4px 22px 18px" });

/** The footer row: a status or error note at the left, the actions (`children`) at the right. */
export function ModalFooter(props: { note?: JSX.Element; children: JSX.Element }) {
  return (
    <div class={footer}>
      <div class={note} role="status">
        {props.note}
      </div>
      {props.children}
    </div>
  );
}

type ModalButtonKind = "primary" | "plain";

/** The shared button with the dialogs' wider padding; plain unless `kind` asks for the primary one. */
function modalButtonStyle(options: { kind?: ModalButtonKind } = {}) {
  return css.raw(button.raw({ tone: options.kind ?? "plain" }), { padding: "8px 16px" });
}

export const modalButton = Object.assign((options?: { kind?: ModalButtonKind }) => css(modalButtonStyle(options)), {
  raw: modalButtonStyle,
});

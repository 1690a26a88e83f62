// Global rules of the base layer, keyed to the root classes and data attributes that the app
// frame switches (native-cursor, login-canvas, app-idle, app-hidden, data-live, data-selectable).
import { defineGlobalStyles } from "@pandacss/dev";

/** The elements matched by `scope`, their descendants and all their ::before and ::after. */
const withDescendants = (scope: string) =>
  [scope, `${scope} *`].flatMap((s) => [s, `${s}::before`, `${s}::after`]).join(", ");

export const globalCss = defineGlobalStyles({
  // The branded cursor draws itself; the system cursor shows only while it is asked for.
  [withDescendants(":root:not(.native-cursor)")]: { cursor: "none !important" },
  ":root.login-canvas, :root.login-canvas body": {
    background: "transparent",
    fontFamily: "body",
  },
  // One class on the root stops every animation of an unfocused window; opt-outs keep running
  // until the document is hidden.
  [withDescendants(":root.app-idle")]: { animationPlayState: "paused !important" },
  [withDescendants(":root.app-idle:not(.app-hidden) [data-live]")]: {
    animationPlayState: "running !important",
  },
  "*": { userSelect: "none", WebkitTouchCallout: "none" },
  'input, textarea, [contenteditable]:not([contenteditable="false"]), [data-selectable], [data-selectable] *': {
    userSelect: "text",
  },
  "[data-selectable], [data-selectable] *": { WebkitTouchCallout: "default" },
  ":root": {
    "--cursor-accent": "{colors.accent}",
    fontSynthesis: "none",
    fontFamily: "ui",
    color: "fg",
    background: "bg",
    textRendering: "optimizeLegibility",
    WebkitFontSmoothing: "antialiased",
    MozOsxFontSmoothing: "grayscale",
    WebkitTextSizeAdjust: "100%",
    textSizeAdjust: "100%",
    fontSize: "16px",
    fontWeight: "400",
    lineHeight: "24px",
  },
  a: {
    textDecoration: "inherit",
    color: "link",
    fontWeight: "500",
    "&:hover, &[data-hover]": { color: "linkHover" },
  },
  h1: { textAlign: "center" },
  input: {
    color: "control.fg",
    background: "control.bg",
    border: "1px solid transparent",
    borderRadius: "8px",
    padding: "0.6em 1.2em",
    fontFamily: "inherit",
    fontSize: "1em",
    fontWeight: "500",
    transition: "border-color 0.25s",
  },
  "input, button": { outline: "none" },
  // The one focus ring: drawn for keyboard focus only, over the reset above, on every control.
  ":focus-visible": { outline: "2px solid {colors.focus} !important", outlineOffset: "2px" },
  // Menu items fill cards that clip what stands out of them: their ring is drawn inside.
  '[role="menuitem"]:focus-visible': { outlineOffset: "-2px" },
  button: {
    font: "inherit",
    color: "inherit",
    border: "none",
    padding: "0",
    boxShadow: "none",
    cursor: "pointer",
    background: "transparent",
    borderRadius: "0",
  },
  "@media (prefers-reduced-motion: reduce)": {
    '[data-cursor-sprite="busy"] *, [data-cursor-sprite="work"] *': {
      animation: "none !important",
    },
  },
});

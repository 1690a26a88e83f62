// The one button recipe: a filled, borderless button in three tones and two sizes, dimmed the same
// way everywhere while disabled. A screen that needs other spacing merges `button.raw(...)` with its
// own style object in `css()`, so its values win whatever the style sheet's order.
import { cva } from "../../styled-system/css";

export const button = cva({
  base: {
    padding: "8px 14px",
    borderRadius: "10px",
    border: "none",
    fontWeight: 600,
    cursor: "pointer",
    _disabled: { opacity: 0.45, cursor: "default" },
  },
  variants: {
    tone: {
      primary: { background: "accent", color: "onAccent" },
      plain: { background: "overlay.8", color: "onSurface" },
      danger: { background: "danger", color: "onDanger" },
    },
    size: {
      md: {},
      sm: { padding: "5px 12px", borderRadius: "8px", fontSize: "0.8rem" },
    },
  },
  defaultVariants: { tone: "primary", size: "md" },
});

// The small square buttons of a panel's chrome: over a docked panel, and in a panel window's header.
import { cva } from "../../../styled-system/css";

export const panelButton = cva({
  base: {
    width: "26px",
    height: "26px",
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    borderRadius: "7px",
    color: "onSurfaceMuted",
    cursor: "pointer",
    transition: "color 0.12s, background 0.12s",
  },
  variants: {
    on: {
      panel: {
        background: "color-mix(in oklab, token(colors.canvas) 70%, transparent)",
        backdropFilter: "blur(6px)",
        _hover: { color: "onSurface", background: "overlay.10" },
        _disabled: {
          opacity: 0.3,
          cursor: "default",
          _hover: { color: "onSurfaceMuted", background: "color-mix(in oklab, token(colors.canvas) 70%, transparent)" },
        },
      },
      window: { _hover: { color: "onSurface", background: "overlay.6" } },
    },
  },
});

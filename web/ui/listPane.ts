// The parts the messages and circles sections share in their list column (selectable rows with a
// create button on top) and in the pane beside it; ListDetail lays the two out.
import { css, cva } from "../../styled-system/css";
import { button } from "./button";
import { serviceText } from "./serviceText";

export const listPane = {
  // Its size comes from the column, never from its rows: contained, a row that changes (an unread
  // mark coming and going with each message of a burst) lays out and paints the list alone, not the
  // whole workspace around it.
  scroll: css({ flex: 1, minHeight: 0, overflowY: "auto", padding: "0 8px 12px", contain: "strict" }),
  note: css({
    padding: "24px 12px",
    textAlign: "center",
    color: "onSurfaceMuted",
    fontSize: "0.88rem",
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    gap: "10px",
  }),
  rowText: css({ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", gap: "2px", textAlign: "left" }),
  title: `${css({ fontWeight: 600, color: "onSurface" })} ${serviceText.line}`,
  pick: css({ margin: "auto", color: "onSurfaceMuted", fontSize: "0.9rem" }),
};

const createLayout = css.raw({
  margin: "12px",
  padding: "9px 12px",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  gap: "6px",
});
const createTints = {
  accent: {},
  circles: css.raw({ background: "feature.circles", color: "onFeature" }),
};

/** The create button on top of the list, in the accent or in the section's own colour. */
export function createButton(options: { tint: keyof typeof createTints }) {
  return css(button.raw(), createLayout, createTints[options.tint]);
}

export const listRow = cva({
  base: {
    width: "100%",
    display: "flex",
    alignItems: "center",
    gap: "10px",
    padding: "8px",
    borderRadius: "10px",
    border: "none",
    background: "transparent",
    color: "inherit",
    cursor: "pointer",
    _hover: { background: "overlay.5" },
  },
  variants: { selected: { true: { background: "overlay.10" }, false: {} } },
});

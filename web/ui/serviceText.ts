// How text from the service is set, whatever its length or content: it wraps anywhere or is cut,
// so that a long name or an unbroken word never pushes a control out of reach or makes a panel
// scroll sideways; and it is isolated bidirectionally, so that direction controls in it cannot
// reorder the text around it. Add one of these beside a text's own style.
import { css } from "../../styled-system/css";

export const serviceText = {
  /** Wraps, breaking a long unbroken word anywhere. */
  wrap: css({ minWidth: 0, overflowWrap: "anywhere", unicodeBidi: "isolate" }),
  /** One line, cut with an ellipsis. */
  line: css({
    minWidth: 0,
    overflow: "hidden",
    textOverflow: "ellipsis",
    whiteSpace: "nowrap",
    unicodeBidi: "isolate",
  }),
  /** At most two lines. */
  twoLines: css({ minWidth: 0, overflowWrap: "anywhere", lineClamp: 2, unicodeBidi: "isolate" }),
  /** At most three lines. */
  threeLines: css({ minWidth: 0, overflowWrap: "anywhere", lineClamp: 3, unicodeBidi: "isolate" }),
};

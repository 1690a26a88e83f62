import { css } from "../../../styled-system/css";
import { button } from "../../ui/button";

/** The accent button of both update prompts, bolder and brightening under the pointer; each adds its own size. */
export const primaryButton = css.raw(button.raw(), { fontWeight: 700, _hover: { filter: "brightness(1.08)" } });

import { css } from "../../../styled-system/css";

/** The accent button of both update prompts; each adds its own size. */
export const primaryButton = css({
  border: "none",
  fontWeight: 700,
  color: "onAccent",
  background: "accent",
  _hover: { filter: "brightness(1.08)" },
  _disabled: { opacity: 0.6, cursor: "default" },
});

// The 52 px input bar of the login-canvas forms: clipped corners, console background and an accent
// border that brightens while a field inside has the focus.
import type { JSX } from "solid-js";
import { css, cx } from "../../styled-system/css";

const bar = css({
  display: "flex",
  alignItems: "stretch",
  height: "52px",
  width: "min(440px, 86vw)",
  cornerCut: "10px",
  background: "consoleBg",
  boxShadow: "inset 0 0 0 1px {colors.accent/40}",
  transition: "box-shadow 0.2s",
  _focusWithin: { boxShadow: "inset 0 0 0 1px {colors.accent/85}, 0 0 18px {colors.accent/25}" },
  "& input": {
    flex: "1",
    minWidth: "0",
    height: "100%",
    paddingInline: "16px",
    background: "transparent",
    borderRadius: "0",
    color: "onSurface",
    fontSize: "0.95rem",
    _placeholder: { color: "onSurfaceSubtle" },
    _disabled: { opacity: "0.6" },
  },
});

export const fieldButton = css({
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  gap: "8px",
  minWidth: "132px",
  paddingInline: "18px",
  background: "linear-gradient(135deg, {colors.accent}, {colors.accentDeep})",
  color: "onAccent",
  fontFamily: "display",
  fontSize: "0.78rem",
  letterSpacing: "0.12em",
  textTransform: "uppercase",
  transition: "filter 0.2s",
  _hover: { filter: "brightness(1.12)" },
  _disabled: { filter: "saturate(0.4) brightness(0.8)", cursor: "default" },
});

export function FieldBar(props: {
  onSubmit: () => void;
  children: JSX.Element;
  class?: string;
  style?: JSX.CSSProperties;
}) {
  return (
    <form
      class={cx(bar, props.class)}
      style={props.style}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        props.onSubmit();
      }}
    >
      {props.children}
    </form>
  );
}

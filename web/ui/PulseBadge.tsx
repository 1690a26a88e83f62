// The clipped chip with a pulsing accent dot that login-canvas screens wear ("Closed Beta",
// "Live soon").
import type { JSX } from "solid-js";
import { css, cx } from "../../styled-system/css";

const chip = css({
  display: "inline-flex",
  alignItems: "center",
  gap: "10px",
  height: "26px",
  paddingInline: "12px",
  cornerCut: "6px",
  background: "linear-gradient(180deg, {colors.badgeBgTop}, {colors.badgeBgBase})",
  boxShadow: "inset 0 0 0 1px {colors.accent/45}",
  fontFamily: "display",
  letterSpacing: "0.28em",
  textTransform: "uppercase",
  color: "color-mix(in oklab, {colors.accent} 70%, white)",
  whiteSpace: "nowrap",
});

const dot = css({
  width: "7px",
  height: "7px",
  borderRadius: "full",
  background: "accent",
  boxShadow: "0 0 8px {colors.accent}",
  animation: "pulseDot 2.4s ease-in-out infinite",
  _motionReduce: { animation: "none" },
});

const divider = css({ width: "1px", alignSelf: "stretch", marginBlock: "6px", background: "accent/35" });

export function PulseBadge(props: {
  children: JSX.Element;
  divider?: boolean;
  class?: string;
  style?: JSX.CSSProperties | string;
}) {
  return (
    <span class={cx(chip, props.class)} style={props.style}>
      <span class={dot} aria-hidden="true" />
      {props.divider && <span class={divider} aria-hidden="true" />}
      <span>{props.children}</span>
    </span>
  );
}

import { css } from "../../styled-system/css";

const spinner = css({
  display: "inline-block",
  flexShrink: 0,
  borderRadius: "full",
  border: "2px solid token(colors.white/20)",
  borderTopColor: "accent",
  animation: "spinRing 0.8s linear infinite",
});

/** A small busy spinner with the accent arc on top. */
export function Spinner(props: { size: number }) {
  return <span class={spinner} style={{ width: `${props.size}px`, height: `${props.size}px` }} aria-hidden="true" />;
}

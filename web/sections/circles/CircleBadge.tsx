// A circle's round picture, or its emoji on a disc of its colour.
import { Show } from "solid-js";
import { css } from "../../../styled-system/css";
import type { Circle } from "../../sdk";

/** The colour of a circle without one, and the first of the dialog's choices. */
export const DEFAULT_CIRCLE_COLOR = "#7c5cff";

/** The circle's colour when it is a CSS colour; the service's text never reaches a style unchecked. */
export function circleColor(color: string | null | undefined): string {
  return color && typeof CSS !== "undefined" && CSS.supports("color", color) ? color : DEFAULT_CIRCLE_COLOR;
}

const disc = css({
  display: "inline-flex",
  alignItems: "center",
  justifyContent: "center",
  flexShrink: 0,
  borderRadius: "50%",
  overflow: "hidden",
  userSelect: "none",
});
const picture = css({ width: "100%", height: "100%", objectFit: "cover" });

export function CircleBadge(props: { circle: Circle; size: number }) {
  return (
    <span
      class={disc}
      data-circle-badge
      style={{
        width: `${props.size}px`,
        height: `${props.size}px`,
        "font-size": `${Math.round(props.size * 0.5)}px`,
        background: props.circle.avatarUrl ? undefined : circleColor(props.circle.color),
      }}
    >
      <Show when={props.circle.avatarUrl} fallback={props.circle.emoji}>
        {(src) => <img class={picture} src={src()} alt="" />}
      </Show>
    </span>
  );
}

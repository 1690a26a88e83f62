// A person's round picture, or the first letter of their name, with an optional status ring.
import { Show } from "solid-js";
import { css, cx } from "../../styled-system/css";
import { designToken } from "../styles/tokens";

export type PresenceStatus = "online" | "idle" | "ingame" | "offline";

const circle = css({
  display: "inline-flex",
  alignItems: "center",
  justifyContent: "center",
  flexShrink: 0,
  borderRadius: "50%",
  overflow: "hidden",
  background: "surfaceElevated",
  color: "onSurface",
  fontFamily: "body",
  fontWeight: 700,
  userSelect: "none",
  boxSizing: "border-box",
});
const picture = css({ width: "100%", height: "100%", objectFit: "cover" });

export interface AvatarProps {
  label: string;
  src?: string;
  /** Width and height in px. */
  size?: number;
  status?: PresenceStatus;
  ringWidth?: number;
  class?: string;
}

export function Avatar(props: AvatarProps) {
  const size = () => props.size ?? 34;
  const ring = () =>
    props.status
      ? `${props.ringWidth ?? 2}px solid ${designToken(`colors.status.${props.status}`, "currentColor")}`
      : undefined;
  return (
    <span
      class={cx(circle, props.class)}
      style={{
        width: `${size()}px`,
        height: `${size()}px`,
        "font-size": `${Math.round(size() * 0.42)}px`,
        border: ring(),
      }}
    >
      <Show when={props.src} fallback={[...props.label][0]?.toUpperCase() ?? ""}>
        {(src) => <img class={picture} src={src()} alt="" />}
      </Show>
    </span>
  );
}

// A game's cover picture, or its name on a plain tile of the same shape when it has none.
import { Show } from "solid-js";
import { css } from "../../../../styled-system/css";

const cover = css({
  width: "100%",
  aspectRatio: "3 / 4",
  objectFit: "cover",
  borderRadius: "8px",
  background: "surfaceSunken",
  display: "grid",
  placeItems: "center",
  textAlign: "center",
  fontSize: "0.75rem",
  color: "onSurfaceMuted",
  overflow: "hidden",
});

export const Cover = (props: { src: string | null; name: string }) => (
  <Show when={props.src} fallback={<span class={cover}>{props.name}</span>}>
    {(src) => <img class={cover} src={src()} alt={props.name} loading="lazy" />}
  </Show>
);

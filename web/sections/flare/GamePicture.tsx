// A game's small round picture on a chip, decorative. The size is set in CSS too: the global
// style sheet lets an image's height follow its own proportions, which would stretch the circle.
import { Show } from "solid-js";
import { css } from "../../../styled-system/css";
import { gamePicture, type FlareGame } from "./flaresStore";

const picture = css({ width: "22px", height: "22px", borderRadius: "50%", objectFit: "cover", flexShrink: 0 });

export function GamePicture(props: { game: FlareGame }) {
  return (
    <Show when={gamePicture(props.game)}>{(src) => <img class={picture} src={src()} alt="" data-game-picture />}</Show>
  );
}

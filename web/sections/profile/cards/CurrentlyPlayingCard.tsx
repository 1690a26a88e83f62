// "Currently playing": the game played last with its mode and hours; on the own profile, a flare.
import { Show } from "solid-js";
import { css } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Card, CardEmpty, cardStyles } from "./Card";
import { currentlyPlaying, gameProfilesOf, playtimeText } from "./cardModel";

const styles = {
  playing: css({ display: "flex", gap: "14px", alignItems: "flex-start" }),
  cover: css({
    width: "86px",
    height: "112px",
    borderRadius: "8px",
    objectFit: "cover",
    background: "surfaceSunken",
    flexShrink: 0,
  }),
  text: css({
    display: "flex",
    flexDirection: "column",
    gap: "4px",
    fontSize: "0.82rem",
    color: "onSurfaceMuted",
    alignItems: "flex-start",
  }),
  name: css({ fontSize: "1rem", fontWeight: 700, color: "onSurface" }),
};

export function CurrentlyPlayingCard(props: { profile: Profile; self: boolean; onPostFlare: () => void }) {
  return (
    <Card title={m.profile.currentlyPlaying()}>
      <Show
        when={currentlyPlaying(gameProfilesOf(props.profile))}
        fallback={<CardEmpty text={m.profile.nothingPlaying()} />}
      >
        {(game) => (
          <div class={styles.playing}>
            <Show when={game().gameCoverUrl} fallback={<span class={styles.cover} />}>
              {(src) => <img class={styles.cover} src={src()} alt="" />}
            </Show>
            <div class={styles.text}>
              <span class={styles.name}>{game().gameName}</span>
              <Show when={game().preferredModes[0]}>{(mode) => <span>{m.profile.inMode({ mode: mode() })}</span>}</Show>
              <Show when={playtimeText(game().totalHours)}>{(text) => <span>{text()}</span>}</Show>
              <Show when={props.self}>
                <button type="button" class={cardStyles.action} onClick={() => props.onPostFlare()}>
                  {m.profile.postFlare()}
                </button>
              </Show>
            </div>
          </div>
        )}
      </Show>
    </Card>
  );
}

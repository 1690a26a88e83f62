// "Game profiles": up to six game covers with their rank; one opens that game's profile.
import { For, Show } from "solid-js";
import { css } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Card, CardEmpty, cardStyles } from "./Card";
import { gameProfilesOf } from "./cardModel";
import { Cover } from "./Cover";

const styles = {
  game: css({
    position: "relative",
    padding: 0,
    border: "none",
    background: "none",
    cursor: "pointer",
    transition: "transform 120ms",
    _hover: { transform: "scale(1.03)" },
  }),
  rank: css({
    position: "absolute",
    left: "5px",
    right: "5px",
    bottom: "5px",
    padding: "2px 4px",
    borderRadius: "6px",
    fontSize: "0.68rem",
    fontWeight: 700,
    color: "white",
    background: "rgba(0, 0, 0, 0.68)",
    whiteSpace: "nowrap",
    overflow: "hidden",
    textOverflow: "ellipsis",
  }),
};

export function GameProfilesCard(props: { profile: Profile; onOpenGame: (gameId: string) => void }) {
  const games = () => gameProfilesOf(props.profile);
  return (
    <Card title={m.profile.gameProfiles()}>
      <Show when={games().length > 0} fallback={<CardEmpty text={m.profile.gameProfilesEmpty()} />}>
        <div class={cardStyles.covers}>
          <For each={games().slice(0, 6)}>
            {(game) => (
              <button
                type="button"
                class={styles.game}
                title={game.gameName}
                onClick={() => props.onOpenGame(game.gameId)}
              >
                <Cover src={game.gameCoverUrl} name={game.gameName} />
                <Show when={game.rankDisplay}>{(rank) => <span class={styles.rank}>{rank()}</span>}</Show>
              </button>
            )}
          </For>
        </div>
      </Show>
    </Card>
  );
}

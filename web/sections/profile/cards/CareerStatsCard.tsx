// "Career stats": hours, matches, favourite role and mode over every game, or one chosen game's
// statistics when the player has more than one.
import { createSignal, For, Show } from "solid-js";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Card, CardEmpty, cardStyles } from "./Card";
import { career, gameProfilesOf, gameStats, STAT_LABELS } from "./cardModel";
import { Tile } from "./Tile";

export function CareerStatsCard(props: { profile: Profile }) {
  const [chosenGame, setChosenGame] = createSignal<string | null>(null);
  const games = () => gameProfilesOf(props.profile);
  const chosenStats = () => {
    const game = games().find((g) => g.gameId === chosenGame());
    const stats = game ? gameStats(game) : [];
    return stats.length ? stats : null;
  };
  return (
    <Card title={m.profile.careerStats()}>
      <Show
        when={career(games())}
        fallback={<CardEmpty text={props.profile.gamingCv ? m.profile.careerStatsEmpty() : m.profile.cardFailed()} />}
      >
        {(stats) => (
          <>
            <Show when={games().length > 1}>
              <div class={cardStyles.chips}>
                <button
                  type="button"
                  class={cardStyles.chip}
                  aria-pressed={chosenGame() === null}
                  onClick={() => setChosenGame(null)}
                >
                  {m.profile.allGames()}
                </button>
                <For each={games()}>
                  {(game) => (
                    <button
                      type="button"
                      class={cardStyles.chip}
                      aria-pressed={chosenGame() === game.gameId}
                      onClick={() => setChosenGame(game.gameId)}
                    >
                      <Show when={game.gameCoverUrl}>{(src) => <img src={src()} alt="" width={20} height={20} />}</Show>
                      {game.gameName}
                    </button>
                  )}
                </For>
              </div>
            </Show>
            <div class={cardStyles.tiles}>
              <Show
                when={chosenStats()}
                fallback={
                  <>
                    <Show when={stats().totalHours != null}>
                      <Tile label={m.profile.totalHours()} value={stats().totalHours!} />
                    </Show>
                    <Show when={stats().matchesPlayed != null}>
                      <Tile label={m.profile.matchesPlayed()} value={stats().matchesPlayed!} />
                    </Show>
                    <Show when={stats().favoriteRole}>
                      {(role) => <Tile label={m.profile.favoriteRole()} value={role()} />}
                    </Show>
                    <Show when={stats().favoriteMode}>
                      {(mode) => <Tile label={m.profile.favoriteMode()} value={mode()} />}
                    </Show>
                  </>
                }
              >
                {(list) => (
                  <For each={list()}>{(stat) => <Tile label={STAT_LABELS[stat.key]()} value={stat.value} />}</For>
                )}
              </Show>
            </div>
          </>
        )}
      </Show>
    </Card>
  );
}

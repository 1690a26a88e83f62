// "Drop highlights": the player's flares and how they were rated; the own profile can find flares.
import { Show } from "solid-js";
import { css } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Card, CardEmpty, cardStyles } from "./Card";
import { Tile } from "./Tile";

const note = css({ fontSize: "0.82rem", color: "onSurfaceMuted" });

export function DropHighlightsCard(props: { profile: Profile; self: boolean; onFindFlares: () => void }) {
  const cv = () => props.profile.gamingCv;
  return (
    <Card title={m.profile.dropHighlights()}>
      <Show
        when={(cv()?.dropStats?.totalDrops ?? 0) > 0 && cv()?.dropStats}
        fallback={
          <CardEmpty
            text={cv() ? m.profile.dropHighlightsEmpty() : m.profile.cardFailed()}
            action={props.self ? { label: m.profile.findFlares(), onClick: props.onFindFlares } : undefined}
          />
        }
      >
        {(drops) => (
          <>
            <div class={cardStyles.tiles}>
              <Tile label={m.profile.drops()} value={drops().totalDrops} />
              <Tile label={m.profile.positive()} value={`${Math.round(drops().ratingPercentage ?? 0)}%`} />
            </div>
            <Show when={drops().favoriteDropGame}>
              {(game) => <span class={note}>{`${m.profile.mostDropped()}: ${game()}`}</span>}
            </Show>
          </>
        )}
      </Show>
    </Card>
  );
}

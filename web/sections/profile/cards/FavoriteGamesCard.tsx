// "Favourite games": up to six covers; the own profile can edit the choice.
import { For, Show } from "solid-js";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Card, CardEmpty, cardStyles } from "./Card";
import { Cover } from "./Cover";

export function FavoriteGamesCard(props: { profile: Profile; self: boolean; onEdit: () => void }) {
  return (
    <Card
      title={m.profile.favoriteGames()}
      foot={props.self ? { label: m.profile.editGames(), onClick: props.onEdit } : undefined}
    >
      <Show
        when={props.profile.favoriteGames.length > 0}
        fallback={
          <CardEmpty
            text={m.profile.favoriteGamesEmpty()}
            action={props.self ? { label: m.profile.addGame(), onClick: props.onEdit } : undefined}
          />
        }
      >
        <div class={cardStyles.covers}>
          <For each={props.profile.favoriteGames.slice(0, 6)}>
            {(game) => <Cover src={game.coverUrl} name={game.name} />}
          </For>
        </div>
      </Show>
    </Card>
  );
}

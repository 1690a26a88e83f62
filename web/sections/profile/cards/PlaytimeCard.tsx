// "Playtime": the four times of day, the player's preferred ones marked.
import { For, Show } from "solid-js";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Card, CardEmpty, cardStyles } from "./Card";
import { playtimeChosen } from "./cardModel";

const PLAYTIME_LABELS = [
  () => m.profile.morning(),
  () => m.profile.afternoon(),
  () => m.profile.evening(),
  () => m.profile.night(),
];

export function PlaytimeCard(props: { profile: Profile }) {
  return (
    <Card title={m.profile.playtime()}>
      <Show
        when={props.profile.preferredPlaytimes.length > 0}
        fallback={<CardEmpty text={m.profile.playtimeEmpty()} />}
      >
        <div class={cardStyles.chips}>
          <For each={PLAYTIME_LABELS}>
            {(label, position) => (
              <span
                class={cardStyles.chip}
                data-on={playtimeChosen(props.profile.preferredPlaytimes, position()) || undefined}
              >
                {label()}
              </span>
            )}
          </For>
        </div>
      </Show>
    </Card>
  );
}

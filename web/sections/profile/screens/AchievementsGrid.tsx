// The achievements of a profile as trophy tiles, earned ones first.
import { For, Show } from "solid-js";
import { css } from "../../../../styled-system/css";
import type { Achievement } from "../../../sdk";
import { sortAchievements, tierColour } from "./screenModel";

const styles = {
  grid: css({ display: "grid", gridTemplateColumns: "repeat(4, 1fr)", gap: "10px" }),
  tile: css({
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    gap: "6px",
    padding: "12px 8px",
    borderRadius: "10px",
    background: "surfaceSunken",
    textAlign: "center",
    opacity: 0.65,
    "&[data-earned]": { opacity: 1 },
  }),
  name: css({ fontSize: "0.76rem", lineHeight: 1.25, color: "onSurface" }),
};

export function Trophy(props: { tier: string | null; earned: boolean }) {
  const colour = () => tierColour(props.tier);
  return (
    <svg width="34" height="34" viewBox="0 0 32 32" aria-hidden="true" opacity={props.earned ? 1 : 0.4}>
      <path d="M9 5h14v7a7 7 0 0 1-14 0Z" fill={colour()} stroke={colour()} stroke-width="1.5" />
      <path
        d="M9 7H6a4 4 0 0 0 4 4M23 7h3a4 4 0 0 1-4 4"
        fill="none"
        stroke={colour()}
        stroke-width="1.6"
        stroke-linecap="round"
      />
      <path d="M16 19v4M11 27h10l-1.5-4h-7Z" fill={colour()} stroke={colour()} stroke-width="1.6" />
      <Show when={props.earned}>
        <path
          d="M16 8.5l1 2.2 2.4.3-1.8 1.7.5 2.3-2.1-1.2-2.1 1.2.5-2.3-1.8-1.7 2.4-.3Z"
          fill="oklch(0.99 0 0 / 0.9)"
        />
      </Show>
    </svg>
  );
}

export function AchievementsGrid(props: { achievements: readonly Achievement[] }) {
  return (
    <div class={styles.grid} data-achievements>
      <For each={sortAchievements(props.achievements)}>
        {(achievement) => (
          <div class={styles.tile} data-earned={achievement.earned || undefined}>
            <span class={styles.name}>{achievement.displayName}</span>
            <Trophy tier={achievement.tier} earned={achievement.earned} />
          </div>
        )}
      </For>
    </div>
  );
}

// The screens pushed over the profile page: "Level + XP" and one game's profile.
import { For, type JSX } from "solid-js";
import ChevronLeft from "lucide-solid/icons/chevron-left";
import { css } from "../../../styled-system/css";
import { m } from "../../i18n";
import type { GameProfile, Profile } from "../../sdk";
import { LevelPlate, STAT_LABELS, Tile } from "./ProfileCards";
import { gameStats } from "./profileCards";

const styles = {
  screen: css({ display: "flex", flexDirection: "column", gap: "18px", padding: "20px 32px 32px", maxWidth: "720px" }),
  head: css({ display: "flex", alignItems: "center", gap: "12px" }),
  back: css({ width: "30px", height: "30px", display: "grid", placeItems: "center", border: "none", borderRadius: "8px", background: "surfaceSunken", color: "onSurface", cursor: "pointer" }),
  title: css({ fontSize: "1.3rem", fontWeight: 700, color: "onSurface", margin: 0 }),
  tiles: css({ display: "grid", gridTemplateColumns: "1fr 1fr", gap: "10px" }),
};

function Screen(props: { title: string; onBack: () => void; children: JSX.Element }) {
  return (
    <div class={styles.screen}>
      <div class={styles.head}>
        <button type="button" class={styles.back} aria-label={m.profile.back()} onClick={() => props.onBack()}>
          <ChevronLeft size={18} aria-hidden="true" />
        </button>
        <h2 class={styles.title}>{props.title}</h2>
      </div>
      {props.children}
    </div>
  );
}

export function LevelXpScreen(props: { profile: Profile; onBack: () => void }) {
  const cv = () => props.profile.gamingCv;
  return (
    <Screen title={m.profile.levelXpTitle()} onBack={props.onBack}>
      <LevelPlate level={cv()?.level ?? 0} />
      <div class={styles.tiles}>
        <Tile label={m.profile.currentStreak()} value={m.profile.dayCount({ count: cv()?.currentStreak ?? 0 })} />
        <Tile label={m.profile.longestStreak()} value={m.profile.dayCount({ count: cv()?.longestStreak ?? 0 })} />
      </div>
    </Screen>
  );
}

export function GameProfileScreen(props: { game: GameProfile; onBack: () => void }) {
  return (
    <Screen title={props.game.gameName} onBack={props.onBack}>
      <div class={styles.tiles}>
        <For each={gameStats(props.game)}>{(stat) => <Tile label={STAT_LABELS[stat.key]()} value={stat.value} />}</For>
      </div>
    </Screen>
  );
}

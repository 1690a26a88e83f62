// The screens pushed over the profile page: "Level + XP" and one game's profile.
import { createSignal, For, Match, Show, Switch } from "solid-js";
import ChevronLeft from "lucide-solid/icons/chevron-left";
import { css } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import type { GameProfile, Profile } from "../../../sdk";
import { button } from "../../../ui/button";
import { readyValue } from "../../../ui/load";
import { AchievementsGrid } from "./AchievementsGrid";
import { LevelPlate } from "../cards/LevelPlate";
import { Tile } from "../cards/Tile";
import { gameStats, monthText, STAT_LABELS } from "../cards/cardModel";
import {
  createGameProfileState,
  levelProgress,
  loadXpHistory,
  providerBadge,
  rankAgeText,
  xpDays,
  type ScreensApi,
} from "./screenModel";

const styles = {
  level: css({ display: "flex", flexDirection: "column", gap: "26px", padding: "20px 32px 40px" }),
  head: css({ display: "grid", gridTemplateColumns: "1fr auto 1fr", alignItems: "center" }),
  back: css({
    justifySelf: "start",
    display: "inline-flex",
    alignItems: "center",
    gap: "4px",
    padding: "6px 10px 6px 6px",
    border: "none",
    borderRadius: "8px",
    background: "none",
    color: "onSurfaceMuted",
    fontWeight: 600,
    cursor: "pointer",
    _hover: { color: "onSurface", background: "surfaceSunken" },
  }),
  title: css({ fontSize: "1.3rem", fontWeight: 700, color: "onSurface", margin: 0 }),
  progress: css({ display: "flex", flexDirection: "column", alignItems: "center", gap: "14px" }),
  bar: css({
    width: "min(420px, 70%)",
    height: "9px",
    borderRadius: "5px",
    background: "overlay.10",
    overflow: "hidden",
  }),
  barFill: css({ height: "100%", background: "onSurface", transition: "width 400ms" }),
  remaining: css({ fontSize: "1.05rem", fontWeight: 600, color: "accent" }),
  tiles: css({ display: "grid", gridTemplateColumns: "1fr 1fr", gap: "12px" }),
  wide: css({ gridColumn: "1 / -1", display: "grid" }),
  sections: css({
    display: "grid",
    gridTemplateColumns: "repeat(auto-fit, minmax(320px, 1fr))",
    gap: "26px",
    alignItems: "start",
  }),
  section: css({ display: "flex", flexDirection: "column", gap: "12px", minWidth: 0 }),
  heading: css({ fontSize: "1.15rem", fontWeight: 700, color: "onSurface", margin: 0 }),
  muted: css({ fontSize: "0.85rem", color: "onSurfaceMuted", lineHeight: 1.45 }),
  day: css({
    marginTop: "14px",
    paddingBottom: "4px",
    borderBottom: "1px solid",
    borderColor: "border",
    fontSize: "0.72rem",
    color: "onSurfaceMuted",
  }),
  award: css({
    display: "flex",
    alignItems: "baseline",
    gap: "8px",
    padding: "6px 0",
    fontSize: "0.88rem",
    color: "onSurface",
  }),
  gain: css({ minWidth: "62px", fontSize: "0.82rem", fontWeight: 700, color: "accent" }),

  game: css({ display: "flex", flexDirection: "column", minHeight: "100%" }),
  hero: css({ position: "relative", height: "190px", flexShrink: 0, background: "surfaceSunken", overflow: "hidden" }),
  heroImage: css({ position: "absolute", inset: 0, width: "100%", height: "100%", objectFit: "cover" }),
  heroShade: css({
    position: "absolute",
    inset: 0,
    background:
      "linear-gradient(to top, oklch(0.12 0.01 285 / 0.96) 0%, oklch(0.12 0.01 285 / 0.15) 55%, oklch(0.12 0.01 285 / 0.35) 100%)",
  }),
  heroBack: css({
    position: "absolute",
    top: "14px",
    left: "16px",
    width: "32px",
    height: "32px",
    display: "grid",
    placeItems: "center",
    border: "none",
    borderRadius: "50%",
    background: "rgba(0, 0, 0, 0.42)",
    color: "white",
    fontSize: "1.3rem",
    lineHeight: 1,
    cursor: "pointer",
    _hover: { background: "rgba(0, 0, 0, 0.62)" },
  }),
  heroFoot: css({
    position: "absolute",
    left: "18px",
    right: "18px",
    bottom: "14px",
    display: "flex",
    alignItems: "center",
    gap: "12px",
  }),
  gameTitle: css({
    flex: 1,
    minWidth: 0,
    margin: 0,
    fontSize: "1.7rem",
    fontWeight: 800,
    color: "white",
    whiteSpace: "nowrap",
    overflow: "hidden",
    textOverflow: "ellipsis",
  }),
  verified: css({ fontSize: "1.2rem", fontWeight: 800, color: "accent", cursor: "default" }),
  body: css({ display: "flex", flexDirection: "column", gap: "20px", padding: "22px 20px 32px" }),
  pill: css({
    alignSelf: "flex-end",
    maxWidth: "100%",
    display: "inline-flex",
    alignItems: "center",
    gap: "8px",
    padding: "4px 12px 4px 4px",
    borderRadius: "999px",
    background: "surfaceSunken",
    fontSize: "0.82rem",
    color: "onSurface",
  }),
  pillBadge: css({
    width: "22px",
    height: "22px",
    flexShrink: 0,
    display: "grid",
    placeItems: "center",
    borderRadius: "50%",
    background: "surfaceElevated",
    fontSize: "0.62rem",
    fontWeight: 700,
  }),
  pillText: css({ whiteSpace: "nowrap", overflow: "hidden", textOverflow: "ellipsis" }),
  rank: css({ display: "flex", flexDirection: "column", alignItems: "center", gap: "6px", textAlign: "center" }),
  rankText: css({ fontSize: "1.5rem", fontWeight: 800, color: "onSurface" }),
  noRank: css({ fontSize: "0.76rem", color: "onSurfaceSubtle" }),
  lfg: css({ fontSize: "0.85rem", fontWeight: 600, color: "accent" }),
  columns: css({ display: "grid", gridTemplateColumns: "1fr 1fr", gap: "20px" }),
  chips: css({ display: "flex", flexWrap: "wrap", gap: "8px" }),
  chip: css({
    padding: "5px 10px",
    borderRadius: "999px",
    fontSize: "0.78rem",
    fontWeight: 600,
    background: "surfaceSunken",
    color: "onSurface",
  }),
  actions: css({ display: "flex", flexWrap: "wrap", alignItems: "center", gap: "10px" }),
  accent: css(button.raw(), { padding: "8px 16px" }),
  quiet: css(button.raw({ tone: "plain" }), { padding: "8px 16px", background: "surfaceSunken" }),
  note: css({ fontSize: "0.78rem", color: "onSurfaceMuted" }),
};

export function LevelXpScreen(props: { profile: Profile; api: ScreensApi; locale: string; onBack: () => void }) {
  const cv = () => props.profile.gamingCv;
  const progress = () => levelProgress(cv()?.totalXp);
  const history = loadXpHistory(props.api, props.profile.id);
  const number = (value: number) => value.toLocaleString(props.locale);
  const days = () => {
    const awards = readyValue(history());
    return awards ? xpDays(awards, props.locale) : null;
  };
  return (
    <div class={styles.level}>
      <div class={styles.head}>
        <button type="button" class={styles.back} onClick={() => props.onBack()}>
          <ChevronLeft size={14} aria-hidden="true" />
          {m.profile.back()}
        </button>
        <h2 class={styles.title}>{m.profile.levelXpTitle()}</h2>
      </div>
      <div class={styles.progress}>
        <LevelPlate level={cv()?.level ?? 0} size={180} />
        <div
          class={styles.bar}
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={progress().percent}
        >
          <div class={styles.barFill} style={{ width: `${progress().percent}%` }} />
        </div>
        <span class={styles.remaining}>{m.profile.xpToNextLevel({ remaining: number(progress().remaining) })}</span>
      </div>
      <div class={styles.tiles}>
        <Tile label={m.profile.totalXp()} value={number(progress().total)} />
        <Tile label={m.progress.achievements()} value={props.profile.achievements.filter((a) => a.earned).length} />
        <Tile label={m.profile.currentStreak()} value={m.profile.dayCount({ count: cv()?.currentStreak ?? 0 })} />
        <Tile label={m.profile.longestStreak()} value={m.profile.dayCount({ count: cv()?.longestStreak ?? 0 })} />
        <div class={styles.wide}>
          <Tile label={m.profile.memberSince()} value={monthText(cv()?.memberSince, props.locale)} />
        </div>
      </div>
      <div class={styles.sections}>
        <section class={styles.section} aria-label={m.progress.achievements()}>
          <h3 class={styles.heading}>{m.progress.achievements()}</h3>
          <Show
            when={props.profile.achievements.length > 0}
            fallback={<p class={styles.muted}>{m.progress.empty()}</p>}
          >
            <AchievementsGrid achievements={props.profile.achievements} />
          </Show>
        </section>
        <section class={styles.section} aria-label={m.profile.xpHistory()}>
          <h3 class={styles.heading}>{m.profile.xpHistory()}</h3>
          <Switch>
            <Match when={history().state === "loading"}>
              <p class={styles.muted} role="status">
                {m.profile.loading()}
              </p>
            </Match>
            <Match when={history().state === "failed"}>
              <p class={styles.muted} role="alert">
                {m.profile.loadFailed()}
              </p>
            </Match>
            <Match when={days()}>
              {(days) => (
                <Show when={days().length > 0} fallback={<p class={styles.muted}>{m.profile.xpHistoryEmpty()}</p>}>
                  <div data-xp-history>
                    <For each={days()}>
                      {(day) => (
                        <>
                          <h4 class={styles.day}>{day.day}</h4>
                          <For each={day.awards}>
                            {(award) => (
                              <div class={styles.award}>
                                <span class={styles.gain}>{m.progress.xpGain({ xp: award.awardedXp })}</span>
                                <span>{award.displayName}</span>
                              </div>
                            )}
                          </For>
                        </>
                      )}
                    </For>
                  </div>
                </Show>
              )}
            </Match>
          </Switch>
        </section>
      </div>
    </div>
  );
}

const Chips = (props: { values: readonly string[] }) => (
  <Show when={props.values.length > 0} fallback={<span class={styles.muted}>{m.profile.nothingSet()}</span>}>
    <div class={styles.chips}>
      <For each={props.values}>{(value) => <span class={styles.chip}>{value}</span>}</For>
    </div>
  </Show>
);

export function GameProfileScreen(props: {
  game: GameProfile;
  self: boolean;
  api: ScreensApi;
  locale: string;
  onBack: () => void;
}) {
  const state = createGameProfileState(props.api, () => props.game);
  // A banner that fails to load leaves the plain hero rather than a broken picture.
  const [bannerFailed, setBannerFailed] = createSignal(false);
  const banner = () => (bannerFailed() ? null : props.game.gameBannerUrl || props.game.gameCoverUrl);
  const rankAge = () => rankAgeText(props.game.rankUpdatedAt, Date.now(), props.locale);
  const stats = () => gameStats(props.game).filter((stat) => stat.key !== "rank");
  return (
    <div class={styles.game}>
      <div class={styles.hero}>
        <Show when={banner()}>
          {(src) => <img class={styles.heroImage} src={src()} alt="" onError={() => setBannerFailed(true)} />}
        </Show>
        <div class={styles.heroShade} />
        <button type="button" class={styles.heroBack} aria-label={m.profile.back()} onClick={() => props.onBack()}>
          ‹
        </button>
        <div class={styles.heroFoot}>
          <h2 class={styles.gameTitle}>{`★ ${props.game.gameName}`}</h2>
          <Show when={props.game.rankSource === "API_VERIFIED"}>
            <span
              class={styles.verified}
              title={m.profile.rankVerified()}
              aria-label={m.profile.rankVerified()}
              role="img"
            >
              ✓
            </span>
          </Show>
        </div>
      </div>
      <div class={styles.body}>
        <Show when={props.game.rankSourceAccountId}>
          {(account) => (
            <div class={styles.pill} data-rank-account>
              <span class={styles.pillBadge}>{providerBadge(props.game.rankSourceProvider)}</span>
              <span class={styles.pillText}>{account()}</span>
            </div>
          )}
        </Show>
        <div class={styles.rank}>
          <Show when={props.game.rankDisplay} fallback={<span class={styles.noRank}>{m.profile.noRank()}</span>}>
            {(rank) => <span class={styles.rankText}>{rank()}</span>}
          </Show>
          <Show when={state.lookingForGroup()}>
            <span class={styles.lfg}>{m.profile.lookingForTeammates()}</span>
          </Show>
          <Show when={rankAge()}>{(text) => <span class={styles.note}>{text()}</span>}</Show>
        </div>
        <div class={styles.columns}>
          <section class={styles.section} aria-label={m.profile.modes()}>
            <h3 class={styles.heading}>{m.profile.modes()}</h3>
            <Chips values={props.game.preferredModes} />
          </section>
          <section class={styles.section} aria-label={m.profile.roles()}>
            <h3 class={styles.heading}>{m.profile.roles()}</h3>
            <Chips values={props.game.preferredRoles} />
          </section>
        </div>
        <Show when={stats().length > 0}>
          <div class={styles.tiles}>
            <For each={stats()}>{(stat) => <Tile label={STAT_LABELS[stat.key]()} value={stat.value} />}</For>
          </div>
        </Show>
        <Show when={props.self}>
          <div class={styles.actions}>
            <button
              type="button"
              class={state.lookingForGroup() ? styles.quiet : styles.accent}
              disabled={state.toggling()}
              onClick={() => void state.toggleLookingForGroup()}
            >
              {state.lookingForGroup() ? m.profile.stopLooking() : m.profile.lookForTeammates()}
            </button>
            <button
              type="button"
              class={styles.quiet}
              disabled={state.refreshing()}
              onClick={() => void state.refreshRanks()}
            >
              {state.refreshing() ? m.profile.pulling() : m.profile.updateStats()}
            </button>
            <Show when={state.note()}>
              {(note) => (
                <span class={styles.note} role="status">
                  {note()}
                </span>
              )}
            </Show>
          </div>
        </Show>
      </div>
    </div>
  );
}

// What the "Level + XP" and game profile screens derive and do: level arithmetic, the order of
// achievements, the day groups of the XP history, the rank's age, and the game screen's two actions.
import { createSignal, type Accessor } from "solid-js";
import * as sdk from "../../../sdk";
import type { Achievement, GameProfile, GraphQLClient, XpEvent } from "../../../sdk";
import { designTokenVar } from "../../../styles/tokens";
import { m } from "../../../i18n";
import { LOADING, settle, type Load } from "../../../ui/load";
import { isCount, isFlag, isText, shape, validItems, validOrFailed } from "../../../sdk/validate";

export const XP_PER_LEVEL = 1000;
export const XP_HISTORY_LIMIT = 50;

export interface LevelProgress {
  total: number;
  intoLevel: number;
  remaining: number;
  percent: number;
}

/** Progress towards the next level from the total alone; the level shown comes from the record. */
export function levelProgress(totalXp: number | null | undefined): LevelProgress {
  const total = totalXp ?? 0;
  const intoLevel = total % XP_PER_LEVEL;
  return { total, intoLevel, remaining: XP_PER_LEVEL - intoLevel, percent: (intoLevel / XP_PER_LEVEL) * 100 };
}

const progressOf = (a: Achievement) => (a.requirementValue > 0 ? a.currentValue / a.requirementValue : 0);

/** Earned first, then by progress, highest first; equal entries keep their order. */
export function sortAchievements(list: readonly Achievement[]): Achievement[] {
  return [...list].sort((a, b) => Number(b.earned) - Number(a.earned) || progressOf(b) - progressOf(a));
}

const TIER_COLOURS: Record<string, string> = {
  bronze: "#b0703c",
  silver: "#a8b0bb",
  gold: "#e0b341",
  platinum: "#6fd4e0",
  diamond: "#b98ff5",
};

export const tierColour = (tier: string | null | undefined): string =>
  (tier && TIER_COLOURS[tier]) || designTokenVar("colors.onSurfaceMuted", "currentColor");

export interface XpDay {
  day: string;
  awards: XpEvent[];
}

/** The awards under the day text of their time (the raw text when it is no time), groups in order of first award. */
export function xpDays(awards: readonly XpEvent[], locale: string): XpDay[] {
  const groups = new Map<string, XpEvent[]>();
  for (const award of awards) {
    const time = new Date(award.awardedAt);
    const day = Number.isNaN(time.getTime())
      ? award.awardedAt
      : time.toLocaleDateString(locale, { day: "numeric", month: "numeric", year: "2-digit" });
    const group = groups.get(day);
    if (group) group.push(award);
    else groups.set(day, [award]);
  }
  return [...groups].map(([day, list]) => ({ day, awards: list }));
}

const DAY_MS = 86_400_000;

/** "Updated today" or "Updated {date}"; null without a usable time. A time ahead of the clock is today. */
export function rankAgeText(rankUpdatedAt: string | null | undefined, now: number, locale: string): string | null {
  if (!rankUpdatedAt) return null;
  const time = new Date(rankUpdatedAt).getTime();
  if (Number.isNaN(time)) return null;
  if (Math.trunc((now - time) / DAY_MS) <= 0) return m.profile.updatedToday();
  return m.profile.updatedOn({ date: new Date(time).toLocaleDateString(locale, { day: "numeric", month: "short" }) });
}

/** The badge letters of a rank source: the provider's first two letters, "?" without one. */
export const providerBadge = (provider: string | null | undefined) =>
  provider ? provider.slice(0, 2).toUpperCase() : "?";

/** The service calls of the two screens, replaceable in tests. */
export interface ScreensApi {
  xpHistory(userId: string): Promise<XpEvent[]>;
  /** Resolves whether the game profile looks for a group afterwards. */
  setLookingForGroup(gameId: string, lookingForGroup: boolean): Promise<boolean>;
  /** Resolves how many ranks were updated. */
  refreshRanks(): Promise<number>;
}

// Only the fields the history's day groups read.
const isXpEvent = shape<XpEvent>({ id: isText, displayName: isText, awardedXp: Number.isFinite, awardedAt: isText });

export function screensApi(gql: GraphQLClient): ScreensApi {
  return {
    xpHistory: async (userId) =>
      validItems(await sdk.profileXpHistory(gql, userId, XP_HISTORY_LIMIT), isXpEvent, "XP award"),
    setLookingForGroup: async (gameId, lookingForGroup) =>
      validOrFailed(await sdk.updateGameProfile(gql, gameId, lookingForGroup), isFlag, "looking-for-group answer"),
    refreshRanks: async () => validOrFailed(await sdk.refreshGameRanks(gql), isCount, "rank refresh count"),
  };
}

/** The history of one profile, asked for once; leaving and reopening the screen asks again. */
export function loadXpHistory(api: ScreensApi, userId: string): Accessor<Load<XpEvent[]>> {
  const [load, setLoad] = createSignal<Load<XpEvent[]>>(LOADING);
  void settle(api.xpHistory(userId)).then(setLoad);
  return load;
}

/** The game screen's state: the looking-for-group switch and the rank refresh, both the viewer's own. */
export function createGameProfileState(api: ScreensApi, game: Accessor<GameProfile>) {
  const [override, setOverride] = createSignal<boolean | null>(null);
  const [toggling, setToggling] = createSignal(false);
  const [refreshing, setRefreshing] = createSignal(false);
  const [note, setNote] = createSignal<string | null>(null);
  const lookingForGroup = () => override() ?? game().lookingForGroup;

  async function toggleLookingForGroup() {
    if (toggling()) return;
    const wanted = !lookingForGroup();
    setToggling(true);
    try {
      setOverride(await api.setLookingForGroup(game().gameId, wanted));
    } catch (error) {
      console.error("looking-for-group toggle failed", error);
    } finally {
      setToggling(false);
    }
  }

  async function refreshRanks() {
    if (refreshing()) return;
    setRefreshing(true);
    setNote(null);
    try {
      const count = await api.refreshRanks();
      setNote(count > 0 ? m.profile.statsUpdated({ count }) : m.profile.nothingToPull());
    } catch (error) {
      console.error("rank refresh failed", error);
      setNote(m.profile.pullFailed());
    } finally {
      setRefreshing(false);
    }
  }

  return { lookingForGroup, toggling, refreshing, note, toggleLookingForGroup, refreshRanks };
}

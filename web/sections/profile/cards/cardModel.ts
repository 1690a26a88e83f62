// What the profile cards derive from the loaded profile alone, and the labels of a game's statistics.
import { m } from "../../../i18n";
import type { GameProfile, Profile } from "../../../sdk";

export const gameProfilesOf = (profile: Profile): GameProfile[] => profile.gamingCv?.gameProfiles ?? [];

/** The game played last; the first of equal times wins, profiles without a time never do. */
export function currentlyPlaying(games: readonly GameProfile[]): GameProfile | null {
  let best: GameProfile | null = null;
  for (const game of games) {
    if (game.lastPlayedAt == null) continue;
    if (!best || game.lastPlayedAt > best.lastPlayedAt!) best = game;
  }
  return best;
}

/** The value seen most often over all lists; the first seen wins a tie. */
function mostCommon(lists: readonly (readonly string[])[]): string | null {
  const counts = new Map<string, number>();
  for (const list of lists) for (const value of list) counts.set(value, (counts.get(value) ?? 0) + 1);
  let best: string | null = null;
  for (const [value, count] of counts) if (best === null || count > counts.get(best)!) best = value;
  return best;
}

function sumOf(values: (number | null)[]): number | null {
  const set = values.filter((v): v is number => v != null);
  return set.length ? set.reduce((a, b) => a + b, 0) : null;
}

export interface Career {
  totalHours: number | null;
  matchesPlayed: number | null;
  favoriteRole: string | null;
  favoriteMode: string | null;
}

export function career(games: readonly GameProfile[]): Career | null {
  if (games.length === 0) return null;
  return {
    totalHours: sumOf(games.map((g) => g.totalHours)),
    matchesPlayed: sumOf(games.map((g) => g.matchesPlayed)),
    favoriteRole: mostCommon(games.map((g) => g.preferredRoles)),
    favoriteMode: mostCommon(games.map((g) => g.preferredModes)),
  };
}

export type StatKey = "rank" | "totalHours" | "matchesPlayed" | "kd" | "winRate";

export const STAT_LABELS: Record<StatKey, () => string> = {
  rank: () => m.profile.rank(),
  totalHours: () => m.profile.totalHours(),
  matchesPlayed: () => m.profile.matchesPlayed(),
  kd: () => m.profile.kd(),
  winRate: () => m.profile.winRate(),
};

/** A game's statistics in card order, each only when present. */
export function gameStats(game: GameProfile): { key: StatKey; value: string }[] {
  const stats: { key: StatKey; value: string }[] = [];
  if (game.rankDisplay) stats.push({ key: "rank", value: game.rankDisplay });
  if (game.totalHours != null) stats.push({ key: "totalHours", value: String(game.totalHours) });
  if (game.matchesPlayed != null) stats.push({ key: "matchesPlayed", value: String(game.matchesPlayed) });
  if (game.kdaRatio != null) stats.push({ key: "kd", value: game.kdaRatio.toFixed(2) });
  if (game.winRatePercent != null) stats.push({ key: "winRate", value: `${game.winRatePercent.toFixed(1)}%` });
  return stats;
}

/** How far into the current level the XP bar is filled, in percent. */
export function xpBarPercent(totalXp: number): number {
  if (totalXp <= 0) return 0;
  return Math.min(100, Math.max(4, (totalXp % 1000) / 10));
}

/** "2h 30m", "3h", or null for no time. */
export function playtimeText(hours: number | null | undefined): string | null {
  if (hours == null || hours <= 0) return null;
  let whole = Math.floor(hours);
  let minutes = Math.round((hours - whole) * 60);
  if (minutes >= 60) {
    whole += 1;
    minutes = 0;
  }
  return minutes > 0 ? `${whole}h ${minutes}m` : `${whole}h`;
}

/** "March 2024" in the locale; "—" when absent; the text itself when it is no time. */
export function monthText(text: string | null | undefined, locale: string): string {
  if (!text) return "—";
  const time = new Date(text);
  if (Number.isNaN(time.getTime())) return text;
  return time.toLocaleDateString(locale, { month: "long", year: "numeric" });
}

export const PLAYTIMES = ["MORNING", "AFTERNOON", "EVENING", "NIGHT"] as const;

/** Whether the chip at `position` is among the preferred playtimes, sent as positions or as names. */
export function playtimeChosen(preferred: readonly (string | number)[], position: number): boolean {
  return preferred.some(
    (value) => value === position || String(value).toUpperCase() === PLAYTIMES[position] || value === String(position),
  );
}

import { describe, expect, it } from "vitest";
import type { GameProfile } from "../../../sdk";
import {
  career,
  currentlyPlaying,
  gameStats,
  monthText,
  playtimeChosen,
  playtimeText,
  xpBarPercent,
} from "./cardModel";

const game = (gameId: string, extra: Partial<GameProfile> = {}): GameProfile =>
  ({
    gameId,
    gameName: gameId,
    rankDisplay: null,
    totalHours: null,
    matchesPlayed: null,
    kdaRatio: null,
    winRatePercent: null,
    preferredRoles: [],
    preferredModes: [],
    lastPlayedAt: null,
    ...extra,
  }) as GameProfile;

describe("profile cards", () => {
  it.each([
    [2.5, "2h 30m"],
    [3, "3h"],
    [1.999, "2h"],
    [0, null],
    [null, null],
  ])("playtime of %s hours reads %s", (hours, text) => expect(playtimeText(hours)).toBe(text));

  it.each([
    [0, 0],
    [1000, 4],
    [1010, 4],
    [1500, 50],
    [999, 99.9],
  ])("%s XP fills %s %% of the bar", (xp, percent) => expect(xpBarPercent(xp)).toBeCloseTo(percent));

  it("picks the game played last, the first of equal times, never one without a time", () => {
    const t = "2025-03-01T10:00:00Z";
    expect(
      currentlyPlaying([game("none"), game("a", { lastPlayedAt: t }), game("b", { lastPlayedAt: t })])?.gameId,
    ).toBe("a");
    expect(currentlyPlaying([game("none")])).toBeNull();
  });

  it("sums career numbers that are set and favours the role seen first on a tie", () => {
    const games = [
      game("x", { preferredRoles: ["A"], totalHours: 2 }),
      game("y", { preferredRoles: ["A", "B"] }),
      game("z", { preferredRoles: ["B"] }),
    ];
    expect(career(games)).toEqual({ totalHours: 2, matchesPlayed: null, favoriteRole: "A", favoriteMode: null });
    expect(career([])).toBeNull();
  });

  it("lists a game's statistics in order, each only when present", () => {
    expect(gameStats(game("g", { rankDisplay: "Gold", kdaRatio: 1.234, winRatePercent: 50.25 }))).toEqual([
      { key: "rank", value: "Gold" },
      { key: "kd", value: "1.23" },
      { key: "winRate", value: "50.3%" },
    ]);
  });

  it("matches playtime chips given as positions or as names", () => {
    expect([0, 1, 2, 3].map((p) => playtimeChosen(["EVENING", "WEEKEND"], p))).toEqual([false, false, true, false]);
    expect([0, 1, 2, 3].map((p) => playtimeChosen([0, 3], p))).toEqual([true, false, false, true]);
  });

  it("writes the month of a time", () => {
    expect(monthText("2024-03-15T12:00:00Z", "en")).toBe("March 2024");
    expect(monthText(null, "en")).toBe("—");
    expect(monthText("soon", "en")).toBe("soon");
  });
});

import { createRoot } from "solid-js";
import { describe, expect, it, vi } from "vitest";
import type { Achievement, GameProfile, GraphQLClient, XpEvent } from "../../../sdk";
import {
  createGameProfileState,
  levelProgress,
  providerBadge,
  rankAgeText,
  screensApi,
  sortAchievements,
  tierColour,
  xpDays,
  type ScreensApi,
} from "./screenModel";

const achievement = (key: string, earned: boolean, currentValue: number, requirementValue: number) =>
  ({ achievementKey: key, displayName: key, earned, currentValue, requirementValue, tier: null }) as Achievement;
const award = (id: string, awardedAt: string) => ({ id, awardedAt, awardedXp: 10, displayName: id }) as XpEvent;

describe("level and game screen logic", () => {
  it.each([
    [0, { intoLevel: 0, remaining: 1000, percent: 0 }],
    [null, { intoLevel: 0, remaining: 1000, percent: 0 }],
    [2350, { intoLevel: 350, remaining: 650, percent: 35 }],
    [3000, { intoLevel: 0, remaining: 1000, percent: 0 }],
    [999, { intoLevel: 999, remaining: 1, percent: 99.9 }],
  ])("a total of %s XP is %o into the level", (total, expected) =>
    expect(levelProgress(total)).toMatchObject(expected),
  );

  it("orders earned first, then by progress, a zero requirement as no progress, ties as given", () => {
    const list = [
      achievement("zero-req", false, 5, 0),
      achievement("half", false, 5, 10),
      achievement("earned-low", true, 1, 4),
      achievement("tenth", false, 1, 10),
      achievement("earned-full", true, 3, 3),
      achievement("tenth-again", false, 2, 20),
      achievement("nothing", false, 0, 10),
    ];
    expect(sortAchievements(list).map((a) => a.achievementKey)).toEqual([
      "earned-full",
      "earned-low",
      "half",
      "tenth",
      "tenth-again",
      "zero-req",
      "nothing",
    ]);
  });

  it.each([
    ["gold", "#e0b341"],
    ["diamond", "#b98ff5"],
    ["mythic", "var(--colors-on-surface-muted)"],
    [null, "var(--colors-on-surface-muted)"],
  ])("tier %s is drawn in %s", (tier, colour) => expect(tierColour(tier)).toBe(colour));

  it("groups awards by day in the order of first occurrence; a raw time heads its own group", () => {
    const days = xpDays(
      [
        award("late", "2025-03-01T15:00:00Z"),
        award("earlier-day", "2025-02-27T12:00:00Z"),
        award("same-day", "2025-03-01T09:30:00Z"),
        award("garbled", "yesterday-ish"),
      ],
      "en-US",
    );
    expect(days.map((d) => [d.day, d.awards.map((a) => a.id)])).toEqual([
      ["3/1/25", ["late", "same-day"]],
      ["2/27/25", ["earlier-day"]],
      ["yesterday-ish", ["garbled"]],
    ]);
  });

  const now = Date.parse("2025-03-10T12:00:00Z");
  it.each([
    ["2025-03-10T02:00:00Z", "Updated today"],
    ["2025-03-09T13:00:00Z", "Updated today"],
    ["2025-03-11T12:00:00Z", "Updated today"],
    ["2025-03-08T12:00:00Z", "Updated 8 Mar"],
    ["not a time", null],
    [null, null],
  ])("a rank updated at %s reads %s", (time, text) => expect(rankAgeText(time, now, "en-GB")).toBe(text));

  it.each([
    ["riot", "RI"],
    ["x", "X"],
    [null, "?"],
  ])("provider %s badges as %s", (provider, badge) => expect(providerBadge(provider)).toBe(badge));
});

const game = { gameId: "g-1", lookingForGroup: true } as GameProfile;

function gameState(api: Partial<ScreensApi>) {
  const full: ScreensApi = {
    xpHistory: async () => [],
    setLookingForGroup: async (_id, value) => value,
    refreshRanks: async () => 0,
    ...api,
  };
  return createRoot(() => createGameProfileState(full, () => game));
}

describe("game profile actions", () => {
  it("toggles looking for group once at a time, taking the service's answer, and keeps it on failure", async () => {
    const sent: boolean[] = [];
    let answer = (value: boolean) => Promise.resolve(value);
    const state = gameState({ setLookingForGroup: (_id, value) => (sent.push(value), answer(value)) });
    expect(state.lookingForGroup()).toBe(true);
    const first = state.toggleLookingForGroup();
    expect(state.toggling()).toBe(true);
    await state.toggleLookingForGroup();
    await first;
    expect([sent, state.lookingForGroup(), state.toggling()]).toEqual([[false], false, false]);

    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    answer = () => Promise.reject(new Error("offline"));
    await state.toggleLookingForGroup();
    expect(error).toHaveBeenCalledWith("looking-for-group toggle failed", expect.any(Error));
    expect([state.lookingForGroup(), state.toggling()]).toEqual([false, false]);
    error.mockRestore();
  });

  it.each([
    [() => Promise.resolve(3), "3 updated"],
    [() => Promise.resolve(0), "Nothing new to pull"],
    [() => Promise.reject(new Error("down")), "Could not reach the game. Try again."],
  ])("a refresh answering %s notes %s", async (refreshRanks, note) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const state = gameState({ refreshRanks });
    const running = state.refreshRanks();
    expect([state.refreshing(), state.note()]).toEqual([true, null]);
    await running;
    expect([state.refreshing(), state.note()]).toEqual([false, note]);
    error.mockRestore();
  });
});

describe("XP history answers from the service", () => {
  it.each([
    ["a name that is not text", { displayName: { en: "x" } }],
    ["an award that is no number", { awardedXp: "10" }],
    ["no time", { awardedAt: null }],
  ])("drops an award with %s, one console line", async (_, broken) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const history = [award("a1", "2025-01-01T10:00:00Z"), { ...award("a2", "2025-01-01T11:00:00Z"), ...broken }];
    const gql = { execute: async () => ({ profile: { xpHistory: history } }) } as unknown as GraphQLClient;
    expect((await screensApi(gql).xpHistory("u1")).map((a) => a.id)).toEqual(["a1"]);
    expect(warn).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });
});

import { afterEach, describe, expect, it } from "vitest";
import type { JSX } from "solid-js";
import { render } from "solid-js/web";
import type { GameProfile, Profile, XpEvent } from "../../../sdk";
import { GameProfileScreen, LevelXpScreen } from "./ProfileScreens";
import type { ScreensApi } from "./screenModel";

let dispose = () => {};
afterEach(() => {
  dispose();
  document.body.textContent = "";
});

const mount = (view: () => JSX.Element) => {
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(view, host);
  return host;
};

const waitFor = async (check: () => boolean) => {
  for (let i = 0; i < 50 && !check(); i++) await new Promise((r) => setTimeout(r, 5));
  expect(check()).toBe(true);
};

const api = (xpHistory: ScreensApi["xpHistory"]): ScreensApi => ({
  xpHistory,
  setLookingForGroup: async (_g, v) => v,
  refreshRanks: async () => 0,
});

const profile = {
  id: "u-1",
  gamingCv: {
    level: 7,
    totalXp: 2350,
    currentStreak: 2,
    longestStreak: 9,
    memberSince: "2024-03-05T12:00:00Z",
    gameProfiles: [],
  },
  achievements: [],
} as unknown as Profile;

describe("Level + XP screen", () => {
  it("shows the level plate, progress from the total alone and the history grouped by day", async () => {
    const awards = [
      { id: "a", awardedAt: "2025-03-01T15:00:00Z", awardedXp: 20, displayName: "Joined a flare" },
      { id: "b", awardedAt: "2025-03-01T10:00:00Z", awardedXp: 1250, displayName: "Posted a moment" },
    ] as XpEvent[];
    let asked: string | null = null;
    const host = mount(() => (
      <LevelXpScreen
        profile={profile}
        api={api(async (id) => ((asked = id), awards))}
        locale="en-US"
        onBack={() => {}}
      />
    ));
    expect(host.querySelector("[role=img]")!.getAttribute("aria-label")).toBe("Level 7");
    expect((host.querySelector("[role=progressbar] > div") as HTMLElement).style.width).toBe("35%");
    expect(host.textContent).toContain("650 XP until next level");
    expect(host.textContent).toContain("2,350");
    expect(host.textContent).toContain("Nothing to earn yet. Check back soon.");
    expect(host.querySelector("[role=status]")!.textContent).toBe("Loading…");
    await waitFor(() => host.querySelector("[data-xp-history]") !== null);
    expect(asked).toBe("u-1");
    const history = host.querySelector("[data-xp-history]")!;
    expect([...history.querySelectorAll("h4")].map((h) => h.textContent)).toEqual(["3/1/25"]);
    expect(history.textContent).toBe("3/1/25+20 XPJoined a flare+1250 XPPosted a moment");
  });

  it.each([
    ["a failed history", () => Promise.reject(new Error("down")), "That didn't load. Try again."],
    ["an empty history", () => Promise.resolve([]), "No XP yet. Everything you do here lands in this list."],
  ])("shows %s in place of the list", async (_name, xpHistory, text) => {
    const host = mount(() => <LevelXpScreen profile={profile} api={api(xpHistory)} locale="en-US" onBack={() => {}} />);
    await waitFor(() => host.textContent!.includes(text));
  });
});

const game = (extra: Partial<GameProfile> = {}) =>
  ({
    gameId: "g-1",
    gameName: "Valorant",
    gameBannerUrl: null,
    gameCoverUrl: null,
    rankDisplay: "Platinum 2",
    rankSource: "API_VERIFIED",
    rankSourceProvider: "riot",
    rankSourceAccountId: "ada#EUW",
    rankUpdatedAt: null,
    lookingForGroup: false,
    totalHours: null,
    matchesPlayed: 980,
    winRatePercent: 51,
    kdaRatio: 1,
    preferredRoles: [],
    preferredModes: ["Competitive"],
    ...extra,
  }) as GameProfile;

describe("game profile screen", () => {
  it("shows the rank with its source, chips, only the statistics present, and the own actions", () => {
    const host = mount(() => (
      <GameProfileScreen game={game()} self={true} api={api(async () => [])} locale="en-US" onBack={() => {}} />
    ));
    expect(host.querySelector("h2")!.textContent).toBe("★ Valorant");
    expect(host.querySelector("[title='Rank pulled from the game, not typed in']")).not.toBeNull();
    expect(host.querySelector("img")).toBeNull();
    expect(host.querySelector("[data-rank-account]")!.textContent).toBe("RIada#EUW");
    expect(host.textContent).toContain("Nothing set yet");
    expect(host.textContent).toContain("Matches Played980K/D1.00Win Rate51.0%");
    expect(host.textContent).not.toContain("Total Hours");
    expect([...host.querySelectorAll("button")].map((b) => b.textContent)).toEqual([
      "‹",
      "Look for teammates",
      "Update stats",
    ]);
  });

  it("shows another player's self-reported game without check mark, account pill or buttons", () => {
    const other = game({
      rankSource: "SELF_REPORTED",
      rankSourceAccountId: null,
      rankDisplay: null,
      gameCoverUrl: "https://cdn.example/cover.jpg",
      lookingForGroup: true,
    });
    const host = mount(() => (
      <GameProfileScreen game={other} self={false} api={api(async () => [])} locale="en-US" onBack={() => {}} />
    ));
    expect(host.querySelector("[title='Rank pulled from the game, not typed in']")).toBeNull();
    expect(host.querySelector("[data-rank-account]")).toBeNull();
    expect(host.querySelector("img")!.getAttribute("src")).toBe("https://cdn.example/cover.jpg");
    expect(host.textContent).toContain("No rank on record yet");
    expect(host.textContent).toContain("Looking for teammates");
    expect([...host.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["‹"]);
  });
});

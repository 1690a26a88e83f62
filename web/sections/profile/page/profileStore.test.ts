import { createRoot, createSignal } from "solid-js";
import { describe, expect, it, vi } from "vitest";
import type { Profile, VoramClient } from "../../../sdk";
import { VoramGraphQLError } from "../../../sdk/errors";
import { askForOwnProfile } from "../../../shell/workspace/ownProfile";
import {
  createProfileStore,
  profileApi,
  profileLink,
  shownName,
  tabsFor,
  trustColour,
  trustScore,
  type ProfileApi,
} from "./profileStore";

const ME = "u-me";
const profile = (id: string, extra: Partial<Profile> = {}): Profile =>
  ({ id, username: id, displayName: null, isFollowedByMe: false, followerCount: 1, ...extra }) as Profile;

/** A request the test settles by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

function fakeApi(overrides: Partial<ProfileApi> = {}) {
  const calls: string[] = [];
  const api: ProfileApi = {
    profile: async (userId) => (calls.push(`profile ${userId}`), profile(userId)),
    setFollow: async (userId, follow) => (calls.push(`follow ${userId} ${follow}`), follow),
    people: async () => [],
    ...overrides,
  };
  return Object.assign(api, { calls });
}

const flush = () => new Promise((r) => setTimeout(r, 0));

function setup(api: ProfileApi, identity: string | null = ME) {
  const [identityId] = createSignal(identity);
  return createRoot((dispose) => ({ store: createProfileStore({ api, identityId }), dispose }));
}

describe("profile view store", () => {
  it("opens at the own profile, pushes another from a list and pops back without losing the tab rules", async () => {
    const api = fakeApi();
    const { store, dispose } = setup(api);
    await flush();
    expect(store.profile()?.id).toBe(ME);
    expect(store.self()).toBe(true);
    expect(store.canGoBack()).toBe(false);

    store.setTab("likes");
    store.setPeople("followers");
    store.openProfile("u-nyx");
    expect(store.tab()).toBe("profile");
    expect(store.people()).toBeNull();
    expect(store.load().state).toBe("loading");
    await flush();
    expect(store.profile()?.id).toBe("u-nyx");
    expect(store.self()).toBe(false);
    expect(store.canGoBack()).toBe(true);

    // A screen of the same user does not reload the profile.
    store.push({ screen: "levelXp", userId: "u-nyx" });
    store.pop();
    await flush();
    expect(api.calls).toEqual([`profile ${ME}`, "profile u-nyx"]);

    store.pop();
    await flush();
    expect(store.profile()?.id).toBe(ME);
    dispose();
  });

  it("goes back to the own profile when the user menu asks for it", async () => {
    const api = fakeApi();
    const { store, dispose } = setup(api);
    await flush();
    store.openProfile("u-nyx");
    store.setPeople("followers");
    store.setDialog("report");
    await flush();
    expect(store.profile()?.id).toBe("u-nyx");
    askForOwnProfile();
    await flush();
    expect([store.profile()?.id, store.self(), store.canGoBack(), store.people(), store.dialog()]).toEqual([
      ME,
      true,
      false,
      null,
      null,
    ]);
    expect(api.calls).toEqual([`profile ${ME}`, "profile u-nyx", `profile ${ME}`]);
    // On the own profile already, the page stays as it is.
    store.setTab("likes");
    askForOwnProfile();
    await flush();
    expect([store.tab(), api.calls.length]).toEqual(["likes", 3]);
    dispose();
  });

  it("drops an answer for a user the view has already left", async () => {
    const slow = deferred<Profile>();
    const api = fakeApi({
      profile: (userId) => (userId === "u-slow" ? slow.promise : Promise.resolve(profile(userId))),
    });
    const { store, dispose } = setup(api);
    await flush();
    store.openProfile("u-slow");
    store.pop();
    await flush();
    slow.resolve(profile("u-slow"));
    await flush();
    expect(store.profile()?.id).toBe(ME);
    dispose();
  });

  it("shows a failure with every GraphQL message and loads again on retry", async () => {
    let fail = true;
    const api = fakeApi({
      profile: async (userId) => {
        if (fail) throw new VoramGraphQLError([{ message: "profile not found" }, { message: "second" }]);
        return profile(userId);
      },
    });
    const { store, dispose } = setup(api);
    await flush();
    expect(store.load()).toEqual({ state: "failed", text: "profile not found\nsecond" });
    fail = false;
    await store.reload();
    expect(store.profile()?.id).toBe(ME);
    dispose();
  });

  it("fails without an identity rather than asking for an empty user", async () => {
    const api = fakeApi();
    const { store, dispose } = setup(api, null);
    await flush();
    expect(store.load()).toEqual({ state: "failed", text: "profile not found" });
    expect(api.calls).toEqual([]);
    dispose();
  });

  it("toggles follow once at a time, keeps the answer as the state and leaves it on failure", async () => {
    const gate = deferred<boolean>();
    let answer: () => Promise<boolean> = () => gate.promise;
    const api = fakeApi({ setFollow: () => answer() });
    const { store, dispose } = setup(api);
    store.openProfile("u-nyx");
    await flush();
    expect(store.following()).toBe(false);

    const first = store.toggleFollow();
    expect(store.followPending()).toBe(true);
    await store.toggleFollow(); // ignored while pending
    gate.resolve(true);
    await first;
    expect(store.following()).toBe(true);
    expect(store.followPending()).toBe(false);

    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    answer = () => Promise.reject(new Error("offline"));
    await store.toggleFollow();
    expect(store.following()).toBe(true);
    expect(error).toHaveBeenCalledWith("follow toggle failed", expect.any(Error));
    error.mockRestore();

    // Opening another profile forgets the answer.
    store.openProfile("u-kes");
    await flush();
    expect(store.following()).toBe(false);

    // Following u-kes and going back: u-nyx's button shows u-nyx's relation, not u-kes's answer.
    answer = async () => true;
    await store.toggleFollow();
    expect(store.following()).toBe(true);
    store.pop();
    await flush();
    expect(store.profile()?.id).toBe("u-nyx");
    expect(store.following()).toBe(false);
    dispose();
  });
});

describe("profile helpers", () => {
  it.each([
    [81, "oklch(0.80 0.19 150)"],
    [80.9, "oklch(0.723 0.225 144.3)"],
    [61, "oklch(0.723 0.225 144.3)"],
    [31, "oklch(0.843 0.153 90.0)"],
    [30, "oklch(0.607 0.038 288.9)"],
  ])("trust %s is drawn in %s", (score, colour) => expect(trustColour(score)).toBe(colour));

  it("limits the trust score to 0..100", () => {
    expect([trustScore(140), trustScore(-5), trustScore(null)]).toEqual([100, 0, 0]);
  });

  it("names, tabs and links", () => {
    expect(shownName({ displayName: "", username: "nyx" })).toBe("nyx");
    expect(shownName({ displayName: "Nyx", username: "nyx" })).toBe("Nyx");
    expect(tabsFor(false)).toEqual(["profile", "moments"]);
    expect(tabsFor(true)).toEqual(["profile", "moments", "saved", "likes"]);
    expect(profileLink("ada", "https://voram.example/")).toBe("https://voram.example/@ada");
  });
});

describe("profile answers from the service", () => {
  const api = (reply: unknown) => profileApi({ graphql: { execute: async () => reply } } as unknown as VoramClient);
  const whole = (extra: Record<string, unknown> = {}) => ({
    ...profile("u1"),
    bio: null,
    avatarUrl: null,
    bannerUrl: null,
    followingCount: 0,
    friendCount: 0,
    momentCount: 0,
    preferredPlaytimes: [],
    favoriteGames: [],
    gamingCv: null,
    circles: [],
    connections: [],
    achievements: [],
    ...extra,
  });

  it.each([
    ["a name that is not text", { displayName: { first: "A" } }],
    ["an id that is a number", { id: 5 }],
    ["favourite games that are no list", { favoriteGames: null }],
    ["a game history that is no list", { gamingCv: { gameProfiles: "none" } }],
  ])("fails on a profile with %s, one console line", async (_, broken) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect((await api({ profile: whole() }).profile("u1")).id).toBe("u1");
    await expect(api({ profile: whole(broken) }).profile("u1")).rejects.toThrow();
    expect(warn).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });

  it("drops people whose name or id is malformed", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const person = (id: unknown, username: unknown = "nyx") => ({ id, username, displayName: null, avatarUrl: null });
    const reply = { profile: { followers: [person("u2"), person("u3", 7), person(null), null] } };
    expect((await api(reply).people("u1", "followers")).map((p) => p.id)).toEqual(["u2"]);
    expect(warn).toHaveBeenCalledTimes(3);
    warn.mockRestore();
  });
});

import { createRoot } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GameSummary } from "../../../sdk";
import {
  createGamesChoice,
  createProfileForm,
  isValidHandle,
  sanitiseHandle,
  togglePick,
  type ProfileEditApi,
} from "./profileEditing";

const PROFILE = { id: "u-ada", username: "ada", displayName: "Ada", bio: "Support main." };
const game = (igdbId: number): GameSummary => ({
  igdbId,
  name: `Game ${igdbId}`,
  slug: `game-${igdbId}`,
  coverUrl: null,
});

/** A request the test settles by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

function fakeApi(overrides: Partial<ProfileEditApi> = {}) {
  const calls: string[] = [];
  const api: ProfileEditApi = {
    usernameAvailable: async (name) => (calls.push(`available ${name}`), true),
    updateUsername: async (userId, name) => void calls.push(`username ${userId} ${name}`),
    updateProfile: async (input) => void calls.push(`profile ${JSON.stringify(input)}`),
    searchGames: async (query) => (calls.push(`search ${query}`), [game(1)]),
    setFavoriteGames: async (ids) => (calls.push(`favorites ${ids.join(",")}`), true),
    ...overrides,
  };
  return Object.assign(api, { calls });
}

function inRoot<T>(make: () => T) {
  return createRoot((dispose) => ({ value: make(), dispose }));
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("handle rules", () => {
  it.each([
    ["Pro Gamer!", "progamer"],
    ["ADA_42", "ada_42"],
    ["ünï-cödé.x", "ncdx"],
    ["", ""],
  ])("typing %j leaves %j", (typed, handle) => expect(sanitiseHandle(typed)).toBe(handle));

  it.each([
    ["ab", false],
    ["abc", true],
    ["a".repeat(20), true],
    ["a".repeat(21), false],
    ["with space", false],
    ["Upper", false],
    ["x_9", true],
  ])("%j is valid: %s", (handle, valid) => expect(isValidHandle(handle)).toBe(valid));
});

describe("edit profile form", () => {
  it("checks the handle only once the last change is 320 ms old, and drops an answer for an earlier handle", async () => {
    const answers: Record<string, ReturnType<typeof deferred<boolean>>> = {};
    const api = fakeApi({
      usernameAvailable: (name) => (api.calls.push(`available ${name}`), (answers[name] = deferred<boolean>()).promise),
    });
    const { value: form, dispose } = inRoot(() => createProfileForm(PROFILE, api));

    form.inputHandle("nova");
    await vi.advanceTimersByTimeAsync(200);
    form.inputHandle("novas");
    await vi.advanceTimersByTimeAsync(319);
    expect(form.handleNote()).toBeNull();
    expect(api.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(api.calls).toEqual(["available novas"]);
    expect(form.handleNote()).toBe("checking");

    // A newer handle is checked; the older answer arrives last and says "free": it must not count.
    form.inputHandle("novax");
    await vi.advanceTimersByTimeAsync(320);
    answers.novax!.resolve(false);
    await vi.advanceTimersByTimeAsync(0);
    answers.novas!.resolve(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(form.handleNote()).toBe("taken");
    expect(form.canSave()).toBe(false);
    dispose();
  });

  it("a failed check shows nothing and keeps a changed handle from being saved", async () => {
    const api = fakeApi({ usernameAvailable: () => Promise.reject(new Error("offline")) });
    const { value: form, dispose } = inRoot(() => createProfileForm(PROFILE, api));
    form.inputHandle("nova");
    await vi.advanceTimersByTimeAsync(320);
    expect(form.handleNote()).toBeNull();
    expect(form.canSave()).toBe(false);
    expect(console.error).toHaveBeenCalledWith("username check failed", expect.any(Error));
    dispose();
  });

  it.each([
    { case: "unchanged", name: "Ada", handle: "ada", free: null, note: null, canSave: true },
    { case: "name of spaces", name: "   ", handle: "ada", free: null, note: null, canSave: false },
    { case: "too short", name: "Ada", handle: "ad", free: null, note: "rule", canSave: false },
    { case: "free", name: "Ada", handle: "nova", free: true, note: "available", canSave: true },
    { case: "taken", name: "Ada", handle: "nyx", free: false, note: "taken", canSave: false },
    { case: "typed back", name: "Ada", handle: "ADA", free: null, note: null, canSave: true },
  ])("can save: $case", async ({ name, handle, free, note, canSave }) => {
    const api = fakeApi({ usernameAvailable: async () => free ?? true });
    const { value: form, dispose } = inRoot(() => createProfileForm(PROFILE, api));
    form.setDisplayName(name);
    form.inputHandle("something_else");
    form.inputHandle(handle);
    await vi.advanceTimersByTimeAsync(320);
    expect(form.handleNote()).toBe(note);
    expect(form.canSave()).toBe(canSave);
    dispose();
  });

  it("after the new username went through and the profile update failed, keeps the edits and retries only the profile update", async () => {
    let failProfile = true;
    const api = fakeApi({
      updateProfile: async (input) => {
        api.calls.push(`profile ${JSON.stringify(input)}`);
        if (failProfile) throw new Error("profile service is busy");
      },
    });
    const { value: form, dispose } = inRoot(() => createProfileForm(PROFILE, api));
    form.setDisplayName("  Ada L. ");
    form.setBio(`${"b".repeat(158)}  `);
    form.inputHandle("Nova");
    await vi.advanceTimersByTimeAsync(320);
    api.calls.length = 0;

    expect(await form.save("Didn't save. Try again.")).toBe(false);
    const profileCall = `profile ${JSON.stringify({ displayName: "Ada L.", bio: "b".repeat(158) })}`;
    expect(api.calls).toEqual(["username u-ada nova", profileCall]);
    expect(form.error()).toBe("profile service is busy");
    expect([form.displayName(), form.handle(), form.bio().length]).toEqual(["  Ada L. ", "nova", 160]);
    expect(form.partlySaved()).toBe(true);
    // The new name is the user's own now: no note, and nothing asks whether it is free.
    expect(form.handleNote()).toBeNull();
    expect(form.canSave()).toBe(true);

    failProfile = false;
    api.calls.length = 0;
    expect(await form.save("Didn't save. Try again.")).toBe(true);
    expect(api.calls).toEqual([profileCall]);
    expect(form.error()).toBeNull();
    dispose();
  });

  it("a failure without a message shows the fallback text, and nothing is sent while saving", async () => {
    const pending = deferred<void>();
    const api = fakeApi({ updateProfile: () => pending.promise });
    const { value: form, dispose } = inRoot(() => createProfileForm(PROFILE, api));
    const first = form.save("Didn't save. Try again.");
    expect(form.saving()).toBe(true);
    expect(await form.save("Didn't save. Try again.")).toBe(false);
    pending.reject(new Error(""));
    expect(await first).toBe(false);
    expect(form.error()).toBe("Didn't save. Try again.");
    expect(form.saving()).toBe(false);
    expect(console.error).toHaveBeenCalledWith("saving the profile failed", expect.any(Error));
    dispose();
  });
});

describe("favourite games", () => {
  const six = [1, 2, 3, 4, 5, 6].map(game);
  it.each([
    { case: "a new game joins at the end", picks: [1, 2], pick: 3, after: [1, 2, 3] },
    { case: "a picked game leaves and the later ones move up", picks: [1, 2, 3], pick: 1, after: [2, 3] },
    { case: "a seventh game is refused", picks: [1, 2, 3, 4, 5, 6], pick: 7, after: [1, 2, 3, 4, 5, 6] },
    { case: "a picked game leaves a full choice", picks: [1, 2, 3, 4, 5, 6], pick: 4, after: [1, 2, 3, 5, 6] },
  ])("$case", ({ picks, pick, after }) => {
    expect(
      togglePick(
        picks.map((id) => six[id - 1] ?? game(id)),
        game(pick),
      ).map((g) => g.igdbId),
    ).toEqual(after);
  });

  it("searches 280 ms after the last change, never for short text, and keeps only the newest query's answer", async () => {
    const answers: Record<string, ReturnType<typeof deferred<GameSummary[]>>> = {};
    const api = fakeApi({
      searchGames: (query) => (api.calls.push(`search ${query}`), (answers[query] = deferred<GameSummary[]>()).promise),
    });
    const { value: choice, dispose } = inRoot(() => createGamesChoice([], api));

    for (const short of ["v", "  v"]) {
      choice.inputSearch(short);
      await vi.advanceTimersByTimeAsync(280);
      expect(choice.results()).toEqual({ state: "hint" });
    }
    choice.inputSearch("va");
    await vi.advanceTimersByTimeAsync(279);
    choice.inputSearch(" val ");
    await vi.advanceTimersByTimeAsync(280);
    expect(api.calls).toEqual(["search val"]);
    expect(choice.results()).toEqual({ state: "loading" });

    answers.val!.resolve([game(1)]);
    await vi.advanceTimersByTimeAsync(0);
    choice.inputSearch("ape");
    await vi.advanceTimersByTimeAsync(280);
    choice.inputSearch("zzz");
    await vi.advanceTimersByTimeAsync(280);
    // While the newer searches run the last answer stays; the older one arriving late is dropped.
    expect(choice.results()).toEqual({ state: "ready", value: [game(1)] });
    answers.zzz!.resolve([]);
    await vi.advanceTimersByTimeAsync(0);
    answers.ape!.resolve([game(3)]);
    await vi.advanceTimersByTimeAsync(0);
    expect(choice.results()).toEqual({ state: "ready", value: [] });
    expect(choice.query()).toBe("zzz");

    choice.inputSearch("err");
    await vi.advanceTimersByTimeAsync(280);
    answers.err!.reject(new Error("down"));
    await vi.advanceTimersByTimeAsync(0);
    expect(choice.results()).toEqual({ state: "failed" });
    dispose();
  });

  it("saves the picks in their order, and a failed save keeps them for another try", async () => {
    let fail = true;
    const api = fakeApi({
      setFavoriteGames: async (ids) => {
        api.calls.push(`favorites ${ids.join(",")}`);
        if (fail) throw new Error("down");
        return true;
      },
    });
    const { value: choice, dispose } = inRoot(() => createGamesChoice([game(5), game(2)], api));
    choice.toggle(game(5));
    choice.toggle(game(9));
    expect(choice.position(9)).toBe(2);
    expect(await choice.save()).toBeUndefined();
    expect(choice.failed()).toBe(true);
    fail = false;
    expect(await choice.save()).toEqual({ answer: true });
    expect(choice.failed()).toBe(false);
    expect(api.calls).toEqual(["favorites 2,9", "favorites 2,9"]);
    dispose();
  });
});

// Answers to actions and searches that lack the shape the stores rely on: each fails like a lost
// answer (or drops its malformed items) with one console line, so the screen shows the failure or
// puts back what it showed before, never a broken state.
import { createRoot } from "solid-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MalformedReplyError, type GraphQLClient, type VoramClient } from "../sdk";
import { m } from "../i18n";
import { circlesApi } from "./circles/circlesStore";
import { createMomentMarks, feedApi } from "./home/feedStore";
import { messagesApi } from "./messages/messagesStore";
import { accountsApi, createAccountsStore } from "./profile/dialogs/accountsStore";
import { profileEditApi } from "./profile/dialogs/profileEditing";
import { screensApi } from "./profile/screens/screenModel";
import { profileApi } from "./profile/page/profileStore";

const graphql = (reply: unknown) => ({ execute: async () => reply }) as unknown as GraphQLClient;
const client = (reply: unknown) => ({ graphql: graphql(reply) }) as unknown as VoramClient;

afterEach(() => vi.restoreAllMocks());

describe("a malformed answer fails the action with one console line", () => {
  const calls: [string, (reply: unknown) => Promise<unknown>, (value: unknown) => unknown, unknown[]][] = [
    ["like", (r) => feedApi(client(r)).setLiked("p1", true, "r1"), (v) => ({ likePost: v }), ["yes", null, 1, {}]],
    ["unsave", (r) => feedApi(client(r)).setSaved("p1", false, "r1"), (v) => ({ unsavePost: v }), [undefined, "no"]],
    ["follow", (r) => profileApi(client(r)).setFollow("u1", true), (v) => ({ followUser: { following: v } }), [null]],
    [
      "looking for group",
      (r) => screensApi(graphql(r)).setLookingForGroup("g1", true),
      (v) => ({ updateGameProfile: { lookingForGroup: v } }),
      ["true"],
    ],
    [
      "rank refresh",
      (r) => screensApi(graphql(r)).refreshRanks(),
      (v) => ({ refreshGameRanks: { updatedCount: v } }),
      [-1, "3", Number.NaN, null],
    ],
    [
      "username check",
      (r) => profileEditApi(graphql(r)).usernameAvailable("neo"),
      (v) => ({ usernameAvailable: v }),
      ["free", null],
    ],
    [
      "account link start",
      (r) => accountsApi(client(r)).connect("steam", "desktop_linux"),
      (v) => ({ connectAccount: v }),
      [
        { authorizeUrl: null, state: "s" },
        { authorizeUrl: 42, state: "s" },
        { authorizeUrl: "https://steam.example/a", state: 7 },
      ],
    ],
    [
      "new circle",
      (r) => circlesApi(client(r)).createCircle({ name: "c", memberIds: [] }),
      (v) => ({ createCircle: v }),
      [null, { id: 5, ownerId: "u1", name: "c" }, { id: "c1", ownerId: "u1", name: ["c"] }],
    ],
    [
      "upload status",
      (r) => circlesApi(client(r)).uploadStatus("up1"),
      (v) => ({ uploadStatus: v }),
      [{ status: 3 }, { status: "processed", optimizedUrls: [1] }, { status: "processed", optimizedUrls: "x" }],
    ],
    [
      "chat partner's name",
      (r) => messagesApi(client(r)).person("u1"),
      (v) => ({ profile: v }),
      [{ displayName: 5 }, { displayName: "Ann", avatarUrl: { src: "x" } }],
    ],
  ];
  const cases = calls.flatMap(([name, call, wrap, values]) =>
    values.map((value) => [name, JSON.stringify(value) ?? String(value), call, wrap(value)] as const),
  );

  it.each(cases)("%s answered %s", async (_name, _shown, call, reply) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(call(reply)).rejects.toBeInstanceOf(MalformedReplyError);
    expect(warn).toHaveBeenCalledTimes(1);
  });
});

describe("a malformed item in a searched list is dropped alone", () => {
  const game = { igdbId: 1, name: "Chess", slug: "chess", coverUrl: null };
  const friend = { id: "f1", username: "ann", displayName: "Ann", avatarUrl: null };

  it.each([
    [
      "game search",
      () =>
        profileEditApi(
          graphql({ searchGames: [game, { ...game, igdbId: "2" }, null, { ...game, name: 3 }] }),
        ).searchGames("ch"),
      [game],
      3,
    ],
    [
      "circle friends",
      () =>
        circlesApi(
          client({
            friends: [
              { user1Id: "me", user2: friend },
              { user1Id: "me", user2: { ...friend, id: 9 } },
            ],
          }),
        ).friends("me"),
      [friend],
      1,
    ],
    [
      "message friends",
      () =>
        messagesApi(
          client({
            friends: [null, { user1Id: "me", user2: { ...friend, displayName: {} } }, { user1Id: "me", user2: friend }],
          }),
        ).friends("me"),
      [friend],
      1,
    ],
  ])("%s", async (_, call, kept, lines) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(await call()).toEqual(kept);
    expect(warn).toHaveBeenCalledTimes(lines);
  });
});

describe("what the user sees after a malformed answer", () => {
  it("a like puts back the mark it showed before, and the next press works", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    let reply: unknown = { likePost: "ok" };
    const api = feedApi(client(undefined));
    const marks = createRoot(() =>
      createMomentMarks({
        api: { ...api, setLiked: (...args) => feedApi(client(reply)).setLiked(...args) },
        postId: "p1",
        requestId: "r1",
        liked: false,
        saved: false,
      }),
    );
    await marks.toggleLike();
    expect([marks.liked(), marks.pending()]).toEqual([false, false]);
    reply = { likePost: true };
    await marks.toggleLike();
    expect(marks.liked()).toBe(true);
  });

  it("linking an account shows the catalogue's failure, not the client's own words", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    const waitForCallback = vi.fn();
    const api = { ...accountsApi(client({ connectAccount: { authorizeUrl: 42, state: "s" } })), waitForCallback };
    const store = createRoot(() => createAccountsStore({ api, onChanged: () => {}, platform: "desktop_linux" }));
    await store.link("steam");
    expect(store.error()).toBe(m.profile.linkFailed({ provider: "steam" }));
    expect(waitForCallback).not.toHaveBeenCalled();
    expect(store.busy()).toBeNull();
  });
});

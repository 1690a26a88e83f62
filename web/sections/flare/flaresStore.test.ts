import { createRoot } from "solid-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { NewFlare } from "../../sdk/graphql/wrappers";
import type { VoramClient } from "../../sdk";
import {
  burnLabel,
  createFlareForm,
  createFlaresStore,
  flaresApi,
  type FlaresApi,
  type ListedFlare,
} from "./flaresStore";

const ME = "u-me";
const flare = (id: string, extra: Partial<ListedFlare> = {}): ListedFlare => ({
  id,
  creatorId: "u-other",
  title: `flare ${id}`,
  description: null,
  gameId: "g1",
  maxParticipants: 5,
  currentParticipants: 1,
  requiresMic: false,
  expiresAt: null,
  ...extra,
});

function fakeApi(overrides: Partial<FlaresApi> = {}): FlaresApi & { calls: string[] } {
  const calls: string[] = [];
  const api: FlaresApi = {
    games: async () => [{ id: "g1", name: "Valorant", iconUrl: null, coverUrl: "c.png" }],
    open: async (gameId) => (calls.push(`open ${gameId ?? "-"}`), [flare("f1"), flare("f2", { creatorId: ME })]),
    mine: async () => (calls.push("mine"), [flare("f2", { creatorId: ME }), flare("f3")]),
    join: async (id) => void calls.push(`join ${id}`),
    leave: async (id) => void calls.push(`leave ${id}`),
    create: async () => void calls.push("create"),
    ...overrides,
  };
  return Object.assign(api, { calls });
}

const settle = () => new Promise((r) => setTimeout(r, 0));
const setup = (api: FlaresApi) => createRoot(() => createFlaresStore({ api, viewerId: () => ME }));

afterEach(() => vi.restoreAllMocks());

describe("flares view", () => {
  it("reloads for each tab and filter; a game's chip pressed again, or All games, drops the filter; the filter waits on Mine", async () => {
    const api = fakeApi();
    const store = setup(api);
    await settle();
    store.chooseGame("g1");
    store.chooseGame("g1");
    store.chooseGame("g2");
    store.chooseTab("mine");
    store.chooseTab("open");
    store.chooseGame(undefined);
    await settle();
    expect(api.calls).toEqual(["open -", "open g1", "open -", "open g2", "mine", "open g2", "open -"]);
    expect(store.gameFilter()).toBeUndefined();
  });

  it("shows only the answer for the latest choice", async () => {
    let releaseOpen!: () => void;
    const api = fakeApi({ open: () => new Promise((resolve) => (releaseOpen = () => resolve([flare("stale")]))) });
    const store = setup(api);
    store.chooseTab("mine");
    await settle();
    releaseOpen();
    await settle();
    expect(store.list()).toEqual({ state: "ready", value: [flare("f2", { creatorId: ME }), flare("f3")] });
  });

  it("joins and leaves one flare at a time; counts stay as loaded; Mine reloads after leaving; a failure changes nothing", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    let release!: () => void;
    const api = fakeApi();
    api.join = (id) => new Promise<void>((resolve) => (api.calls.push(`join ${id}`), (release = resolve)));
    const store = setup(api);
    await settle();
    const f1 = flare("f1");
    const joining = store.dropIn("f1");
    void store.leave("f1");
    void store.dropIn("f2");
    expect(store.acting()).toBe("f1");
    release();
    await joining;
    expect(store.isJoined(f1)).toBe(true);
    await store.leave("f1");
    expect(store.isJoined(f1)).toBe(false);
    api.join = async () => Promise.reject(new Error("full"));
    await store.dropIn("f1");
    expect(store.isJoined(f1)).toBe(false);
    expect(error).toHaveBeenCalledWith("flare join/leave failed", expect.any(Error));
    expect(api.calls).toEqual(["open -", "join f1", "leave f1"]);

    store.chooseTab("mine");
    await settle();
    expect(store.isJoined(flare("f3"))).toBe(true);
    expect(store.isOwn(flare("f2", { creatorId: ME }))).toBe(true);
    await store.leave("f3");
    expect(api.calls.slice(-2)).toEqual(["leave f3", "mine"]);
    expect(store.isFull(flare("x", { currentParticipants: 5 }))).toBe(true);
  });

  it("games that fail to load leave an empty list; a failed list shows until loaded again", async () => {
    let fail = true;
    const api = fakeApi({
      games: async () => Promise.reject(new Error("down")),
      open: async () => (fail ? Promise.reject(new Error("down")) : []),
    });
    const store = setup(api);
    await settle();
    expect(store.games()).toEqual([]);
    expect(store.list()).toEqual({ state: "failed" });
    fail = false;
    store.reload();
    await settle();
    expect(store.list()).toEqual({ state: "ready", value: [] });
  });
});

describe("burn label", () => {
  const now = Date.parse("2025-06-01T12:00:00.000Z");
  const at = (ms: number) => new Date(now + ms).toISOString();
  it.each([
    ["29 s", at(29_000), undefined],
    ["30 s", at(30_000), { minutes: 1 }],
    ["59 min", at(59 * 60_000), { minutes: 59 }],
    ["59 min 30 s", at(59.5 * 60_000), { hours: 1 }],
    ["89 min", at(89 * 60_000), { hours: 1 }],
    ["90 min", at(90 * 60_000), { hours: 2 }],
    ["past", at(-60_000), undefined],
    ["missing", null, undefined],
    ["malformed", "soon", undefined],
  ])("%s", (_name, expiresAt, label) => expect(burnLabel(expiresAt, now)).toEqual(label));
});

describe("lighting a flare", () => {
  const now = Date.parse("2025-06-01T12:00:00.000Z");
  function form(create: FlaresApi["create"] = async () => {}) {
    const sent: NewFlare[] = [];
    const events: string[] = [];
    const api = fakeApi({ create: async (f) => (sent.push(f), create(f)) });
    const f = createRoot(() =>
      createFlareForm({
        api,
        now: () => now,
        onCreated: () => events.push("created"),
        onClose: () => events.push("closed"),
      }),
    );
    return { f, sent, events };
  }

  it.each([
    { title: "ab  ", game: "g1", canSend: false },
    { title: "  abc  ", game: "g1", canSend: true },
    { title: "Ranked grind", game: undefined, canSend: false },
  ])("title $title with game $game can be sent: $canSend", ({ title, game, canSend }) => {
    const { f } = form();
    f.setTitle(title);
    f.setGameId(game);
    expect(f.canSend()).toBe(canSend);
  });

  it("sends the trimmed fields, leaves out blank details and burns from the moment of sending", async () => {
    const { f, sent, events } = form();
    f.setTitle("  abc  ");
    f.setGameId("g1");
    f.setDetails("   ");
    f.setBurnHours(8);
    f.setSquadSize(10);
    f.setRequiresMic(true);
    await f.submit("fallback");
    expect(sent).toEqual([
      {
        title: "abc",
        description: undefined,
        gameId: "g1",
        maxParticipants: 10,
        requiresMic: true,
        expiresAt: "2025-06-01T20:00:00.000Z",
      },
    ]);
    expect(events).toEqual(["created", "closed"]);
  });

  it.each([
    ["the error's message", new Error("game not found"), "game not found"],
    ["the fallback without one", { code: 1 }, "fallback"],
  ])("a failure shows %s and keeps the form", async (_name, failure, shown) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { f, events } = form(async () => Promise.reject(failure));
    f.setTitle("Duo queue");
    f.setGameId("g1");
    f.setDetails("Plat+");
    await f.submit("fallback");
    expect(f.error()).toBe(shown);
    expect(f.submitting()).toBe(false);
    expect([f.title(), f.details(), f.squadSize(), f.burnHours()]).toEqual(["Duo queue", "Plat+", 5, 2]);
    expect(events).toEqual([]);
  });
});

describe("flare answers from the service", () => {
  const api = (reply: unknown) => flaresApi({ graphql: { execute: async () => reply } } as unknown as VoramClient);

  it.each([
    ["a flare without its game", { gameId: null }],
    ["a title that is not text", { title: 42 }],
    ["a participant count that is no number", { currentParticipants: "3" }],
    ["an id that is an object", { id: { $oid: "f" } }],
  ] as [string, Record<string, unknown>][])("drops %s from both lists, one console line each", async (_, broken) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const list = [flare("f1"), { ...flare("f2"), ...broken }];
    expect((await api({ flareFeed: list }).open(undefined)).map((f) => f.id)).toEqual(["f1"]);
    expect((await api({ myFlares: list }).mine()).map((f) => f.id)).toEqual(["f1"]);
    expect(warn).toHaveBeenCalledTimes(2);
    warn.mockRestore();
  });

  it("drops a game whose name is not text", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const games = [
      { id: "g1", name: "Valorant", iconUrl: null, coverUrl: null },
      { id: "g2", name: null, iconUrl: null, coverUrl: null },
    ];
    expect((await api({ games }).games()).map((g) => g.id)).toEqual(["g1"]);
    expect(warn).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });
});

import { createRoot } from "solid-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FeedPage, FeedSurfaceGql, MomentCard, VoramClient } from "../../sdk";
import {
  createFeedStore,
  createMomentMarks,
  feedApi,
  formatCount,
  momentLink,
  shownCount,
  type FeedApi,
} from "./feedStore";

const moment = (postId: string): MomentCard => ({
  __typename: "MomentCardGql",
  postId,
  creatorId: "u1",
  contentType: "image",
  caption: null,
  category: null,
  momentGameId: null,
  gameName: null,
  likeCount: 10,
  commentCount: 0,
  saveCount: 3,
  shareCount: 0,
  viewCount: 0,
  isLandscape: false,
  createdAt: "2025-01-01T00:00:00Z",
  reason: null,
  likedByViewer: false,
  savedByViewer: false,
  media: [],
  creator: null,
});

/** Pages of `size` cards named after the surface; `hasNextPage` until `pages` pages. */
function page(surface: FeedSurfaceGql, after: string | null, size = 5, pages = 3): FeedPage {
  const index = after ? Number(after.split(":")[1]) + 1 : 0;
  return {
    requestId: `${surface}-r${index}`,
    pageInfo: { hasNextPage: index + 1 < pages, endCursor: `${surface}:${index}` },
    edges: Array.from({ length: size }, (_, i) => ({
      cursor: `c${index}-${i}`,
      node: moment(`${surface}-p${index}-${i}`),
    })),
  };
}

interface Call {
  surface: FeedSurfaceGql;
  after: string | null;
  resolve: (p: FeedPage) => void;
  reject: (e: unknown) => void;
}

/** Feed pages that answer only when the test says so. */
function manualApi() {
  const calls: Call[] = [];
  const api = {
    page: (surface: FeedSurfaceGql, after: string | null) =>
      new Promise<FeedPage>((resolve, reject) => calls.push({ surface, after, resolve, reject })),
  } as unknown as FeedApi;
  return { api, calls };
}

const settle = () => new Promise((r) => setTimeout(r, 0));
const ids = (store: ReturnType<typeof createFeedStore>) => store.items().map((i) => (i.edge.node as MomentCard).postId);

afterEach(() => vi.restoreAllMocks());

describe("feed paging", () => {
  it("asks for the next page from one of the last two slides, once at a time, until hasNextPage is false", async () => {
    const { api, calls } = manualApi();
    const store = createRoot(() => createFeedStore(api));
    calls[0]!.resolve(page("HOME", null, 5, 2));
    await settle();
    store.activate(2, 5);
    expect(calls).toHaveLength(1);
    store.activate(3, 5);
    store.activate(4, 5);
    expect(calls.map((c) => c.after)).toEqual([null, "HOME:0"]);
    calls[1]!.resolve(page("HOME", "HOME:0", 5, 2));
    await settle();
    const first = store.items()[0];
    expect(ids(store)).toHaveLength(10);
    // Appending keeps the loaded items as they were: their slides stay.
    expect(store.items()[0]).toBe(first);
    expect(store.items()[5]!.requestId).toBe("HOME-r1");
    store.activate(9, 10);
    expect(calls).toHaveLength(2);
  });

  it("a short first page asks again from the first slide; a failed page is asked again later", async () => {
    const { api, calls } = manualApi();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const store = createRoot(() => createFeedStore(api));
    calls[0]!.resolve(page("HOME", null, 1));
    await settle();
    store.activate(0, 1);
    calls[1]!.reject(new Error("offline"));
    await settle();
    expect(error).toHaveBeenCalledWith("feed page failed", expect.any(Error));
    expect(ids(store)).toHaveLength(1);
    store.activate(0, 1);
    expect(calls.map((c) => c.after)).toEqual([null, "HOME:0", "HOME:0"]);
  });

  // A page asked for on one surface must never land in the other surface's list.
  it.each([
    { case: "next page answering after the switch", late: "next" as const },
    { case: "next page failing after the switch", late: "nextFails" as const },
    { case: "first page answering after the switch", late: "first" as const },
  ])("drops a stale answer: $case", async ({ late }) => {
    const { api, calls } = manualApi();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const store = createRoot(() => createFeedStore(api));
    if (late !== "first") {
      calls[0]!.resolve(page("HOME", null));
      await settle();
      store.activate(3, 5);
      store.openComments("HOME-p0-0");
    }
    const stale = calls.at(-1)!;
    store.chooseSurface("EXPLORE");
    expect(store.items()).toEqual([]);
    expect(store.load().state).toBe("loading");
    expect(store.commentsPost()).toBeUndefined();
    const explore = calls.at(-1)!;
    expect(explore.surface).toBe("EXPLORE");
    explore.resolve(page("EXPLORE", null));
    await settle();
    if (late === "nextFails") stale.reject(new Error("late"));
    else stale.resolve(page("HOME", stale.after));
    await settle();
    expect(ids(store)).toEqual(page("EXPLORE", null).edges.map((e) => (e.node as MomentCard).postId));
    expect(store.load().state).toBe("ready");
    // The new surface pages on from its own cursor, not held up by the stale request.
    store.activate(3, 5);
    expect(calls.at(-1)).toMatchObject({ surface: "EXPLORE", after: "EXPLORE:0" });
  });

  it("the chosen tab changes nothing; a failed first page shows the error until Try again loads it", async () => {
    const { api, calls } = manualApi();
    const store = createRoot(() => createFeedStore(api));
    store.chooseSurface("HOME");
    expect(calls).toHaveLength(1);
    calls[0]!.reject(new Error("down"));
    await settle();
    expect(store.load().state).toBe("failed");
    store.activate(0, 0);
    expect(calls).toHaveLength(1);
    store.retry();
    calls[1]!.resolve(page("HOME", null, 0, 1));
    await settle();
    expect(store.load().state).toBe("ready");
    expect(store.items()).toEqual([]);
  });
});

describe("like and save", () => {
  type Step = "like" | "save" | "ok" | "refuse";
  // Each press answers in the order of the script: "ok" takes the requested state, "refuse" fails.
  it.each([
    { case: "refused like springs back", came: false, steps: ["like", "refuse"], liked: false, count: 10 },
    { case: "refused unlike springs back", came: true, steps: ["like", "refuse"], liked: true, count: 10 },
    {
      case: "presses during a refused like are ignored",
      came: false,
      steps: ["like", "like", "save", "like", "refuse"],
      liked: false,
      count: 10,
      saved: false,
    },
    { case: "like then refused unlike", came: false, steps: ["like", "ok", "like", "refuse"], liked: true, count: 11 },
    { case: "liked card un-liked shows one less", came: true, steps: ["like", "ok"], liked: false, count: 9 },
    {
      case: "liked card un-liked and liked again",
      came: true,
      steps: ["like", "ok", "like", "ok"],
      liked: true,
      count: 10,
    },
    {
      case: "save refused after a like went through",
      came: false,
      steps: ["like", "ok", "save", "refuse"],
      liked: true,
      count: 11,
      saved: false,
    },
  ] as Array<{ case: string; came: boolean; steps: Step[]; liked: boolean; count: number; saved?: boolean }>)(
    "$case",
    async ({ came, steps, liked, count, saved = false }) => {
      vi.spyOn(console, "error").mockImplementation(() => {});
      const sent: string[] = [];
      const answers: Array<{ resolve: (v: boolean) => void; reject: (e: unknown) => void; value: boolean }> = [];
      const send = (kind: string) => (_postId: string, value: boolean, requestId: string) =>
        new Promise<boolean>((resolve, reject) => {
          sent.push(`${kind} ${value} ${requestId}`);
          answers.push({ resolve, reject, value });
        });
      const api = { setLiked: send("like"), setSaved: send("save") } as unknown as FeedApi;
      const marks = createRoot(() =>
        createMomentMarks({ api, postId: "p1", requestId: "r1", liked: came, saved: false }),
      );
      for (const step of steps) {
        if (step === "like") void marks.toggleLike();
        else if (step === "save") void marks.toggleSave();
        else {
          const answer = answers.shift()!;
          if (step === "ok") answer.resolve(answer.value);
          else answer.reject(new Error("refused"));
          await settle();
        }
      }
      expect(answers).toEqual([]);
      expect(marks.pending()).toBe(false);
      expect(marks.liked()).toBe(liked);
      expect(marks.saved()).toBe(saved);
      expect(shownCount(10, came, marks.liked())).toBe(count);
      expect(sent.length).toBe(steps.filter((s) => s === "ok" || s === "refuse").length);
    },
  );

  it("the service's answer is the state, and a refusal says which mark failed", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const api = {
      setLiked: async () => false,
      setSaved: async () => Promise.reject(new Error("no")),
    } as unknown as FeedApi;
    const marks = createRoot(() =>
      createMomentMarks({ api, postId: "p1", requestId: "r1", liked: false, saved: true }),
    );
    await marks.toggleLike();
    expect(marks.liked()).toBe(false);
    await marks.toggleSave();
    expect(marks.saved()).toBe(true);
    expect(error).toHaveBeenCalledWith("save failed", expect.any(Error));
  });
});

describe("share and follow", () => {
  it("copies the public link only after the share went through", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const copied: string[] = [];
    let refuse = false;
    const api = {
      ...manualApi().api,
      share: async () => (refuse ? Promise.reject(new Error("no")) : undefined),
      copyText: async (text: Promise<string>) => void copied.push(await text),
    } as FeedApi;
    const store = createRoot(() => createFeedStore(api));
    await store.share("p7");
    refuse = true;
    await store.share("p8");
    expect(copied).toEqual([momentLink("p7")]);
    expect(momentLink("p7", "https://voram.example/")).toBe("https://voram.example/m/p7");
  });

  it("follows one at a time and remembers who was followed across tabs", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let release!: () => void;
    const follows: string[] = [];
    const api = {
      ...manualApi().api,
      follow: (id: string) => (
        follows.push(id),
        id === "bad" ? Promise.reject(new Error("no")) : new Promise<void>((r) => (release = r))
      ),
    } as FeedApi;
    const store = createRoot(() => createFeedStore(api));
    const first = store.follow("u2");
    void store.follow("u3");
    release();
    await first;
    await store.follow("bad");
    store.chooseSurface("EXPLORE");
    expect(follows).toEqual(["u2", "bad"]);
    expect([...store.followed()]).toEqual(["u2"]);
    expect(store.followPending()).toBe(false);
  });
});

it.each([
  [999, "999"],
  [1_000, "1.0k"],
  [1_234, "1.2k"],
  [1_250, "1.3k"],
  [9_999, "10.0k"],
  [10_000, "10k"],
  [12_345, "12k"],
  [999_999, "1000k"],
  [1_000_000, "1.0m"],
  [12_345_678, "12m"],
  [0, "0"],
])("formatCount(%i) is %s", (n, text) => expect(formatCount(n)).toBe(text));

describe("feed answers from the service", () => {
  const api = (reply: unknown) => feedApi({ graphql: { execute: async () => reply } } as unknown as VoramClient);
  const edge = (node: unknown) => ({ cursor: "c", node });
  const flareCard = {
    __typename: "FlareCardGql",
    flareId: "f1",
    title: "duo",
    description: null,
    reason: null,
    maxParticipants: 2,
    currentParticipants: 1,
  };

  it.each([
    ["a post whose id is not a string", { ...moment("x"), postId: 7 }],
    ["a like count that is no number", { ...moment("x"), likeCount: "many" }],
    ["media that is no list", { ...moment("x"), media: null }],
    ["a flare card without its title", { ...flareCard, title: undefined }],
    ["an ad whose headline is an object", { __typename: "AdCardGql", adId: "a1", headline: { html: "x" } }],
    ["a card without a kind", { postId: "x" }],
    ["no card at all", null],
  ])("drops %s and keeps the well-formed cards, one console line", async (_, bad) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const reply = {
      unifiedFeed: {
        requestId: "r",
        pageInfo: { hasNextPage: false, endCursor: null },
        edges: [edge(moment("p1")), edge(bad), edge(flareCard)],
      },
    };
    const page = await api(reply).page("HOME", null);
    expect(page.edges.map((e) => e.node.__typename)).toEqual(["MomentCardGql", "FlareCardGql"]);
    expect(warn).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });

  // The service answers whether it did what was asked; the mark shown is the state that leaves.
  it.each([
    ["setLiked", true, { likePost: true }, true],
    ["setLiked", true, { likePost: false }, false],
    ["setLiked", false, { unlikePost: true }, false],
    ["setLiked", false, { unlikePost: false }, true],
    ["setSaved", true, { savePost: true }, true],
    ["setSaved", false, { unsavePost: true }, false],
    ["setSaved", false, { unsavePost: false }, true],
  ] as const)("%s(%s) answered %o leaves the mark %s", async (call, wanted, reply, state) => {
    expect(await api(reply)[call]("p1", wanted, "r1")).toBe(state);
  });

  it("fails a page that is not one, and drops malformed comments", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(
      api({ unifiedFeed: { requestId: "r", pageInfo: null, edges: [] } }).page("HOME", null),
    ).rejects.toThrow();
    const comment = { id: "k1", content: "hi", likeCount: 0, author: null };
    const comments = await api({
      postComments: [comment, { ...comment, id: 2 }, { ...comment, content: ["x"] }],
    }).comments("p1");
    expect(comments.map((c) => c.id)).toEqual(["k1"]);
    expect(warn).toHaveBeenCalledTimes(3);
    warn.mockRestore();
  });
});

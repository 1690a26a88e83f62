import { createRoot, createSignal } from "solid-js";
import { describe, expect, it, vi } from "vitest";
import type { GraphQLClient, Post, PostMedia } from "../../../sdk";
import { createPostsLoad, durationText, postsApi, tileBadge, tilePicture, type PostsApi } from "./postsStore";

const media = (sortOrder: number, extra: Partial<PostMedia> = {}) =>
  ({
    sortOrder,
    thumbnailUrl: null,
    processedUrl: null,
    originalUrl: `o${sortOrder}`,
    durationSeconds: null,
    ...extra,
  }) as PostMedia;
const post = (id: string, items: PostMedia[] = []) =>
  ({ id, caption: id, likeCount: 0, commentCount: 0, media: items }) as unknown as Post;
const flush = () => new Promise((r) => setTimeout(r, 0));

describe("posts grid", () => {
  it("badges and pictures come from the first media entry by sort order", () => {
    const video = post("v", [media(2), media(1, { durationSeconds: 75.4, thumbnailUrl: "t1" })]);
    expect([tileBadge(video), tilePicture(video)]).toEqual(["1:15", "t1"]);
    expect(tileBadge(post("p", [media(0), media(1), media(2)]))).toBe("3");
    expect([tileBadge(post("text")), tilePicture(post("text"))]).toEqual([null, null]);
    expect([durationText(3600), durationText(0)]).toEqual(["60:00", null]);
  });

  it("pages by cursor, restarts on a new tab and drops a late page of the old one", async () => {
    let late: ((page: Awaited<ReturnType<PostsApi>>) => void) | undefined;
    const api = vi.fn<PostsApi>(async (_user, tab, after) => {
      if (tab === "moments" && after) return new Promise((r) => (late = r));
      return { posts: [post(`${tab}-${after ?? "first"}`)], endCursor: "c1", hasNextPage: true };
    });
    const [tab, setTab] = createSignal("saved");
    const { grid, dispose } = createRoot((dispose) => ({ grid: createPostsLoad(api, () => "u", tab), dispose }));
    await flush();
    await grid.loadMore();
    expect(grid.items().map((p) => p.id)).toEqual(["saved-first", "saved-c1"]);

    setTab("moments");
    await flush();
    const pending = grid.loadMore();
    setTab("likes");
    await flush();
    // The old tab's page still on its way does not hold up the new tab's "Load more".
    expect(grid.loadingMore()).toBe(false);
    late?.({ posts: [post("stale")], endCursor: null, hasNextPage: false });
    await pending;
    expect(grid.items().map((p) => p.id)).toEqual(["likes-first"]);
    dispose();
  });

  it("a failed next page hides the button", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const api: PostsApi = async (_u, _t, after) => {
      if (after) throw new Error("down");
      return { posts: [post("a")], endCursor: "c", hasNextPage: true };
    };
    const { grid, dispose } = createRoot((dispose) => ({
      grid: createPostsLoad(
        api,
        () => "u",
        () => "moments",
      ),
      dispose,
    }));
    await flush();
    await grid.loadMore();
    expect(grid.hasNext()).toBe(false);
    expect(error).toHaveBeenCalledWith("loading the next page failed", expect.any(Error));
    error.mockRestore();
    dispose();
  });
});

describe("post answers from the service", () => {
  it.each([
    ["a post whose id is not a string", { ...post("x"), id: 9 }],
    ["media that is no list", { ...post("x"), media: {} }],
    ["a media entry whose picture is not text", post("x", [media(0, { thumbnailUrl: 3 as unknown as string })])],
  ])("drops %s and keeps the others, one console line", async (_, bad) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const connection = {
      edges: [{ node: post("p1") }, { node: bad }],
      pageInfo: { endCursor: null, hasNextPage: false },
    };
    const gql = { execute: async () => ({ profile: { posts: connection } }) } as unknown as GraphQLClient;
    expect((await postsApi(gql)("u1", "moments", null)).posts.map((p) => p.id)).toEqual(["p1"]);
    expect(warn).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });
});

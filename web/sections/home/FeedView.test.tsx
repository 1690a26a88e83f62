import { afterEach, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import type { FeedCard, FeedPage, MomentCard } from "../../sdk";
import type { FeedApi } from "./feedStore";

vi.mock("../../shell/auth", () => ({ useAuth: () => ({}) }));
const { FeedView } = await import("./FeedView");

const videoMoment = (postId: string): MomentCard =>
  ({
    __typename: "MomentCardGql",
    postId,
    creatorId: "u1",
    contentType: "video",
    caption: null,
    category: null,
    momentGameId: null,
    gameName: null,
    likeCount: 0,
    commentCount: 0,
    saveCount: 0,
    shareCount: 0,
    viewCount: 0,
    isLandscape: false,
    createdAt: "2025-01-01T00:00:00Z",
    reason: null,
    likedByViewer: false,
    savedByViewer: false,
    creator: null,
    media: [{ mediaType: "video", url: `https://cdn.example/${postId}.mp4`, thumbnailUrl: null, sortOrder: 0 }],
  }) as MomentCard;

let dispose = () => {};
afterEach(() => {
  dispose();
  document.body.replaceChildren();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

it("plays the video of the slide the observer reports, past a card of a kind it does not draw", async () => {
  let report!: IntersectionObserverCallback;
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(callback: IntersectionObserverCallback) {
        report = callback;
      }
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
  const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue();
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
  const page: FeedPage = {
    requestId: "r1",
    pageInfo: { hasNextPage: false, endCursor: null },
    edges: [
      { cursor: "c0", node: { __typename: "SomethingNewGql" } as unknown as FeedCard },
      { cursor: "c1", node: videoMoment("p1") },
      { cursor: "c2", node: videoMoment("p2") },
    ],
  };
  const api = { page: async () => page } as unknown as FeedApi;
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(() => <FeedView api={api} />, host);
  await vi.waitFor(() => expect(host.querySelectorAll("[data-feed-slide]")).toHaveLength(2));
  const playing = () =>
    play.mock.contexts.map((video) => (video as HTMLElement).closest("[data-post-id]")?.getAttribute("data-post-id"));
  expect(playing()).toEqual(["p1"]);
  const second = host.querySelectorAll("[data-feed-slide]")[1]!;
  report(
    [{ isIntersecting: true, target: second } as unknown as IntersectionObserverEntry],
    {} as IntersectionObserver,
  );
  expect(playing()).toEqual(["p1", "p2"]);
});

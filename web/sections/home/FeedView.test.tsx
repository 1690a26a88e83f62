import { afterEach, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import type { FeedCard, FeedPage, MomentCard } from "../../sdk";
import { WorkspaceProvider } from "../../shell/workspace/WorkspaceProvider";
import type { FeedApi } from "./feedStore";

vi.mock("../../shell/auth", () => ({ useAuth: () => ({}) }));
const { FeedView } = await import("./FeedView");

const moment = (postId: string, mediaType: "video" | "image"): MomentCard =>
  ({
    __typename: "MomentCardGql",
    postId,
    creatorId: "u1",
    contentType: mediaType,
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
    creator: { id: "u1", username: "nyx", displayName: "Nyx", avatarUrl: "https://cdn.example/nyx.png" },
    media: [
      {
        mediaType,
        url: `https://cdn.example/${postId}.${mediaType === "video" ? "mp4" : "png"}`,
        thumbnailUrl: mediaType === "video" ? `https://cdn.example/${postId}-thumb.png` : null,
        sortOrder: 0,
      },
    ],
  }) as MomentCard;
const videoMoment = (postId: string) => moment(postId, "video");

/** Stands in for the list's observer; the returned function reports a slide as the one in view. */
function observedSlides(host: HTMLElement) {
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
  return (index: number) =>
    report(
      [
        {
          isIntersecting: true,
          target: host.querySelectorAll("[data-feed-slide]")[index]!,
        } as unknown as IntersectionObserverEntry,
      ],
      {} as IntersectionObserver,
    );
}

const onePage = (nodes: FeedCard[]): FeedApi =>
  ({
    page: async (): Promise<FeedPage> => ({
      requestId: "r1",
      pageInfo: { hasNextPage: false, endCursor: null },
      edges: nodes.map((node, i) => ({ cursor: `c${i}`, node })),
    }),
  }) as unknown as FeedApi;

/** The feed as a panel shows it, inside the window's workspace. */
const showFeed = (api: FeedApi, host: HTMLElement) =>
  render(
    () => (
      <WorkspaceProvider>
        <FeedView api={api} />
      </WorkspaceProvider>
    ),
    host,
  );

let dispose = () => {};
afterEach(() => {
  dispose();
  document.body.replaceChildren();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

it("plays the video of the slide the observer reports, past a card of a kind it does not draw", async () => {
  const host = document.body.appendChild(document.createElement("div"));
  const show = observedSlides(host);
  const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue();
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
  vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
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
  dispose = showFeed(api, host);
  await vi.waitFor(() => expect(host.querySelectorAll("[data-feed-slide]")).toHaveLength(2));
  const playing = () =>
    play.mock.contexts.map((video) => (video as HTMLElement).closest("[data-post-id]")?.getAttribute("data-post-id"));
  expect(playing()).toEqual(["p1"]);
  show(1);
  expect(playing()).toEqual(["p1", "p2"]);
});

it("lets go of the pictures and videos of slides far from the view and takes them up again on return", async () => {
  const host = document.body.appendChild(document.createElement("div"));
  const show = observedSlides(host);
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue();
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
  const load = vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
  const nodes = [videoMoment("p0"), ...Array.from({ length: 7 }, (_, i) => moment(`p${i + 1}`, "image"))];
  dispose = showFeed(onePage(nodes), host);
  await vi.waitFor(() => expect(host.querySelectorAll("[data-feed-slide]")).toHaveLength(8));
  const slide = (postId: string) => host.querySelector(`[data-post-id="${postId}"]`)!;
  /** The addresses a slide holds: its media, poster and avatar. */
  const held = (postId: string) =>
    [...slide(postId).querySelectorAll("img, video")].flatMap((m) =>
      ["src", "poster"].map((name) => m.getAttribute(name)).filter(Boolean),
    );
  const video = slide("p0").querySelector("video")!;
  expect(held("p0")).toEqual([
    "https://cdn.example/p0.mp4",
    "https://cdn.example/p0-thumb.png",
    "https://cdn.example/nyx.png",
  ]);
  // The slides up to two away hold theirs; past that nothing.
  expect(held("p2")).toHaveLength(2);
  expect(held("p3")).toEqual([]);

  show(5);
  expect(held("p0")).toEqual([]);
  expect(held("p2")).toEqual([]);
  expect(held("p3")).toEqual(["https://cdn.example/p3.png", "https://cdn.example/nyx.png"]);
  expect(held("p7")).toHaveLength(2);
  // The video's player is ended, not only its element dropped; its mute button stays.
  expect(video.isConnected).toBe(false);
  expect(video.hasAttribute("src")).toBe(false);
  expect(load.mock.contexts).toContain(video);
  expect(slide("p0").querySelector('button[aria-pressed="true"]')).not.toBeNull();
  // A picture let go keeps its element, and so its box, without an alternative text to draw.
  const picture = slide("p1").querySelector("img")!;
  expect(picture.getAttribute("alt")).toBe("");

  show(2);
  expect(held("p0")).toHaveLength(3);
  expect(slide("p1").querySelector("img")).toBe(picture);
  expect(picture.getAttribute("src")).toBe("https://cdn.example/p1.png");
  expect(held("p5")).toEqual([]);
});

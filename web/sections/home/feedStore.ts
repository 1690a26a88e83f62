// The state of one feed view: the chosen surface and its cards, paging, the active slide, the
// comments panel's post and the people followed from suggestion cards. Every service call goes
// through `FeedApi`, so the logic runs in tests without a service or a DOM.
import { batch, createSignal } from "solid-js";
import { openUrl } from "../../platform";
import * as sdk from "../../sdk";
import type {
  AdCard,
  Comment,
  FeedCard,
  FeedPage,
  FeedSurfaceGql,
  FlareCard,
  MomentCard,
  PymkCard,
  VoramClient,
} from "../../sdk";
import { markOnce } from "../../shell/startupMarks";
import { overLimit } from "../../ui/lengthLimit";
import { createCursorPager } from "../../ui/load";
import {
  isCount,
  isFlag,
  isObject,
  isPublicUser,
  isText,
  optional,
  shape,
  validItems,
  validOrFailed,
  type Check,
} from "../../sdk/validate";

export const PAGE_SIZE = 5;
export const COMMENTS_LIMIT = 30;
export const SHARE_TYPE = 1;
/**
 * Slides this far from the active one, or nearer, hold their pictures and videos; those further
 * away let them go. Two ahead loads a slide's media while the one before it is on screen.
 */
export const NEAR_SLIDES = 2;
const DEFAULT_WEB_ORIGIN = "https://voram.gg";

/** The public link of a Moment: the web origin of the build, "/m/" and the post id. */
export const momentLink = (postId: string, origin: string = import.meta.env.VITE_WEB_ORIGIN || DEFAULT_WEB_ORIGIN) =>
  `${origin.replace(/\/+$/, "")}/m/${postId}`;

/** The service calls of the feed, replaceable in tests. */
export interface FeedApi {
  page(surface: FeedSurfaceGql, after: string | null): Promise<FeedPage>;
  setLiked(postId: string, liked: boolean, requestId: string): Promise<boolean>;
  setSaved(postId: string, saved: boolean, requestId: string): Promise<boolean>;
  share(postId: string): Promise<void>;
  comments(postId: string): Promise<Comment[]>;
  createComment(postId: string, content: string): Promise<void>;
  follow(userId: string): Promise<void>;
  /** Puts the text on the clipboard once it is known; nothing when `text` fails. */
  copyText(text: Promise<string>): Promise<void>;
  /** Hands an advertisement's address to the desktop's browser. */
  openLink(url: string): Promise<void>;
}

export function feedApi(client: VoramClient): FeedApi {
  const gql = client.graphql;
  return {
    page: async (surface, after) => {
      markOnce("feed-request");
      const page = await sdk.unifiedFeed(gql, surface, after ?? undefined, PAGE_SIZE);
      markOnce("feed-answer");
      return validPage(page);
    },
    // Only liking and saving report the page's request id. The service answers whether it did what
    // was asked, so an unlike answered true leaves the post unliked.
    setLiked: async (postId, liked, requestId) =>
      validOrFailed(await sdk.setPostLiked(gql, postId, liked, liked ? requestId : undefined), isFlag, "like answer")
        ? liked
        : !liked,
    setSaved: async (postId, saved, requestId) =>
      validOrFailed(await sdk.setPostSaved(gql, postId, saved, saved ? requestId : undefined), isFlag, "save answer")
        ? saved
        : !saved,
    share: async (postId) => void (await sdk.sharePost(gql, postId, SHARE_TYPE)),
    comments: async (postId) =>
      validItems(await sdk.postComments(gql, postId, COMMENTS_LIMIT, 0), isComment, "comment"),
    createComment: async (postId, content) => void (await sdk.createComment(gql, postId, content)),
    follow: async (userId) => void (await sdk.setFollowing(gql, userId, true)),
    // The write starts within the press, as WebKit lets only a user's gesture write the clipboard;
    // its content follows once the share has gone through.
    copyText: (text) =>
      navigator.clipboard.write([
        new ClipboardItem({ "text/plain": text.then((t) => new Blob([t], { type: "text/plain" })) }),
      ]),
    openLink: (url) => openUrl(url),
  };
}

// Only the fields the slides and the comments panel read.
const text = optional(isText);
const isPerson = optional(isPublicUser);
const isMedia = shape<MomentCard["media"][number]>({
  mediaType: isText,
  url: text,
  thumbnailUrl: text,
  sortOrder: Number.isFinite,
});
const cardChecks: Record<string, Check<FeedCard>> = {
  MomentCardGql: shape<MomentCard>({
    postId: isText,
    creatorId: isText,
    caption: text,
    reason: text,
    likeCount: isCount,
    commentCount: isCount,
    saveCount: isCount,
    shareCount: isCount,
    likedByViewer: isFlag,
    savedByViewer: isFlag,
    media: (media) => Array.isArray(media) && media.every(isMedia),
    creator: isPerson,
  }),
  FlareCardGql: shape<FlareCard>({
    flareId: isText,
    title: isText,
    description: text,
    reason: text,
    maxParticipants: isCount,
    currentParticipants: isCount,
  }),
  PymkCardGql: shape<PymkCard>({
    userId: isText,
    username: text,
    displayName: text,
    pymkAvatarUrl: text,
    reason: text,
    followerCount: isCount,
  }),
  AdCardGql: shape<AdCard>({
    adId: isText,
    headline: isText,
    mediaUrl: text,
    ctaText: text,
    ctaUrl: text,
    reason: text,
  }),
};
// A card of a kind this client does not draw passes: the view leaves it out.
const isCard = (node: unknown): node is FeedCard =>
  isObject(node) && isText(node.__typename) && (cardChecks[node.__typename]?.(node) ?? true);
const isEdge = shape<FeedPage["edges"][number]>({ cursor: isText, node: isCard });
const isPage = shape<FeedPage>({
  requestId: isText,
  edges: Array.isArray,
  pageInfo: shape({ hasNextPage: isFlag, endCursor: text }),
});
const isComment = shape<Comment>({ id: isText, content: text, likeCount: isCount, author: isPerson });

/** The page with its well-formed cards; a page that is not one fails like a failed load. */
function validPage(page: unknown): FeedPage {
  const valid = validOrFailed(page, isPage, "feed page");
  return { ...valid, edges: validItems(valid.edges, isEdge, "feed card") };
}

/** One card with the request id of the page it came with. */
export interface FeedItem {
  edge: { cursor: string; node: FeedCard };
  requestId: string;
}

export function createFeedStore(api: FeedApi) {
  const [surface, setSurface] = createSignal<FeedSurfaceGql>("HOME");
  const [activeIndex, setActiveIndex] = createSignal(0);
  const [commentsPost, setCommentsPost] = createSignal<string>();
  const [followed, setFollowed] = createSignal<ReadonlySet<string>>(new Set());
  const [followPending, setFollowPending] = createSignal(false);

  // The pager drops a page asked for on one tab once the other is chosen.
  const pages = createCursorPager<FeedItem>(
    async (after) => {
      const page = await api.page(surface(), after);
      return {
        items: page.edges.map((edge) => ({ edge, requestId: page.requestId })),
        endCursor: page.pageInfo.endCursor ?? null,
        hasNext: page.pageInfo.hasNextPage,
      };
    },
    { moreFailed: "feed page failed" },
  );

  const loadSurface = () =>
    batch(() => {
      setActiveIndex(0);
      setCommentsPost(undefined);
      void pages.reload();
    });

  const chooseSurface = (next: FeedSurfaceGql) => {
    if (next === surface()) return;
    setSurface(next);
    loadSurface();
  };

  /** A slide at `position` of `count` slides became visible. */
  const activate = (position: number, count: number) => {
    setActiveIndex(position);
    if (position >= count - 2) void pages.loadMore();
  };

  const follow = async (userId: string) => {
    if (followPending()) return;
    setFollowPending(true);
    try {
      await api.follow(userId);
      setFollowed((set) => new Set([...set, userId]));
    } catch (error) {
      console.error("follow failed", error);
    } finally {
      setFollowPending(false);
    }
  };

  const share = async (postId: string) => {
    const link = api.share(postId).then(() => momentLink(postId));
    try {
      await Promise.all([link, api.copyText(link)]);
    } catch (error) {
      console.error("share failed", error);
    }
  };

  loadSurface();

  return {
    surface,
    items: pages.items,
    load: pages.load,
    activeIndex,
    /** Whether the slide at `position` is near enough to the active one to hold its media. */
    near: (position: number) => position >= 0 && Math.abs(position - activeIndex()) <= NEAR_SLIDES,
    commentsPost,
    followed,
    followPending,
    chooseSurface,
    retry: loadSurface,
    nextPage: pages.loadMore,
    activate,
    openComments: (postId: string) => setCommentsPost(postId),
    closeComments: () => setCommentsPost(undefined),
    follow,
    share,
    openAd: (url: string) =>
      api.openLink(url).catch((error: unknown) => console.error("opening the advertisement failed", error)),
  };
}

export type FeedStore = ReturnType<typeof createFeedStore>;

type Mark = "liked" | "saved";

/**
 * A Moment slide's own liked and saved state. One request at a time per slide: presses while one
 * is under way are ignored, so a refusal puts back exactly what was shown before the press.
 */
export function createMomentMarks(options: {
  api: FeedApi;
  postId: string;
  requestId: string;
  liked: boolean;
  saved: boolean;
}) {
  const { api, postId, requestId } = options;
  const [liked, setLiked] = createSignal(options.liked);
  const [saved, setSaved] = createSignal(options.saved);
  const [pending, setPending] = createSignal(false);

  const toggle = async (mark: Mark) => {
    if (pending()) return;
    const [current, set, send] = mark === "liked" ? [liked, setLiked, api.setLiked] : [saved, setSaved, api.setSaved];
    const before = current();
    setPending(true);
    set(!before);
    try {
      set(await send(postId, !before, requestId));
    } catch (error) {
      console.error(mark === "liked" ? "like failed" : "save failed", error);
      set(before);
    } finally {
      setPending(false);
    }
  };

  return { liked, saved, pending, toggleLike: () => toggle("liked"), toggleSave: () => toggle("saved") };
}

/** The count to show: the card's count moved by one when the viewer's mark differs from the card's. */
export function shownCount(count: number, cameMarked: boolean, markedNow: boolean): number {
  if (markedNow && !cameMarked) return count + 1;
  if (!markedNow && cameMarked) return count - 1;
  return count;
}

/** 999, 1.2k, 10.0k (for 9,999), 12k, 1000k (for 999,999), 1.0m, 12m. */
export function formatCount(n: number): string {
  const scaled = (unit: number, suffix: string) => {
    const value = n / unit;
    // Halves go up; fixed-point keeps a trailing zero.
    return n < unit * 10 ? `${(Math.round(value * 10) / 10).toFixed(1)}${suffix}` : `${Math.round(value)}${suffix}`;
  };
  if (n >= 1_000_000) return scaled(1_000_000, "m");
  if (n >= 1_000) return scaled(1_000, "k");
  return String(n);
}

/** The longest comment the service takes. */
export const MAX_COMMENT_LENGTH = 500;

/** The comments panel of one post: its list, the entered text and posting. */
export function createCommentsStore(api: FeedApi, postId: () => string) {
  const [state, setState] = createSignal<
    { status: "loading" } | { status: "failed" } | { status: "loaded"; comments: Comment[] }
  >({ status: "loading" });
  const [text, setText] = createSignal("");
  const [sending, setSending] = createSignal(false);
  let generation = 0;

  const load = async () => {
    const mine = ++generation;
    const id = postId();
    setState({ status: "loading" });
    try {
      const comments = await api.comments(id);
      if (mine === generation) setState({ status: "loaded", comments });
    } catch {
      if (mine === generation) setState({ status: "failed" });
    }
  };

  const post = async () => {
    const content = text().trim();
    if (!content || sending() || overLimit(content, MAX_COMMENT_LENGTH)) return;
    setSending(true);
    try {
      await api.createComment(postId(), content);
      setText("");
      void load();
    } catch (error) {
      console.error("comment failed", error);
    } finally {
      setSending(false);
    }
  };

  return { state, text, setText, sending, load, post };
}

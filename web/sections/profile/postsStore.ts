// The posts of one profile tab, paged by cursor.
import { createEffect, createSignal, on, type Accessor } from "solid-js";
import * as sdk from "../../sdk";
import type { GraphQLClient, Post, ProfilePostsPage } from "../../sdk";

export const POSTS_PAGE = 20;

export type PostsApi = (userId: string, tab: string, after: string | null) => Promise<ProfilePostsPage>;
export const postsApi = (gql: GraphQLClient): PostsApi => (userId, tab, after) => sdk.fetchProfilePosts(gql, userId, tab, after, POSTS_PAGE);

/** The first media entry by sort order. */
const firstMedia = (post: Post) => [...post.media].sort((a, b) => a.sortOrder - b.sortOrder)[0];

export function tilePicture(post: Post): string | null {
  const media = firstMedia(post);
  return media ? (media.thumbnailUrl ?? media.processedUrl ?? media.originalUrl) : null;
}

/** "1:15" for 75.4 s; null without a duration. */
export function durationText(seconds: number | null | undefined): string | null {
  if (seconds == null || seconds <= 0) return null;
  const whole = Math.round(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** The tile's corner badge: the first entry's duration, else the number of entries when several. */
export function tileBadge(post: Post): string | null {
  return durationText(firstMedia(post)?.durationSeconds) ?? (post.media.length > 1 ? String(post.media.length) : null);
}

export function createPostsLoad(api: PostsApi, userId: Accessor<string>, tab: Accessor<string>) {
  const [state, setState] = createSignal<"loading" | "failed" | "ready">("loading");
  const [posts, setPosts] = createSignal<Post[]>([]);
  const [hasNext, setHasNext] = createSignal(false);
  const [loadingMore, setLoadingMore] = createSignal(false);
  let cursor: string | null = null;
  let seq = 0;

  async function reload() {
    const mine = ++seq;
    setState("loading");
    setPosts([]);
    setLoadingMore(false);
    try {
      const page = await api(userId(), tab(), null);
      if (mine !== seq) return;
      setPosts(page.posts);
      cursor = page.endCursor;
      setHasNext(page.hasNextPage);
      setState("ready");
    } catch {
      if (mine === seq) setState("failed");
    }
  }

  async function loadMore() {
    if (!cursor || loadingMore()) return;
    const mine = seq;
    setLoadingMore(true);
    try {
      const page = await api(userId(), tab(), cursor);
      if (mine !== seq) return;
      setPosts((p) => [...p, ...page.posts]);
      cursor = page.endCursor;
      setHasNext(page.hasNextPage);
    } catch (error) {
      console.error("loading the next page failed", error);
      if (mine === seq) setHasNext(false);
    } finally {
      // A page of a tab or user left behind must not release the current one's button.
      if (mine === seq) setLoadingMore(false);
    }
  }

  createEffect(on([userId, tab], () => void reload()));
  return { state, posts, hasNext, loadingMore, reload, loadMore };
}

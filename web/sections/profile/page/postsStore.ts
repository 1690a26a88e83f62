// The posts of one profile tab, paged by cursor.
import { createEffect, on, type Accessor } from "solid-js";
import * as sdk from "../../../sdk";
import type { GraphQLClient, Post, ProfilePostsPage } from "../../../sdk";
import { createCursorPager } from "../../../ui/load";
import { isCount, isText, optional, shape, validItems } from "../../../sdk/validate";

export const POSTS_PAGE = 20;

export type PostsApi = (userId: string, tab: string, after: string | null) => Promise<ProfilePostsPage>;
export const postsApi =
  (gql: GraphQLClient): PostsApi =>
  async (userId, tab, after) => {
    const page = await sdk.fetchProfilePosts(gql, userId, tab, after, POSTS_PAGE);
    return { ...page, posts: validItems(page.posts, isPost, "post") };
  };

// Only the fields a tile reads.
const text = optional(isText);
const isMedia = shape<Post["media"][number]>({
  sortOrder: Number.isFinite,
  thumbnailUrl: text,
  processedUrl: text,
  originalUrl: text,
  durationSeconds: optional(isCount),
});
const isPost = shape<Post>({ id: isText, media: (media) => Array.isArray(media) && media.every(isMedia) });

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
  const pages = createCursorPager<Post>(
    async (after) => {
      const page = await api(userId(), tab(), after);
      return { items: page.posts, endCursor: page.endCursor, hasNext: page.hasNextPage };
    },
    { moreFailed: "loading the next page failed", stopAfterFailure: true },
  );
  createEffect(on([userId, tab], () => void pages.reload()));
  return pages;
}

// The Moments, Saved and Likes tabs: square post tiles in three columns, paged with "Load more".
import { For, Show } from "solid-js";
import { css } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import { button } from "../../../ui/button";
import { LoadView } from "../../../ui/LoadView";
import { createPostsLoad, tileBadge, tilePicture, type PostsApi } from "./postsStore";
import type { ProfileTab } from "./profileStore";

const styles = {
  column: css({
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    gap: "18px",
    padding: "20px 32px 32px",
  }),
  note: css({
    color: "onSurfaceMuted",
    fontSize: "0.88rem",
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    gap: "10px",
  }),
  more: css(button.raw({ tone: "plain" }), { padding: "8px 16px", background: "surfaceSunken" }),
  grid: css({ width: "100%", maxWidth: "690px", display: "grid", gridTemplateColumns: "repeat(3, 1fr)", gap: "3px" }),
  tile: css({
    position: "relative",
    aspectRatio: "1",
    background: "surface",
    overflow: "hidden",
    display: "grid",
    placeItems: "center",
    "&:hover > [data-overlay]": { opacity: 1 },
  }),
  picture: css({ position: "absolute", inset: 0, width: "100%", height: "100%", objectFit: "cover" }),
  caption: css({ margin: "14px", fontSize: "0.85rem", color: "onSurface", lineClamp: 3 }),
  badge: css({
    position: "absolute",
    top: "10px",
    right: "10px",
    padding: "2px 6px",
    borderRadius: "6px",
    fontSize: "0.68rem",
    fontWeight: 700,
    color: "white",
    background: "oklch(0.12 0.01 285 / 0.75)",
  }),
  overlay: css({
    position: "absolute",
    inset: 0,
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    gap: "14px",
    fontWeight: 700,
    color: "white",
    background: "oklch(0.12 0.01 285 / 0.55)",
    opacity: 0,
    transition: "opacity 140ms",
  }),
};

const EMPTY: Record<Exclude<ProfileTab, "profile">, () => string> = {
  moments: () => m.profile.momentsEmpty(),
  saved: () => m.profile.savedEmpty(),
  likes: () => m.profile.likesEmpty(),
};

export function PostsGrid(props: { userId: string; tab: Exclude<ProfileTab, "profile">; api: PostsApi }) {
  const posts = createPostsLoad(
    props.api,
    () => props.userId,
    () => props.tab,
  );
  return (
    <div class={styles.column}>
      <LoadView
        load={posts.load()}
        class={styles.note}
        loading={m.profile.loading()}
        failed={m.profile.loadFailed()}
        retry={() => void posts.reload()}
        empty={EMPTY[props.tab]()}
        isEmpty={(items) => items.length === 0}
      >
        {(items) => (
          <>
            <div class={styles.grid} data-posts-grid>
              <For each={items()}>
                {(post) => (
                  <div class={styles.tile}>
                    <Show when={tilePicture(post)} fallback={<p class={styles.caption}>{post.caption ?? ""}</p>}>
                      {(src) => <img class={styles.picture} src={src()} alt="" loading="lazy" />}
                    </Show>
                    <Show when={tileBadge(post)}>{(badge) => <span class={styles.badge}>{badge()}</span>}</Show>
                    <div class={styles.overlay} data-overlay>
                      <span>{`♥ ${post.likeCount}`}</span>
                      <span>{`💬 ${post.commentCount}`}</span>
                    </div>
                  </div>
                )}
              </For>
            </div>
            <Show when={posts.hasNext()}>
              <button
                type="button"
                class={styles.more}
                disabled={posts.loadingMore()}
                onClick={() => void posts.loadMore()}
              >
                {posts.loadingMore() ? m.profile.loading() : m.profile.loadMore()}
              </button>
            </Show>
          </>
        )}
      </LoadView>
    </div>
  );
}

// The comments of one Moment beside the feed: the list, and a field to add one.
import { createEffect, For, Match, on, Show, Switch } from "solid-js";
import { css, cx } from "../../../styled-system/css";
import { m } from "../../i18n";
import { button } from "../../ui/button";
import type { Comment } from "../../sdk";
import { LengthNote, overLimit } from "../../ui/lengthLimit";
import { serviceText } from "../../ui/serviceText";
import { createCommentsStore, MAX_COMMENT_LENGTH, type FeedApi } from "./feedStore";

// The panel's own pop-out and close buttons float over its top right corner: the header keeps
// clear of them.
const sizes = { width: 360, close: 28, avatar: 32, rowGap: 14, panelControlsClearance: 72 };

const styles = {
  panel: css({
    display: "flex",
    flexDirection: "column",
    flexShrink: 0,
    minHeight: 0,
    height: "100%",
    background: "surface",
    borderLeft: "1px solid token(colors.border)",
  }),
  header: css({
    display: "flex",
    alignItems: "center",
    justifyContent: "space-between",
    padding: "14px 16px",
    fontWeight: 700,
  }),
  close: css({
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    borderRadius: "50%",
    border: "none",
    background: "surfaceElevated",
    color: "onSurface",
    cursor: "pointer",
  }),
  body: css({
    flex: 1,
    minHeight: 0,
    overflowY: "auto",
    padding: "4px 16px 16px",
    display: "flex",
    flexDirection: "column",
  }),
  note: css({ color: "onSurfaceMuted", fontSize: "0.88rem", textAlign: "center", padding: "24px 0" }),
  row: css({ display: "flex", gap: "10px" }),
  avatar: css({
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    flexShrink: 0,
    borderRadius: "50%",
    overflow: "hidden",
    background: "surfaceElevated",
    fontWeight: 700,
    fontSize: "0.85rem",
  }),
  picture: css({ width: "100%", height: "100%", objectFit: "cover" }),
  text: css({ display: "flex", flexDirection: "column", gap: "2px", minWidth: 0, fontSize: "0.88rem" }),
  author: css({ fontWeight: 600 }),
  limit: css({
    padding: "8px 16px 0",
    fontSize: "0.78rem",
    color: "danger",
    margin: 0,
    borderTop: "1px solid token(colors.border)",
  }),
  likes: css({ fontSize: "0.75rem", color: "onSurfaceMuted" }),
  footer: css({ display: "flex", gap: "8px", padding: "12px 16px", borderTop: "1px solid token(colors.border)" }),
  field: css({
    flex: 1,
    minWidth: 0,
    padding: "8px 10px",
    borderRadius: "10px",
    border: "1px solid token(colors.border)",
    background: "surfaceElevated",
    color: "onSurface",
  }),
  send: button(),
};

export function CommentRow(props: { comment: Comment }) {
  const author = () => props.comment.author;
  return (
    <div class={styles.row} data-comment-id={props.comment.id}>
      <span class={styles.avatar} style={{ width: `${sizes.avatar}px`, height: `${sizes.avatar}px` }}>
        <Show when={author()?.avatarUrl} fallback={[...(author()?.displayName ?? "")][0]?.toUpperCase() ?? "?"}>
          {(src) => <img class={styles.picture} src={src()} alt="" />}
        </Show>
      </span>
      <div class={styles.text}>
        <span class={cx(styles.author, serviceText.line)}>@{author()?.username || "…"}</span>
        <Show when={props.comment.content}>{(content) => <span class={serviceText.wrap}>{content()}</span>}</Show>
        <span class={styles.likes}>{m.home.likeCount({ count: props.comment.likeCount })}</span>
      </div>
    </div>
  );
}

export function CommentsPanel(props: { postId: string; api: FeedApi; onClose: () => void }) {
  const store = createCommentsStore(props.api, () => props.postId);
  createEffect(
    on(
      () => props.postId,
      () => void store.load(),
    ),
  );
  const state = store.state;
  const tooLong = () => overLimit(store.text(), MAX_COMMENT_LENGTH);
  const limitId = `comment-limit-${props.postId}`;

  return (
    <aside class={styles.panel} style={{ width: `${sizes.width}px` }} data-comments-post={props.postId}>
      <div class={styles.header} style={{ "padding-right": `${sizes.panelControlsClearance}px` }}>
        <span>{m.home.comments()}</span>
        <button
          type="button"
          class={styles.close}
          style={{ width: `${sizes.close}px`, height: `${sizes.close}px` }}
          aria-label={m.home.closeComments()}
          onClick={() => props.onClose()}
        >
          ✕
        </button>
      </div>
      <div class={styles.body}>
        <Switch>
          <Match when={state().status === "loading"}>
            <p class={styles.note}>{m.progress.loading()}</p>
          </Match>
          <Match when={state().status === "failed"}>
            <p class={styles.note}>{m.home.commentsFailed()}</p>
          </Match>
          <Match
            when={(() => {
              const s = state();
              return s.status === "loaded" ? s.comments : undefined;
            })()}
          >
            {(comments) => (
              <Show when={comments().length > 0} fallback={<p class={styles.note}>{m.home.commentsEmpty()}</p>}>
                <div style={{ display: "flex", "flex-direction": "column", gap: `${sizes.rowGap}px` }}>
                  <For each={comments()}>{(comment) => <CommentRow comment={comment} />}</For>
                </div>
              </Show>
            )}
          </Match>
        </Switch>
      </div>
      <LengthNote class={styles.limit} id={limitId} text={store.text()} max={MAX_COMMENT_LENGTH} />
      <div class={styles.footer}>
        <input
          class={styles.field}
          type="text"
          aria-describedby={tooLong() ? limitId : undefined}
          placeholder={m.home.commentPlaceholder()}
          value={store.text()}
          onInput={(event) => store.setText(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.shiftKey) {
              event.preventDefault();
              void store.post();
            }
          }}
        />
        <button
          type="button"
          class={styles.send}
          disabled={store.sending() || !store.text().trim() || tooLong()}
          onClick={() => void store.post()}
        >
          {m.home.send()}
        </button>
      </div>
    </aside>
  );
}

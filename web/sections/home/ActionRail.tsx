// The column beside a Moment: its author, like, comments, share and save, each with its count.
import { Show } from "solid-js";
import { css, cva } from "../../../styled-system/css";
import { FeedPicture } from "./FeedPicture";
import { formatCount } from "./feedStore";

const sizes = { gap: 18, author: 44, authorBorder: 2 };

const styles = {
  rail: css({ display: "flex", flexDirection: "column", alignItems: "center", flexShrink: 0 }),
  author: css({
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    padding: 0,
    borderRadius: "50%",
    borderStyle: "solid",
    borderColor: "onSurface",
    overflow: "hidden",
    background: "surfaceElevated",
    color: "onSurface",
    fontWeight: 700,
    cursor: "pointer",
  }),
  picture: css({ width: "100%", height: "100%", objectFit: "cover" }),
  count: css({ fontSize: "0.75rem", fontWeight: 600 }),
};

const action = cva({
  base: {
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    gap: "2px",
    padding: 0,
    border: "none",
    background: "transparent",
    color: "onSurface",
    fontSize: "1.5rem",
    lineHeight: 1,
    cursor: "pointer",
  },
  variants: { on: { true: { color: "accent" }, false: {} } },
});

export interface ActionRailProps {
  avatarUrl: string | null | undefined;
  /** Near the view: the avatar's picture is held. */
  near: boolean;
  authorInitial: string;
  liked: boolean;
  saved: boolean;
  likeCount: number;
  commentCount: number;
  shareCount: number;
  saveCount: number;
  onOpenAuthor: () => void;
  onToggleLike: () => void;
  onOpenComments: () => void;
  onShare: () => void;
  onToggleSave: () => void;
  labels: { author: string; like: string; comments: string; share: string; save: string };
}

// The count is shown in the button, so it is read with the button's name.
const named = (label: string, count: number) => `${label} ${formatCount(count)}`;

export function ActionRail(props: ActionRailProps) {
  return (
    <div class={styles.rail} style={{ gap: `${sizes.gap}px` }}>
      <button
        type="button"
        class={styles.author}
        aria-label={props.labels.author}
        onClick={() => props.onOpenAuthor()}
        style={{ width: `${sizes.author}px`, height: `${sizes.author}px`, "border-width": `${sizes.authorBorder}px` }}
      >
        <Show when={props.avatarUrl} fallback={props.authorInitial}>
          {(src) => <FeedPicture class={styles.picture} src={src()} near={props.near} alt="" />}
        </Show>
      </button>
      <button
        type="button"
        class={action({ on: props.liked })}
        aria-label={named(props.labels.like, props.likeCount)}
        aria-pressed={props.liked}
        data-action="like"
        onClick={() => props.onToggleLike()}
      >
        <span aria-hidden="true">{props.liked ? "♥" : "♡"}</span>
        <span class={styles.count}>{formatCount(props.likeCount)}</span>
      </button>
      <button
        type="button"
        class={action({ on: false })}
        aria-label={named(props.labels.comments, props.commentCount)}
        data-action="comments"
        onClick={() => props.onOpenComments()}
      >
        <span aria-hidden="true">💬</span>
        <span class={styles.count}>{formatCount(props.commentCount)}</span>
      </button>
      <button
        type="button"
        class={action({ on: false })}
        aria-label={named(props.labels.share, props.shareCount)}
        data-action="share"
        onClick={() => props.onShare()}
      >
        <span aria-hidden="true">↪</span>
        <span class={styles.count}>{formatCount(props.shareCount)}</span>
      </button>
      <button
        type="button"
        class={action({ on: props.saved })}
        aria-label={named(props.labels.save, props.saveCount)}
        aria-pressed={props.saved}
        data-action="save"
        onClick={() => props.onToggleSave()}
      >
        <span aria-hidden="true">{props.saved ? "★" : "☆"}</span>
        <span class={styles.count}>{formatCount(props.saveCount)}</span>
      </button>
    </div>
  );
}

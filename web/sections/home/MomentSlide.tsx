// A Moment: its picture or inline video in a frame with the reason, author and caption over it,
// and the action rail beside it. The video plays only while the slide is the active one; the
// picture or video is let go while the slide is far from the view, the frame keeping its box.
import { createEffect, createSignal, onCleanup, Show } from "solid-js";
import { css } from "../../../styled-system/css";
import { m } from "../../i18n";
import type { MomentCard } from "../../sdk";
import { ActionRail } from "./ActionRail";
import { FeedPicture } from "./FeedPicture";
import { createMomentMarks, shownCount, type FeedApi } from "./feedStore";

const sizes = {
  gap: 18,
  frameHeightPercent: 94,
  widthVw: 64,
  portraitMax: 560,
  landscapeMax: 900,
  corner: 12,
  muteButton: 34,
};

const styles = {
  row: css({
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    height: "100%",
    width: "100%",
    paddingInline: "16px",
  }),
  // The frame gives way before the rail when the comments panel narrows the column.
  frame: css({ position: "relative", overflow: "hidden", background: "black", flexShrink: 1, minWidth: 0 }),
  media: css({ position: "absolute", inset: 0, width: "100%", height: "100%", objectFit: "cover" }),
  reason: css({
    position: "absolute",
    top: "12px",
    left: "12px",
    padding: "3px 9px",
    borderRadius: "999px",
    fontSize: "0.72rem",
    fontWeight: 600,
    color: "white",
    background: "rgba(0, 0, 0, 0.5)",
  }),
  mute: css({
    position: "absolute",
    top: "10px",
    right: "10px",
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    borderRadius: "50%",
    border: "none",
    background: "rgba(0, 0, 0, 0.5)",
    cursor: "pointer",
  }),
  overlay: css({
    position: "absolute",
    left: 0,
    right: 0,
    bottom: 0,
    padding: "48px 16px 16px",
    display: "flex",
    flexDirection: "column",
    gap: "4px",
    color: "white",
    pointerEvents: "none",
    background: "linear-gradient(to top, rgba(0, 0, 0, 0.72), transparent)",
  }),
  username: css({ fontWeight: 700 }),
  caption: css({ fontSize: "0.9rem", lineClamp: 3 }),
};

/** The media item shown: the lowest sort order, the first of equals. */
export function leadMedia(card: MomentCard) {
  return card.media.reduce<MomentCard["media"][number] | undefined>(
    (lead, item) => (!lead || item.sortOrder < lead.sortOrder ? item : lead),
    undefined,
  );
}

export interface MomentSlideProps {
  card: MomentCard;
  requestId: string;
  active: boolean;
  /** Near the view: its picture or video is held. */
  near: boolean;
  api: FeedApi;
  onOpenAuthor: (userId: string) => void;
  onOpenComments: (postId: string) => void;
  onShare: (postId: string) => void;
}

export function MomentSlide(props: MomentSlideProps) {
  const card = props.card;
  const marks = createMomentMarks({
    api: props.api,
    postId: card.postId,
    requestId: props.requestId,
    liked: card.likedByViewer,
    saved: card.savedByViewer,
  });
  const [muted, setMuted] = createSignal(true);
  const media = leadMedia(card);
  const landscape = card.isLandscape;
  const [video, setVideo] = createSignal<HTMLVideoElement>();

  createEffect(() => {
    const element = video();
    if (!element) return;
    if (props.active) {
      // A refused play (no media, a policy) leaves the slide as it is.
      element.play().catch(() => {});
    } else {
      element.pause();
      element.currentTime = 0;
    }
  });
  // A video let go ends its player too: without an address and loaded again, it holds no frames.
  const release = (element: HTMLVideoElement) => {
    element.pause();
    element.removeAttribute("src");
    element.removeAttribute("poster");
    element.load();
  };

  const frameStyle = {
    height: landscape ? "auto" : `${sizes.frameHeightPercent}%`,
    width: landscape ? `min(${sizes.widthVw}vw, ${sizes.landscapeMax}px)` : "auto",
    "max-width": `min(${sizes.widthVw}vw, ${landscape ? sizes.landscapeMax : sizes.portraitMax}px)`,
    "max-height": `${sizes.frameHeightPercent}%`,
    "aspect-ratio": landscape ? "16 / 9" : "9 / 16",
    "border-radius": `${sizes.corner}px`,
  };

  return (
    <div class={styles.row} style={{ gap: `${sizes.gap}px` }} data-post-id={card.postId}>
      <div class={styles.frame} style={frameStyle}>
        <Show when={media}>
          {(item) => (
            <Show
              when={item().mediaType === "video"}
              fallback={
                <FeedPicture
                  class={styles.media}
                  src={item().url ?? ""}
                  near={props.near}
                  inView={props.active}
                  alt={card.caption ?? ""}
                />
              }
            >
              <Show when={props.near}>
                <video
                  ref={(element) => {
                    setVideo(element);
                    onCleanup(() => {
                      setVideo(undefined);
                      release(element);
                    });
                  }}
                  class={styles.media}
                  src={item().url ?? ""}
                  poster={item().thumbnailUrl ?? undefined}
                  loop
                  playsinline
                  preload="metadata"
                  muted={muted()}
                />
              </Show>
              <button
                type="button"
                class={styles.mute}
                style={{ width: `${sizes.muteButton}px`, height: `${sizes.muteButton}px` }}
                aria-label={muted() ? m.home.unmute() : m.home.mute()}
                aria-pressed={muted()}
                onClick={() => setMuted((on) => !on)}
              >
                {muted() ? "🔇" : "🔊"}
              </button>
            </Show>
          )}
        </Show>
        <Show when={card.reason}>{(reason) => <span class={styles.reason}>{reason()}</span>}</Show>
        <div class={styles.overlay}>
          <Show when={card.creator?.username}>{(name) => <span class={styles.username}>@{name()}</span>}</Show>
          <Show when={card.caption}>{(caption) => <span class={styles.caption}>{caption()}</span>}</Show>
        </div>
      </div>
      <ActionRail
        avatarUrl={card.creator?.avatarUrl}
        near={props.near}
        authorInitial={[...(card.creator?.displayName ?? "")][0]?.toUpperCase() ?? "?"}
        liked={marks.liked()}
        saved={marks.saved()}
        likeCount={shownCount(card.likeCount, card.likedByViewer, marks.liked())}
        commentCount={card.commentCount}
        shareCount={card.shareCount}
        saveCount={shownCount(card.saveCount, card.savedByViewer, marks.saved())}
        onOpenAuthor={() => props.onOpenAuthor(card.creator?.id ?? card.creatorId)}
        onToggleLike={() => void marks.toggleLike()}
        onOpenComments={() => props.onOpenComments(card.postId)}
        onShare={() => props.onShare(card.postId)}
        onToggleSave={() => void marks.toggleSave()}
        labels={{
          author: m.home.openProfile(),
          like: m.home.like(),
          comments: m.home.comments(),
          share: m.home.share(),
          save: m.home.save(),
        }}
      />
    </div>
  );
}

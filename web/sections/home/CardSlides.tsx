// The feed's other cards: a flare, a suggestion of someone to follow, and an advertisement.
import { createSignal, Show, type JSX } from "solid-js";
import { css } from "../../../styled-system/css";
import { m } from "../../i18n";
import { button } from "../../ui/button";
import type { AdCard, FlareCard, PymkCard } from "../../sdk";
import { serviceText } from "../../ui/serviceText";
import { FeedPicture } from "./FeedPicture";

const sizes = { widthVw: 64, maxWidth: 460, avatar: 52, adCorner: 10, adMaxHeight: 280 };

const styles = {
  center: css({ display: "flex", alignItems: "center", justifyContent: "center", height: "100%", width: "100%" }),
  card: css({
    display: "flex",
    flexDirection: "column",
    gap: "10px",
    padding: "22px",
    borderRadius: "14px",
    background: "surfaceElevated",
    color: "onSurface",
    border: "1px solid token(colors.border)",
  }),
  label: css({
    fontSize: "0.7rem",
    fontWeight: 700,
    textTransform: "uppercase",
    letterSpacing: "0.08em",
    color: "onSurfaceMuted",
  }),
  title: css({ fontFamily: "display", fontSize: "1.3rem", fontWeight: 700 }),
  body: css({ fontSize: "0.9rem", color: "onSurfaceMuted" }),
  line: css({ display: "flex", gap: "12px", fontSize: "0.85rem" }),
  person: css({ display: "flex", alignItems: "center", gap: "12px" }),
  avatar: css({
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    flexShrink: 0,
    borderRadius: "50%",
    overflow: "hidden",
    background: "surface",
    fontWeight: 700,
    fontSize: "1.3rem",
  }),
  picture: css({ width: "100%", height: "100%", objectFit: "cover" }),
  names: css({ display: "flex", flexDirection: "column", minWidth: 0 }),
  buttons: css({ display: "flex", gap: "8px" }),
  button: button(),
  quiet: css({
    padding: "8px 14px",
    borderRadius: "10px",
    border: "1px solid token(colors.border)",
    fontWeight: 600,
    background: "transparent",
    color: "onSurface",
    cursor: "pointer",
  }),
  adPicture: css({ width: "100%", objectFit: "cover", background: "surface" }),
};

function Card(props: { label: string; children: JSX.Element }) {
  return (
    <div class={styles.center}>
      <div class={styles.card} style={{ width: `min(${sizes.widthVw}vw, ${sizes.maxWidth}px)` }}>
        <span class={`${styles.label} ${serviceText.line}`}>{props.label}</span>
        {props.children}
      </div>
    </div>
  );
}

export function FlareCardSlide(props: { card: FlareCard; onOpen: () => void }) {
  return (
    <Card label={props.card.reason ?? ""}>
      <span class={`${styles.title} ${serviceText.twoLines}`}>{props.card.title}</span>
      <Show when={props.card.description}>
        {(text) => <span class={`${styles.body} ${serviceText.threeLines}`}>{text()}</span>}
      </Show>
      <div class={styles.line}>
        <span>{m.home.flareSlots({ current: props.card.currentParticipants, max: props.card.maxParticipants })}</span>
        <Show when={props.card.requiresMic}>
          <span>{m.home.micRequired()}</span>
        </Show>
      </div>
      <div class={styles.buttons}>
        <button type="button" class={styles.button} onClick={() => props.onOpen()}>
          {m.home.checkOutFlare()}
        </button>
      </div>
    </Card>
  );
}

export function PymkCardSlide(props: {
  card: PymkCard;
  /** Near the view: the avatar's picture is held. */
  near: boolean;
  following: boolean;
  followPending: boolean;
  onOpenProfile: (userId: string) => void;
  onFollow: (userId: string) => void;
}) {
  return (
    <Card label={props.card.reason ?? ""}>
      <div class={styles.person}>
        <span class={styles.avatar} style={{ width: `${sizes.avatar}px`, height: `${sizes.avatar}px` }}>
          <Show when={props.card.pymkAvatarUrl} fallback={[...(props.card.displayName ?? "")][0]?.toUpperCase() ?? ""}>
            {(src) => <FeedPicture class={styles.picture} src={src()} near={props.near} alt="" />}
          </Show>
        </span>
        <div class={styles.names}>
          <span class={`${styles.title} ${serviceText.line}`}>{props.card.displayName}</span>
          <span class={`${styles.body} ${serviceText.line}`}>@{props.card.username}</span>
        </div>
      </div>
      <span class={styles.body}>{m.home.followerCount({ count: props.card.followerCount })}</span>
      <div class={styles.buttons}>
        <button
          type="button"
          class={styles.button}
          disabled={props.followPending || props.following}
          onClick={() => props.onFollow(props.card.userId)}
        >
          {props.following ? m.home.followingButton() : m.home.follow()}
        </button>
        <button type="button" class={styles.quiet} onClick={() => props.onOpenProfile(props.card.userId)}>
          {m.home.viewProfile()}
        </button>
      </div>
    </Card>
  );
}

export function AdCardSlide(props: { card: AdCard; near: boolean; onOpen: (url: string) => void }) {
  // Once the picture fails it stays hidden for the rest of the slide's life.
  const [pictureFailed, setPictureFailed] = createSignal(false);
  return (
    <Card label={m.home.sponsored()}>
      <Show when={!pictureFailed() && props.card.mediaUrl}>
        {(src) => (
          <FeedPicture
            class={styles.adPicture}
            src={src()}
            near={props.near}
            alt=""
            style={{ "border-radius": `${sizes.adCorner}px`, "max-height": `${sizes.adMaxHeight}px` }}
            onError={() => setPictureFailed(true)}
          />
        )}
      </Show>
      <Show when={props.card.headline}>
        {(text) => <span class={`${styles.title} ${serviceText.twoLines}`}>{text()}</span>}
      </Show>
      <Show when={props.card.ctaUrl}>
        {(url) => (
          <div class={styles.buttons}>
            <button type="button" class={`${styles.button} ${serviceText.line}`} onClick={() => props.onOpen(url())}>
              {props.card.ctaText || m.home.learnMore()}
            </button>
          </div>
        )}
      </Show>
    </Card>
  );
}

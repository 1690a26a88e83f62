// The frame every profile card shares: a titled section with an optional link at its foot, the
// note shown while a card has nothing to show, and the grids the cards lay their content in.
import { Show, type JSX } from "solid-js";
import { css } from "../../../../styled-system/css";
import { button } from "../../../ui/button";

const styles = {
  card: css({
    display: "flex",
    flexDirection: "column",
    gap: "14px",
    padding: "18px",
    borderRadius: "14px",
    background: "surface",
  }),
  title: css({ fontSize: "1rem", fontWeight: 600, color: "onSurface", margin: 0 }),
  foot: css({
    alignSelf: "flex-end",
    background: "none",
    border: "none",
    fontSize: "0.8rem",
    color: "onSurfaceMuted",
    cursor: "pointer",
    _hover: { color: "onSurface" },
  }),
  empty: css({
    fontSize: "0.85rem",
    color: "onSurfaceMuted",
    lineHeight: 1.45,
    display: "flex",
    flexDirection: "column",
    alignItems: "flex-start",
    gap: "10px",
  }),
};

export const cardStyles = {
  /** The small filled button a card offers for its next step. */
  action: css(button.raw(), { borderRadius: "9px", padding: "7px 12px", fontSize: "0.8rem" }),
  tiles: css({ display: "grid", gridTemplateColumns: "1fr 1fr", gap: "10px" }),
  covers: css({ display: "grid", gridTemplateColumns: "repeat(3, 1fr)", gap: "10px" }),
  chips: css({ display: "flex", flexWrap: "wrap", gap: "8px" }),
  chip: css({
    padding: "5px 10px",
    borderRadius: "999px",
    border: "none",
    fontSize: "0.78rem",
    fontWeight: 600,
    background: "surfaceSunken",
    color: "onSurfaceMuted",
    cursor: "pointer",
    display: "inline-flex",
    alignItems: "center",
    gap: "6px",
    "&[aria-pressed=true], &[data-on]": { background: "accentContainer", color: "accent", fontWeight: 700 },
  }),
};

export interface CardLink {
  label: string;
  onClick: () => void;
}

export function Card(props: { title: string; foot?: CardLink | undefined; children: JSX.Element }) {
  return (
    <section class={styles.card} aria-label={props.title}>
      <h3 class={styles.title}>{props.title}</h3>
      {props.children}
      <Show when={props.foot}>
        {(foot) => (
          <button type="button" class={styles.foot} onClick={() => foot().onClick()}>
            {foot().label}
          </button>
        )}
      </Show>
    </section>
  );
}

export function CardEmpty(props: { text: string; action?: CardLink | undefined }) {
  return (
    <div class={styles.empty}>
      {props.text}
      <Show when={props.action}>
        {(action) => (
          <button type="button" class={cardStyles.action} onClick={() => action().onClick()}>
            {action().label}
          </button>
        )}
      </Show>
    </div>
  );
}

// "Circles": up to four of the player's circles; more than that adds a link to the rest.
import { For, Show } from "solid-js";
import { css } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Card, CardEmpty } from "./Card";

const styles = {
  circles: css({ display: "grid", gridTemplateColumns: "1fr 1fr", gap: "14px" }),
  circle: css({
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    gap: "4px",
    textAlign: "center",
    fontSize: "0.75rem",
    color: "onSurfaceMuted",
  }),
  disc: css({
    width: "46px",
    height: "46px",
    borderRadius: "50%",
    display: "grid",
    placeItems: "center",
    background: "surfaceElevated",
    fontSize: "1.3rem",
  }),
  name: css({
    fontSize: "0.82rem",
    fontWeight: 700,
    color: "onSurface",
    whiteSpace: "nowrap",
    overflow: "hidden",
    textOverflow: "ellipsis",
    maxWidth: "100%",
  }),
};

export function CirclesCard(props: { profile: Profile; onSeeMore: () => void }) {
  return (
    <Card
      title={m.profile.circles()}
      foot={
        props.profile.circles.length > 4 ? { label: m.profile.seeMoreCircles(), onClick: props.onSeeMore } : undefined
      }
    >
      <Show when={props.profile.circles.length > 0} fallback={<CardEmpty text={m.profile.noCircles()} />}>
        <div class={styles.circles}>
          <For each={props.profile.circles.slice(0, 4)}>
            {(circle) => (
              <div class={styles.circle}>
                <span class={styles.disc}>{circle.emoji || "🎮"}</span>
                <span class={styles.name}>{circle.name}</span>
                <span>{m.profile.memberCount({ count: circle.memberCount })}</span>
              </div>
            )}
          </For>
        </div>
      </Show>
    </Card>
  );
}

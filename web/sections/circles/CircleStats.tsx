// The Stats tab: how active the circle's chat was, its totals, the last two weeks as bars, and
// leaving or deleting the circle.
import { For, Show } from "solid-js";
import { css } from "../../../styled-system/css";
import { m } from "../../i18n";
import { button } from "../../ui/button";
import type { Circle } from "../../sdk";
import { formatRelativeTime } from "../../ui/chat";
import { activityOf, averageDropMinutes, barHeights, type CirclesStore } from "./circlesStore";

const sizes = { chartHeight: 90, barGap: 5, minBarPx: 2, cardMin: 220 };

const styles = {
  root: css({ padding: "16px 20px", display: "flex", flexDirection: "column", gap: "16px" }),
  activity: css({ fontSize: "1.05rem", fontWeight: 700, color: "onSurface" }),
  activitySub: css({ fontSize: "0.8rem", color: "onSurfaceMuted" }),
  grid: css({ display: "grid", gap: "10px" }),
  card: css({
    padding: "12px 14px",
    borderRadius: "12px",
    background: "surface",
    border: "1px solid token(colors.border)",
  }),
  cardLabel: css({ fontSize: "0.72rem", color: "onSurfaceMuted" }),
  cardValue: css({ fontSize: "1.05rem", fontWeight: 700, color: "onSurface", marginTop: "2px" }),
  chart: css({ display: "flex", alignItems: "flex-end", marginTop: "10px" }),
  bar: css({ flex: 1, background: "accent", borderTopLeftRadius: "3px", borderTopRightRadius: "3px" }),
  actions: css({ display: "flex", gap: "8px" }),
};

function Card(props: { label: string; value: string | number }) {
  return (
    <div class={styles.card}>
      <div class={styles.cardLabel}>{props.label}</div>
      <div class={styles.cardValue}>{props.value}</div>
    </div>
  );
}

export function CircleStats(props: { store: CirclesStore; circle: Circle }) {
  const store = props.store;
  const stats = () => store.statsLoaded();
  const activity = () => {
    const loaded = stats();
    return loaded ? activityOf(loaded) : undefined;
  };
  const mostActive = () => {
    const id = stats()?.most_active_user_id;
    return id ? (store.userById().get(id)?.displayName ?? undefined) : undefined;
  };
  const activityLabel = { active: m.circles.active, sleeping: m.circles.sleeping, inactive: m.circles.inactive };

  return (
    <div class={styles.root}>
      <Show when={activity()}>
        {(a) => (
          <div>
            <div class={styles.activity}>
              {a().emoji} {activityLabel[a().label]()}
            </div>
            <div class={styles.activitySub}>{m.circles.weeklyMessages({ count: a().count })}</div>
          </div>
        )}
      </Show>
      <div
        class={styles.grid}
        style={{ "grid-template-columns": `repeat(auto-fill, minmax(${sizes.cardMin}px, 1fr))` }}
      >
        <Card label={m.circles.totalDrops()} value={props.circle.totalDrops} />
        <Card label={m.circles.totalPlaytime()} value={m.circles.minutes({ minutes: props.circle.totalDropMinutes })} />
        <Card
          label={m.circles.avgDropTime()}
          value={m.circles.minutes({ minutes: averageDropMinutes(props.circle) })}
        />
        <Card label={m.circles.totalMessages()} value={props.circle.totalMessages} />
        <Card label={m.circles.statsMembers()} value={props.circle.memberCount} />
        <Card label={m.circles.created()} value={formatRelativeTime(props.circle.createdAt)} />
        <Show when={mostActive()}>{(name) => <Card label={m.circles.mostActive()} value={name()} />}</Show>
      </div>
      <Show when={stats()}>
        {(loaded) => (
          <div class={styles.card}>
            <div class={styles.cardLabel}>{m.circles.lastTwoWeeks()}</div>
            <div class={styles.chart} style={{ height: `${sizes.chartHeight}px`, gap: `${sizes.barGap}px` }} data-chart>
              <For each={barHeights(loaded().daily)}>
                {(height, index) => (
                  <div
                    class={styles.bar}
                    title={`${loaded().daily[index()]!.day}: ${loaded().daily[index()]!.count}`}
                    style={{
                      height: `${height}%`,
                      "min-height": `${sizes.minBarPx}px`,
                      opacity: loaded().daily[index()]!.count === 0 ? 0.25 : 1,
                    }}
                  />
                )}
              </For>
            </div>
          </div>
        )}
      </Show>
      <div class={styles.actions}>
        <Show
          when={store.myRole() === "owner"}
          fallback={
            <button
              type="button"
              class={button({ tone: "plain" })}
              disabled={store.busyMember() !== undefined}
              onClick={() => void store.leave()}
            >
              {m.circles.leave()}
            </button>
          }
        >
          <button
            type="button"
            class={button({ tone: "danger" })}
            disabled={store.deleting()}
            onClick={() => void store.deleteCircle()}
          >
            {store.deleting() ? m.circles.deleting() : m.circles.delete()}
          </button>
        </Show>
      </div>
    </div>
  );
}

// Open flares, optionally for one game, and the user's own flares: drop into one, leave one, or
// light a new one in the dialog.
import { createSignal, For, Match, Show, Switch } from "solid-js";
import { css, cva } from "../../../styled-system/css";
import { m } from "../../i18n";
import { useAuth } from "../../shell/auth";
import { button } from "../../ui/button";
import { LoadView } from "../../ui/LoadView";
import { CreateFlareDialog } from "./CreateFlareDialog";
import { GamePicture } from "./GamePicture";
import {
  burnLabel,
  createFlaresStore,
  flaresApi,
  type FlaresApi,
  type FlaresStore,
  type ListedFlare,
} from "./flaresStore";
import { serviceText } from "../../ui/serviceText";

const sizes = { minColumn: 320, gridGap: 14, cardCorner: 14 };

const styles = {
  root: css({ display: "flex", flexDirection: "column", gap: "14px", padding: "20px 24px", minHeight: "100%" }),
  // The panel's own buttons float over its top right corner: the header keeps clear of them.
  header: css({ display: "flex", alignItems: "center", justifyContent: "space-between", paddingRight: "64px" }),
  title: css({ fontFamily: "display", fontSize: "1.5rem", fontWeight: 700, color: "onSurface" }),
  light: css(button.raw(), {
    padding: "9px 16px",
    fontWeight: 700,
    background: "feature.flare",
    // Light text is too faint on the flare orange.
    color: "bg",
  }),
  tabs: css({ display: "flex", gap: "8px" }),
  chips: css({
    display: "flex",
    gap: "8px",
    overflowX: "auto",
    scrollbarWidth: "none",
    "&::-webkit-scrollbar": { display: "none" },
  }),
  grid: css({ display: "grid" }),
  note: css({
    padding: "40px 12px",
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    gap: "12px",
    color: "onSurfaceMuted",
    textAlign: "center",
  }),
  card: css({
    display: "flex",
    flexDirection: "column",
    gap: "8px",
    padding: "16px",
    background: "surfaceElevated",
    color: "onSurface",
    border: "1px solid token(colors.border)",
  }),
  cardTitle: css({ fontWeight: 700, fontSize: "1.05rem" }),
  description: css({ fontSize: "0.88rem", color: "onSurfaceMuted", lineClamp: 2 }),
  line: css({ display: "flex", flexWrap: "wrap", gap: "10px", fontSize: "0.82rem", color: "onSurfaceMuted" }),
  slots: css({ fontWeight: 700, color: "onSurface" }),
  actions: css({
    display: "flex",
    alignItems: "center",
    justifyContent: "space-between",
    marginTop: "auto",
    paddingTop: "4px",
  }),
  yours: css({ fontSize: "0.85rem", fontWeight: 600, color: "feature.flare" }),
  burn: css({ fontSize: "0.78rem", color: "onSurfaceMuted" }),
  action: css(button.raw(), { padding: "7px 14px" }),
};

const pill = cva({
  base: {
    display: "inline-flex",
    alignItems: "center",
    gap: "6px",
    flexShrink: 0,
    padding: "6px 12px",
    borderRadius: "999px",
    border: "1px solid token(colors.border)",
    fontSize: "0.85rem",
    fontWeight: 600,
    cursor: "pointer",
    whiteSpace: "nowrap",
  },
  variants: {
    chosen: {
      true: { background: "overlay.16", color: "onSurface" },
      false: { background: "transparent", color: "onSurfaceMuted" },
    },
  },
});

export function FlaresView(props: { api?: FlaresApi }) {
  const auth = useAuth();
  const api = props.api ?? flaresApi(auth.sdk);
  const store = createFlaresStore({ api, viewerId: auth.identityId });
  const [dialogOpen, setDialogOpen] = createSignal(false);

  return (
    <Show when={store.awaitGames()}>
      <div class={styles.root}>
        <div class={styles.header}>
          <h2 class={styles.title}>{m.flares.title()}</h2>
          <button type="button" class={styles.light} onClick={() => setDialogOpen(true)}>
            {m.flares.lightOne()}
          </button>
        </div>
        <div class={styles.tabs} role="tablist">
          <button
            type="button"
            role="tab"
            class={pill({ chosen: store.tab() === "open" })}
            aria-selected={store.tab() === "open"}
            onClick={() => store.chooseTab("open")}
          >
            {m.flares.filterOpen()}
          </button>
          <button
            type="button"
            role="tab"
            class={pill({ chosen: store.tab() === "mine" })}
            aria-selected={store.tab() === "mine"}
            onClick={() => store.chooseTab("mine")}
          >
            {m.flares.filterMine()}
          </button>
        </div>
        <Show when={store.tab() === "open" && store.games().length > 0}>
          <div class={styles.chips} data-game-chips>
            <button
              type="button"
              class={pill({ chosen: store.gameFilter() === undefined })}
              aria-pressed={store.gameFilter() === undefined}
              onClick={() => store.chooseGame(undefined)}
            >
              {m.flares.allGames()}
            </button>
            <For each={store.games()}>
              {(game) => (
                <button
                  type="button"
                  class={pill({ chosen: store.gameFilter() === game.id })}
                  aria-pressed={store.gameFilter() === game.id}
                  onClick={() => store.chooseGame(game.id)}
                >
                  <GamePicture game={game} />
                  {game.name}
                </button>
              )}
            </For>
          </div>
        </Show>
        <FlareList store={store} />
        <Show when={dialogOpen()}>
          <CreateFlareDialog
            games={store.games()}
            api={api}
            onCreated={() => store.created()}
            onClose={() => setDialogOpen(false)}
          />
        </Show>
      </div>
    </Show>
  );
}

function FlareList(props: { store: FlaresStore }) {
  const store = props.store;
  return (
    <LoadView
      load={store.list()}
      class={styles.note}
      loading={m.progress.loading()}
      failed={m.flares.failed()}
      retry={store.reload}
      empty={store.tab() === "mine" ? m.flares.mineEmpty() : m.flares.empty()}
      isEmpty={(flares) => flares.length === 0}
    >
      {(flares) => (
        <div
          class={styles.grid}
          style={{
            "grid-template-columns": `repeat(auto-fill, minmax(${sizes.minColumn}px, 1fr))`,
            gap: `${sizes.gridGap}px`,
          }}
        >
          <For each={flares()}>{(flare) => <FlareCard store={store} flare={flare} />}</For>
        </div>
      )}
    </LoadView>
  );
}

function FlareCard(props: { store: FlaresStore; flare: ListedFlare }) {
  const store = props.store;
  const flare = props.flare;
  const burn = burnLabel(flare.expiresAt, Date.now());
  const busy = () => store.acting() !== undefined;
  return (
    <article class={styles.card} style={{ "border-radius": `${sizes.cardCorner}px` }} data-flare-id={flare.id}>
      <span class={`${styles.cardTitle} ${serviceText.twoLines}`}>{flare.title}</span>
      <Show when={flare.description}>
        {(text) => <span class={`${styles.description} ${serviceText.twoLines}`}>{text()}</span>}
      </Show>
      <div class={styles.line}>
        <span class={styles.slots}>
          {m.home.flareSlots({ current: flare.currentParticipants, max: flare.maxParticipants })}
        </span>
        <Show when={store.gameName(flare.gameId)}>{(name) => <span class={serviceText.line}>{name()}</span>}</Show>
        <Show when={flare.requiresMic}>
          <span>{m.home.micRequired()}</span>
        </Show>
      </div>
      <div class={styles.actions}>
        <Switch
          fallback={
            <button
              type="button"
              class={styles.action}
              disabled={busy() || store.isFull(flare)}
              onClick={() => void store.dropIn(flare.id)}
            >
              {store.isFull(flare) ? m.flares.full() : m.flares.dropIn()}
            </button>
          }
        >
          <Match when={store.isOwn(flare)}>
            <span class={styles.yours}>{m.flares.yours()}</span>
          </Match>
          <Match when={store.isJoined(flare)}>
            <button type="button" class={styles.action} disabled={busy()} onClick={() => void store.leave(flare.id)}>
              {m.flares.leave()}
            </button>
          </Match>
        </Switch>
        <Show when={burn}>
          {(label) => {
            const value = label();
            return (
              <span class={styles.burn}>
                {"minutes" in value ? m.flares.burnsMinutes(value) : m.flares.burnsHours(value)}
              </span>
            );
          }}
        </Show>
      </div>
    </article>
  );
}

// The user's accounts on the game platforms: link one through the provider's page in the browser,
// link a lapsed one again, or disconnect it. While a link waits for its callback nothing else runs
// and the dialog stays open.
import { createMemo, For, Match, Show, Switch } from "solid-js";
import { css, cva } from "../../../styled-system/css";
import { m } from "../../i18n";
import type { ConnectedAccount } from "../../sdk";
import { Modal } from "../../ui/Modal";
import { createAccountsStore, providerRows, type AccountsApi, type RowAction } from "./accountsStore";

const styles = {
  header: css({ padding: "20px 22px 14px", display: "flex", flexDirection: "column", gap: "4px" }),
  title: css({ margin: 0, fontSize: "1.05rem", fontWeight: 800 }),
  subtitle: css({ margin: 0, fontSize: "0.8rem", color: "onSurfaceMuted" }),
  body: css({ flex: 1, minHeight: 0, overflowY: "auto", padding: "4px 22px 16px", display: "flex", flexDirection: "column", gap: "8px" }),
  row: css({ display: "flex", alignItems: "center", gap: "11px", padding: "10px 12px", borderRadius: "10px", background: "surfaceSunken" }),
  badge: css({
    width: "32px",
    height: "32px",
    flexShrink: 0,
    display: "grid",
    placeItems: "center",
    borderRadius: "8px",
    background: "surfaceElevated",
    fontWeight: 700,
    fontSize: "0.78rem",
  }),
  text: css({ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", gap: "2px" }),
  name: css({ fontWeight: 700, fontSize: "0.9rem" }),
  actions: css({ display: "flex", gap: "6px", flexShrink: 0 }),
  footer: css({ display: "flex", alignItems: "center", gap: "12px", padding: "14px 22px", borderTop: "1px solid token(colors.border)" }),
};

const status = cva({
  base: { fontSize: "0.78rem", whiteSpace: "nowrap", overflow: "hidden", textOverflow: "ellipsis" },
  variants: { tone: { muted: { color: "onSurfaceMuted" }, danger: { color: "danger" } } },
  defaultVariants: { tone: "muted" },
});
const note = cva({
  base: { flex: 1, fontSize: "0.78rem" },
  variants: { tone: { muted: { color: "onSurfaceMuted" }, danger: { color: "danger" } } },
  defaultVariants: { tone: "muted" },
});

const button = cva({
  base: {
    padding: "7px 14px",
    borderRadius: "9px",
    border: "none",
    fontSize: "0.8rem",
    fontWeight: 600,
    cursor: "pointer",
    whiteSpace: "nowrap",
    _disabled: { opacity: 0.45, cursor: "default" },
  },
  variants: {
    kind: {
      accent: { background: "accent", color: "onAccent" },
      plain: { background: "color-mix(in oklab, white 8%, transparent)", color: "onSurface" },
    },
  },
});

export interface ConnectedAccountsDialogProps {
  connections: readonly ConnectedAccount[];
  api: AccountsApi;
  onClose: () => void;
  onChanged: () => void;
}

export default function ConnectedAccountsDialog(props: ConnectedAccountsDialogProps) {
  const store = createAccountsStore({ api: props.api, onChanged: () => props.onChanged() });
  const rows = createMemo(() => providerRows(props.connections));
  const label = (action: RowAction, waiting: boolean) =>
    action === "connect" ? (waiting ? m.profile.waiting() : m.profile.connect()) : action === "reconnect" ? m.profile.reconnect() : m.profile.disconnect();

  return (
    <Modal label={m.profile.accountsTitle()} onClose={props.onClose} dismissible={!store.busy()} maxWidth={520} maxHeightPercent={84}>
      <header class={styles.header}>
        <h2 class={styles.title}>{m.profile.accountsTitle()}</h2>
        <p class={styles.subtitle}>{m.profile.accountsHint()}</p>
      </header>
      <div class={styles.body}>
        <For each={rows()}>
          {(row) => (
            <div class={styles.row} data-provider={row.provider}>
              <span class={styles.badge} aria-hidden="true">
                {row.badge}
              </span>
              <div class={styles.text}>
                <span class={styles.name}>{row.name}</span>
                <Switch>
                  <Match when={row.status.kind === "needsReauth"}>
                    <span class={status({ tone: "danger" })}>{m.profile.needsReconnect()}</span>
                  </Match>
                  <Match when={row.status.kind === "linked" && row.status}>
                    {(linked) => <span class={status()}>{linked().username || m.profile.linked()}</span>}
                  </Match>
                  <Match when={row.status.kind === "notLinked"}>
                    <span class={status()}>{m.profile.notLinked()}</span>
                  </Match>
                </Switch>
              </div>
              <div class={styles.actions}>
                <For each={row.actions}>
                  {(action) => (
                    <button
                      type="button"
                      class={button({ kind: action === "disconnect" ? "plain" : "accent" })}
                      disabled={store.busy() !== null}
                      onClick={() => void (action === "disconnect" ? store.disconnect(row.provider) : store.link(row.provider))}
                    >
                      {label(action, store.busy() === row.provider)}
                    </button>
                  )}
                </For>
              </div>
            </div>
          )}
        </For>
      </div>
      <footer class={styles.footer}>
        <Show when={store.error()} fallback={<span class={note()}>{m.profile.opensInBrowser()}</span>}>
          {(text) => (
            <span class={note({ tone: "danger" })} role="alert">
              {text()}
            </span>
          )}
        </Show>
        <button type="button" class={button({ kind: "plain" })} disabled={store.busy() !== null} onClick={() => props.onClose()}>
          {m.profile.done()}
        </button>
      </footer>
    </Modal>
  );
}

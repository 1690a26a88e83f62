// The user's accounts on the game platforms: link one through the provider's page in the browser,
// link a lapsed one again, or disconnect it. While a link waits for its callback nothing else runs
// and the dialog stays open.
import { createMemo, For, Match, Show, Switch } from "solid-js";
import { css, cva, cx } from "../../../../styled-system/css";
import { serviceText } from "../../../ui/serviceText";
import { m } from "../../../i18n";
import type { ConnectedAccount } from "../../../sdk";
import { Modal, ModalFooter, ModalHeader, modalBody, modalButton } from "../../../ui/Modal";
import { createAccountsStore, providerRows, type AccountsApi, type RowAction } from "./accountsStore";

const styles = {
  list: css({ display: "flex", flexDirection: "column", gap: "8px" }),
  row: css({
    display: "flex",
    alignItems: "center",
    gap: "11px",
    padding: "10px 12px",
    borderRadius: "10px",
    background: "surfaceSunken",
  }),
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
  rowButton: css.raw({ fontSize: "0.8rem", whiteSpace: "nowrap" }),
};

const tones = cva({
  base: {},
  variants: { tone: { muted: { color: "onSurfaceMuted" }, danger: { color: "danger" } } },
  defaultVariants: { tone: "muted" },
});
const status = css({ fontSize: "0.78rem", whiteSpace: "nowrap", overflow: "hidden", textOverflow: "ellipsis" });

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
    action === "connect"
      ? waiting
        ? m.profile.waiting()
        : m.profile.connect()
      : action === "reconnect"
        ? m.profile.reconnect()
        : m.profile.disconnect();

  return (
    <Modal
      label={m.profile.accountsTitle()}
      onClose={props.onClose}
      dismissible={!store.busy()}
      maxWidth={520}
      maxHeightPercent={84}
    >
      <ModalHeader title={m.profile.accountsTitle()} subtitle={m.profile.accountsHint()} />
      <div class={cx(modalBody, styles.list)}>
        <For each={rows()}>
          {(row) => (
            <div class={styles.row} data-provider={row.provider}>
              <span class={styles.badge} aria-hidden="true">
                {row.badge}
              </span>
              <div class={styles.text}>
                <span class={cx(styles.name, serviceText.line)}>{row.name}</span>
                <Switch>
                  <Match when={row.status.kind === "needsReauth"}>
                    <span class={cx(status, tones({ tone: "danger" }))}>{m.profile.needsReconnect()}</span>
                  </Match>
                  <Match when={row.status.kind === "linked" && row.status}>
                    {(linked) => <span class={cx(status, tones())}>{linked().username || m.profile.linked()}</span>}
                  </Match>
                  <Match when={row.status.kind === "notLinked"}>
                    <span class={cx(status, tones())}>{m.profile.notLinked()}</span>
                  </Match>
                </Switch>
              </div>
              <div class={styles.actions}>
                <For each={row.actions}>
                  {(action) => (
                    <button
                      type="button"
                      class={css(
                        modalButton.raw({ kind: action === "disconnect" ? "plain" : "primary" }),
                        styles.rowButton,
                      )}
                      disabled={store.busy() !== null}
                      onClick={() =>
                        void (action === "disconnect" ? store.disconnect(row.provider) : store.link(row.provider))
                      }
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
      <ModalFooter
        note={
          <Show when={store.error()} fallback={<span class={tones()}>{m.profile.opensInBrowser()}</span>}>
            {(text) => <span class={tones({ tone: "danger" })}>{text()}</span>}
          </Show>
        }
      >
        <button type="button" class={modalButton()} disabled={store.busy() !== null} onClick={() => props.onClose()}>
          {m.profile.done()}
        </button>
      </ModalFooter>
    </Modal>
  );
}

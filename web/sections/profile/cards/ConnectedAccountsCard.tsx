// "Connected accounts": up to six linked game accounts; the own profile's foot opens them all.
import { For, Show } from "solid-js";
import { css } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Card, CardEmpty } from "./Card";

const styles = {
  accounts: css({ display: "grid", gridTemplateColumns: "1fr 1fr", gap: "10px" }),
  account: css({
    display: "flex",
    alignItems: "center",
    gap: "8px",
    minWidth: 0,
    fontSize: "0.85rem",
    color: "onSurface",
    "& > span:last-child": { overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" },
  }),
  badge: css({
    width: "26px",
    height: "26px",
    flexShrink: 0,
    display: "grid",
    placeItems: "center",
    borderRadius: "7px",
    background: "surfaceElevated",
    fontWeight: 700,
    fontSize: "0.7rem",
  }),
};

export function ConnectedAccountsCard(props: { profile: Profile; self: boolean; onSeeAll: () => void }) {
  return (
    <Card
      title={m.profile.connectedAccounts()}
      foot={
        props.self && (props.profile.connections?.length ?? 0) > 0
          ? { label: m.profile.seeAllAccounts(), onClick: props.onSeeAll }
          : undefined
      }
    >
      <Show when={props.profile.connections} fallback={<CardEmpty text={m.profile.cardFailed()} />}>
        {(connections) => (
          <Show when={connections().length > 0} fallback={<CardEmpty text={m.profile.noAccounts()} />}>
            <div class={styles.accounts}>
              <For each={connections().slice(0, 6)}>
                {(account) => (
                  <div class={styles.account}>
                    <span class={styles.badge}>{account.provider.slice(0, 2).toUpperCase()}</span>
                    <span>{account.username || account.provider}</span>
                  </div>
                )}
              </For>
            </div>
          </Show>
        )}
      </Show>
    </Card>
  );
}

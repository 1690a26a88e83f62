// The user's circles on the left; the selected circle on the right with its picture and
// counters and the Chat, Members and Stats tabs.
import { createSignal, For, Show, type JSX } from "solid-js";
import { css, cva } from "../../../styled-system/css";
import { m } from "../../i18n";
import { useAuth } from "../../shell/auth";
import { useChat } from "../../shell/chat";
import type { Circle } from "../../sdk";
import { Avatar } from "../../ui/Avatar";
import { button } from "../../ui/button";
import { ChatThread, formatRelativeTime, initialOf } from "../../ui/chat";
import { ListDetail } from "../../ui/ListDetail";
import { serviceText } from "../../ui/serviceText";
import { createButton, listPane, listRow } from "../../ui/listPane";
import { readyValue } from "../../ui/load";
import { Failed, LoadView } from "../../ui/LoadView";
import { CircleBadge } from "./CircleBadge";
import {
  circlesApi,
  createCirclesStore,
  PICTURE_TYPES,
  type CirclesApi,
  type CircleTab,
  type CirclesStore,
} from "./circlesStore";
import { CreateCircleDialog } from "./CreateCircleDialog";
import { CircleStats } from "./CircleStats";

const sizes = { rowBadge: 44, headerBadge: 84, memberAvatar: 38, presenceDot: 8 };

const styles = {
  sub: css({ fontSize: "0.78rem", color: "onSurfaceMuted" }),
  time: css({ fontSize: "0.72rem", color: "onSurfaceSubtle" }),
  header: css({ display: "flex", alignItems: "center", gap: "16px", padding: "18px 20px 12px" }),
  pictureBox: css({ display: "flex", flexDirection: "column", alignItems: "center", gap: "6px" }),
  hiddenInput: css({
    position: "absolute",
    width: "1px",
    height: "1px",
    opacity: 0,
    overflow: "hidden",
    pointerEvents: "none",
  }),
  small: css(button.raw({ tone: "plain" }), {
    padding: "3px 9px",
    borderRadius: "7px",
    fontSize: "0.72rem",
    fontWeight: "inherit",
  }),
  danger: css({ fontSize: "0.75rem", color: "danger", maxWidth: "160px", textAlign: "center" }),
  title: css({ fontFamily: "display", fontSize: "1.4rem", fontWeight: 700, color: "onSurface" }),
  headerText: css({ flex: 1, minWidth: 0 }),
  counters: css({ display: "flex", gap: "20px", marginTop: "8px" }),
  counterValue: css({ fontSize: "1.1rem", fontWeight: 700, color: "onSurface" }),
  counterLabel: css({ fontSize: "0.72rem", color: "onSurfaceMuted" }),
  tabs: css({ display: "flex", gap: "4px", padding: "0 16px", borderBottom: "1px solid token(colors.border)" }),
  tabBody: css({ flex: 1, minHeight: 0, display: "flex", flexDirection: "column", overflowY: "auto" }),
  members: css({ padding: "10px 16px", display: "flex", flexDirection: "column", gap: "4px" }),
  member: css({ display: "flex", alignItems: "center", gap: "10px", padding: "6px 4px" }),
  memberText: css({ flex: 1, minWidth: 0, display: "flex", flexDirection: "column" }),
  // The name is cut before the badge is: the badge always shows.
  nameRow: css({ display: "flex", alignItems: "baseline", minWidth: 0 }),
  badge: css({
    flexShrink: 0,
    whiteSpace: "nowrap",
    marginLeft: "6px",
    padding: "1px 6px",
    borderRadius: "6px",
    fontSize: "0.68rem",
    background: "accentContainer",
    color: "onAccentContainer",
  }),
  caption: css({
    marginTop: "14px",
    fontSize: "0.72rem",
    fontWeight: 700,
    textTransform: "uppercase",
    letterSpacing: "0.06em",
    color: "onSurfaceMuted",
  }),
  avatarBox: css({ position: "relative", display: "inline-flex" }),
  dot: css({
    position: "absolute",
    right: 0,
    bottom: 0,
    borderRadius: "50%",
    border: "2px solid token(colors.canvas)",
  }),
};

const tabButton = cva({
  base: {
    padding: "10px 12px",
    border: "none",
    background: "transparent",
    color: "onSurfaceMuted",
    fontWeight: 600,
    cursor: "pointer",
    borderBottom: "2px solid transparent",
  },
  variants: { current: { true: { color: "onSurface", borderBottomColor: "feature.circles" }, false: {} } },
});

export function CirclesView(props: { api?: CirclesApi }) {
  const auth = useAuth();
  const chat = useChat();
  const store = createCirclesStore({ api: props.api ?? circlesApi(auth.sdk), chat, viewerId: auth.identityId });
  const [dialogOpen, setDialogOpen] = createSignal(false);
  // In a narrow panel the open circle shows in the list's place until the user goes back.
  const [paneOpen, setPaneOpen] = createSignal(false);
  const open = (circleId: string) => {
    store.select(circleId);
    setPaneOpen(true);
  };

  return (
    <Show when={store.awaitData()}>
      <ListDetail
        paneOpen={paneOpen()}
        onBack={() => setPaneOpen(false)}
        backLabel={m.circles.backToList()}
        list={
          <>
            <button type="button" class={createButton({ tint: "circles" })} onClick={() => setDialogOpen(true)}>
              <span aria-hidden="true">+</span>
              {m.circles.newCircle()}
            </button>
            <div class={listPane.scroll}>
              <CircleList store={store} open={open} />
            </div>
          </>
        }
        pane={
          <Show when={store.selected()} fallback={<p class={listPane.pick}>{m.circles.pickOne()}</p>}>
            {(circle) => <CirclePage store={store} circle={circle()} />}
          </Show>
        }
      >
        <Show when={dialogOpen()}>
          <CreateCircleDialog
            friends={readyValue(store.friends.latest) ?? []}
            create={(variables) => store.createCircle(variables)}
            onClose={() => setDialogOpen(false)}
            onCreated={(circle) => {
              setDialogOpen(false);
              void store.created(circle).then(() => setPaneOpen(true));
            }}
          />
        </Show>
      </ListDetail>
    </Show>
  );
}

function CircleList(props: { store: CirclesStore; open: (circleId: string) => void }) {
  const store = props.store;
  return (
    <LoadView
      load={store.circles()}
      class={listPane.note}
      loading={m.app.loading()}
      failed={m.circles.loadFailed()}
      retry={() => void store.reloadCircles()}
      empty={m.circles.empty()}
      isEmpty={(circles) => circles.length === 0}
    >
      {(circles) => (
        <For each={circles()}>
          {(circle) => (
            <button
              type="button"
              class={listRow({ selected: circle.id === store.selectedId() })}
              data-circle-id={circle.id}
              onClick={() => props.open(circle.id)}
            >
              <CircleBadge circle={circle} size={sizes.rowBadge} />
              <span class={listPane.rowText}>
                <span class={listPane.title}>{circle.name}</span>
                <span class={styles.sub}>{m.circles.memberCount({ count: circle.memberCount })}</span>
              </span>
              <span class={styles.time}>{formatRelativeTime(circle.updatedAt)}</span>
            </button>
          )}
        </For>
      )}
    </LoadView>
  );
}

function Counter(props: { value: number; label: string }) {
  return (
    <div>
      <div class={styles.counterValue}>{props.value}</div>
      <div class={styles.counterLabel}>{props.label}</div>
    </div>
  );
}

function CirclePage(props: { store: CirclesStore; circle: Circle }) {
  const store = props.store;
  const chat = useChat();
  const auth = useAuth();
  let chooser: HTMLInputElement | undefined;
  const tabs: [CircleTab, () => string][] = [
    ["chat", m.circles.tabChat],
    ["members", m.circles.tabMembers],
    ["stats", m.circles.tabStats],
  ];
  const body: Record<CircleTab, () => JSX.Element> = {
    chat: () => (
      <Show
        when={store.conversation()}
        fallback={<p class={listPane.pick}>{chat.state.status === "ready" ? m.chat.empty() : m.chat.connecting()}</p>}
      >
        {(conversation) => (
          <ChatThread
            chat={chat}
            viewerId={auth.identityId()}
            conversationId={conversation().id}
            title={props.circle.name}
            userById={store.userById()}
            showSenders
          />
        )}
      </Show>
    ),
    members: () => <MembersTab store={store} />,
    stats: () => <CircleStats store={store} circle={props.circle} />,
  };

  return (
    <>
      <header class={styles.header}>
        <div class={styles.pictureBox}>
          <CircleBadge circle={props.circle} size={sizes.headerBadge} />
          <Show when={store.canManage()}>
            <input
              ref={chooser}
              class={styles.hiddenInput}
              type="file"
              accept={PICTURE_TYPES.join(",")}
              tabIndex={-1}
              aria-hidden="true"
              data-circle-picture
              onChange={(event) => {
                const file = event.currentTarget.files?.[0];
                // Cleared, so that choosing the same file again is noticed.
                event.currentTarget.value = "";
                void store.changePicture(file);
              }}
            />
            <button type="button" class={styles.small} disabled={store.uploading()} onClick={() => chooser?.click()}>
              {store.uploading() ? m.circles.uploading() : m.circles.changePicture()}
            </button>
            <Show when={store.uploadFailed()}>
              <p class={styles.danger} role="alert">
                {m.circles.uploadFailed()}
              </p>
            </Show>
          </Show>
        </div>
        <div class={styles.headerText}>
          <h2 class={`${styles.title} ${serviceText.twoLines}`}>{props.circle.name}</h2>
          <div class={styles.counters}>
            <Counter value={props.circle.totalDrops} label={m.circles.totalDrops()} />
            <Counter value={props.circle.memberCount} label={m.circles.statsMembers()} />
            <Counter value={store.onlineCount()} label={m.circles.online()} />
          </div>
        </div>
      </header>
      <div class={styles.tabs} role="tablist">
        <For each={tabs}>
          {([id, label]) => (
            <button
              type="button"
              role="tab"
              aria-selected={store.tab() === id}
              class={tabButton({ current: store.tab() === id })}
              onClick={() => store.setTab(id)}
            >
              {label()}
            </button>
          )}
        </For>
      </div>
      <div class={styles.tabBody}>{body[store.tab()]()}</div>
    </>
  );
}

function MembersTab(props: { store: CirclesStore }) {
  const store = props.store;
  const auth = useAuth();
  const chat = useChat();
  const busy = () => store.busyMember() !== undefined;
  return (
    <div class={styles.members}>
      <Show when={store.members().state === "failed"}>
        <Failed class={listPane.note} text={m.circles.membersFailed()} retry={() => store.reloadMembers()} />
      </Show>
      <Show when={store.members().state === "loading"}>
        <p class={listPane.note}>{m.app.loading()}</p>
      </Show>
      <For each={store.memberList()}>
        {(member) => {
          const name = () => member.user?.displayName || m.chat.unknown();
          const presence = () => chat.state.presence[member.userId];
          return (
            <div class={styles.member} data-member-id={member.userId}>
              <span class={styles.avatarBox}>
                <Avatar label={initialOf(name())} src={member.user?.avatarUrl ?? undefined} size={sizes.memberAvatar} />
                <Show when={presence()}>
                  <span
                    class={styles.dot}
                    data-presence={presence()}
                    style={{
                      width: `${sizes.presenceDot}px`,
                      height: `${sizes.presenceDot}px`,
                      background:
                        presence() === "offline" ? "var(--colors-status-offline)" : "var(--colors-status-online)",
                    }}
                  />
                </Show>
              </span>
              <span class={styles.memberText}>
                <span class={styles.nameRow}>
                  <span class={listPane.title}>{name()}</span>
                  <Show when={member.role === "owner" || member.role === "admin"}>
                    <span class={styles.badge} data-role-badge>
                      {member.role === "owner" ? m.circles.owner() : m.circles.admin()}
                    </span>
                  </Show>
                </span>
                <Show when={member.user}>
                  {(user) => <span class={`${styles.sub} ${serviceText.line}`}>@{user().username}</span>}
                </Show>
              </span>
              <Show when={store.canManage() && member.userId !== auth.identityId() && member.role !== "owner"}>
                <button
                  type="button"
                  class={styles.small}
                  disabled={busy()}
                  onClick={() => void store.removeMember(member.userId)}
                >
                  {m.circles.remove()}
                </button>
              </Show>
            </div>
          );
        }}
      </For>
      <Show when={store.canManage() && store.suggestions().length > 0}>
        <p class={styles.caption}>{m.circles.addMember()}</p>
        <For each={store.suggestions()}>
          {(friend) => (
            <div class={styles.member} data-suggestion-id={friend.id}>
              <Avatar
                label={initialOf(friend.displayName)}
                src={friend.avatarUrl ?? undefined}
                size={sizes.memberAvatar}
              />
              <span class={styles.memberText}>
                <span class={listPane.title}>{friend.displayName || m.chat.unknown()}</span>
                <span class={`${styles.sub} ${serviceText.line}`}>@{friend.username}</span>
              </span>
              <button
                type="button"
                class={styles.small}
                disabled={busy()}
                onClick={() => void store.addMember(friend.id)}
              >
                {m.circles.addMember()}
              </button>
            </div>
          )}
        </For>
      </Show>
    </div>
  );
}

// Direct and group messages: pending message requests and the conversations on the left, the
// open conversation on the right, and a dialog to start a conversation with a friend.
import { createSignal, For, Show } from "solid-js";
import { css } from "../../../styled-system/css";
import { m } from "../../i18n";
import { useAuth } from "../../shell/auth";
import { useChat } from "../../shell/chat";
import { Avatar } from "../../ui/Avatar";
import { button } from "../../ui/button";
import { ChatThread, formatRelativeTime, initialOf, typingLine } from "../../ui/chat";
import { ListDetail } from "../../ui/ListDetail";
import { createButton, listPane, listRow } from "../../ui/listPane";
import { NewMessageDialog } from "./NewMessageDialog";
import { createMessagesStore, messagesApi, type MessagesApi } from "./messagesStore";

const sizes = { avatar: 38, unreadDot: 9 };

const styles = {
  requests: css({ background: "surfaceElevated", borderRadius: "12px", padding: "10px", marginBottom: "10px" }),
  requestsTitle: css({
    fontSize: "0.7rem",
    fontWeight: 700,
    letterSpacing: "0.06em",
    textTransform: "uppercase",
    color: "onSurfaceMuted",
    marginBottom: "8px",
  }),
  request: css({ display: "flex", gap: "10px", padding: "6px 0" }),
  requestBody: css({ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", gap: "4px" }),
  preview: css({ fontSize: "0.8rem", color: "onSurfaceMuted", lineClamp: 2, overflowWrap: "anywhere" }),
  requestActions: css({ display: "flex", gap: "6px", marginTop: "4px" }),
  typing: css({
    fontSize: "0.75rem",
    color: "accent",
    overflow: "hidden",
    textOverflow: "ellipsis",
    whiteSpace: "nowrap",
  }),
  meta: css({
    display: "flex",
    flexDirection: "column",
    alignItems: "flex-end",
    gap: "6px",
    fontSize: "0.72rem",
    color: "onSurfaceSubtle",
    // The subtle colour is too faint on the selected row's lighter background.
    "[aria-current=true] > &": { color: "onSurfaceMuted" },
  }),
  dot: css({ borderRadius: "50%", background: "accent" }),
};

export function MessagesView(props: { api?: MessagesApi }) {
  const auth = useAuth();
  const chat = useChat();
  const store = createMessagesStore({ api: props.api ?? messagesApi(auth.sdk), chat, viewerId: auth.identityId });
  const [dialogOpen, setDialogOpen] = createSignal(false);
  // In a narrow panel the open conversation shows in the list's place until the user goes back.
  const [paneOpen, setPaneOpen] = createSignal(false);
  const open = (conversationId: string) => {
    store.select(conversationId);
    setPaneOpen(true);
  };

  return (
    <Show when={store.friends()}>
      {(friendList) => (
        <ListDetail
          paneOpen={paneOpen()}
          onBack={() => setPaneOpen(false)}
          backLabel={m.chat.backToList()}
          list={
            <>
              <button type="button" class={createButton({ tint: "accent" })} onClick={() => setDialogOpen(true)}>
                <span aria-hidden="true">+</span>
                {m.chat.newMessage()}
              </button>
              <div class={listPane.scroll}>
                <Show when={store.requests().length > 0}>
                  <section class={styles.requests} aria-label={m.chat.messageRequest()}>
                    <h3 class={styles.requestsTitle}>{m.chat.messageRequest()}</h3>
                    <For each={store.requests()}>
                      {(request) => {
                        const name = () => store.requester(request)?.displayName || m.chat.unknown();
                        return (
                          <div class={styles.request} data-request-id={request.id}>
                            <Avatar
                              label={initialOf(name())}
                              src={store.requester(request)?.avatarUrl ?? undefined}
                              size={sizes.avatar}
                            />
                            <div class={styles.requestBody}>
                              <span class={listPane.title}>{name()}</span>
                              <Show when={request.first_message_preview}>
                                <span class={styles.preview}>{request.first_message_preview}</span>
                              </Show>
                              <div class={styles.requestActions}>
                                <button
                                  type="button"
                                  class={button({ size: "sm" })}
                                  disabled={store.acting() !== undefined}
                                  onClick={() => void store.act(request, true)}
                                >
                                  {m.chat.accept()}
                                </button>
                                <button
                                  type="button"
                                  class={button({ tone: "plain", size: "sm" })}
                                  disabled={store.acting() !== undefined}
                                  onClick={() => void store.act(request, false)}
                                >
                                  {m.chat.decline()}
                                </button>
                              </div>
                            </div>
                          </div>
                        );
                      }}
                    </For>
                  </section>
                </Show>
                <Show
                  when={chat.state.status !== "error" && store.listed().length > 0}
                  fallback={
                    <p class={listPane.note}>
                      {chat.state.status === "error"
                        ? m.chat.connectFailed()
                        : chat.state.status === "ready"
                          ? m.chat.noDms()
                          : m.chat.connecting()}
                    </p>
                  }
                >
                  <For each={store.listed()}>
                    {(conversation) => (
                      <button
                        type="button"
                        class={listRow({ selected: conversation.id === store.selectedId() })}
                        aria-current={conversation.id === store.selectedId() ? "true" : undefined}
                        data-conversation-id={conversation.id}
                        onClick={() => open(conversation.id)}
                      >
                        <Avatar
                          label={initialOf(store.titleOf(conversation))}
                          src={store.avatarOf(conversation)}
                          size={sizes.avatar}
                        />
                        <span class={listPane.rowText}>
                          <span class={listPane.title}>{store.titleOf(conversation)}</span>
                          <Show when={typingLine(chat.state.typing[conversation.id], store.nameOf)}>
                            {(line) => <span class={styles.typing}>{line()}</span>}
                          </Show>
                        </span>
                        <span class={styles.meta}>
                          <span>{formatRelativeTime(conversation.last_message_at ?? conversation.created_at)}</span>
                          <Show when={conversation.unread_count > 0}>
                            <span
                              class={styles.dot}
                              data-unread
                              style={{ width: `${sizes.unreadDot}px`, height: `${sizes.unreadDot}px` }}
                            />
                          </Show>
                        </span>
                      </button>
                    )}
                  </For>
                </Show>
              </div>
            </>
          }
          pane={
            <Show when={store.selected()} fallback={<p class={listPane.pick}>{m.chat.pickConversation()}</p>}>
              {(conversation) => (
                <ChatThread
                  chat={chat}
                  viewerId={auth.identityId()}
                  conversationId={conversation().id}
                  title={store.titleOf(conversation())}
                  avatarUrl={store.avatarOf(conversation())}
                  userById={store.userById()}
                />
              )}
            </Show>
          }
        >
          <Show when={dialogOpen()}>
            <NewMessageDialog
              friends={friendList()}
              onClose={() => setDialogOpen(false)}
              onStarted={(conversationId) => {
                setDialogOpen(false);
                open(conversationId);
              }}
            />
          </Show>
        </ListDetail>
      )}
    </Show>
  );
}

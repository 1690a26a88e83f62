// Direct and group messages: pending message requests and the conversations on the left, the
// open conversation on the right, and a dialog to start a conversation with a friend.
import { createEffect, createMemo, createResource, createSignal, For, on, Show } from "solid-js";
import { css, cva } from "../../../styled-system/css";
import { m } from "../../i18n";
import { useAuth } from "../../shell/auth";
import { useChat, type Conversation, type DmRequest } from "../../shell/chat";
import { Avatar } from "../../ui/Avatar";
import { ChatThread, formatRelativeTime, initialOf, typingLine, type ChatPerson } from "../../ui/chat";
import { createButton, listPane, listRow } from "../../ui/listPane";
import { NewMessageDialog } from "./NewMessageDialog";
import { loadFriends, loadRequesterNames } from "./people";

const sizes = { avatar: 38, listWidth: 340, unreadDot: 9 };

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
  typing: css({ fontSize: "0.75rem", color: "accent", overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }),
  meta: css({ display: "flex", flexDirection: "column", alignItems: "flex-end", gap: "6px", fontSize: "0.72rem", color: "onSurfaceSubtle" }),
  dot: css({ borderRadius: "50%", background: "accent" }),
};

const smallButton = cva({
  base: { padding: "5px 12px", borderRadius: "8px", border: "none", fontSize: "0.8rem", fontWeight: 600, cursor: "pointer", _disabled: { opacity: 0.45, cursor: "default" } },
  variants: {
    kind: {
      primary: { background: "accent", color: "onAccent" },
      plain: { background: "color-mix(in oklab, white 8%, transparent)", color: "onSurface" },
    },
  },
});

export function MessagesView() {
  const chat = useChat();
  const auth = useAuth();
  chat.ensure();

  const [selected, setSelected] = createSignal<string>();
  const [dialogOpen, setDialogOpen] = createSignal(false);
  const [acting, setActing] = createSignal<string>();

  // Loaded once when the view opens; a later change of identity does not load it again.
  const viewerAtOpen = auth.identityId();
  const [friends] = createResource(() => loadFriends(auth.sdk, viewerAtOpen));
  const friendsById = createMemo(() => new Map((friends() ?? []).map((friend) => [friend.id, friend])));

  const listed = createMemo(() => chat.state.conversations.filter((c) => c.conversation_type === "Dm" || c.conversation_type === "Group"));
  const partner = (c: Conversation) => (c.dm_partner_id ? friendsById().get(c.dm_partner_id) : undefined);
  const titleOf = (c: Conversation) =>
    c.conversation_type === "Group" ? c.name || m.chat.group() : partner(c)?.displayName || m.chat.unknown();
  const avatarOf = (c: Conversation) => (c.conversation_type === "Dm" ? partner(c)?.avatarUrl ?? undefined : undefined);
  const friendName = (userId: string) => friendsById().get(userId)?.displayName || m.chat.unknown();

  createEffect(
    on(listed, (list) => {
      const partners = list.flatMap((c) => (c.dm_partner_id ? [c.dm_partner_id] : []));
      if (partners.length > 0) void chat.refreshPresence(partners);
    }),
  );

  // Requesters who are not friends, looked up again whenever the requests or the friends change.
  const strangers = createMemo(() => {
    const known = friendsById();
    return [...new Set(chat.state.dmRequests.map((r) => r.requester_id))].filter((id) => !known.has(id)).join("\n");
  });
  const [requesterNames] = createResource(
    () => (friends() === undefined ? false : strangers()),
    (ids) => loadRequesterNames(auth.sdk, ids === "" ? [] : ids.split("\n")),
  );
  const requester = (r: DmRequest): ChatPerson | undefined =>
    friendsById().get(r.requester_id) ?? requesterNames()?.get(r.requester_id) ?? undefined;

  const selectedConversation = createMemo(() => listed().find((c) => c.id === selected()));

  const select = (conversationId: string) => {
    setSelected(conversationId);
    chat
      .openConversation(conversationId)
      .then(() => chat.markRead(conversationId))
      .catch((error: unknown) => console.warn("opening the conversation failed", error));
  };

  const act = async (request: DmRequest, accept: boolean) => {
    if (acting() !== undefined) return;
    setActing(request.id);
    try {
      await (accept ? chat.approveDm(request.id) : chat.rejectDm(request.id));
    } catch (error) {
      console.error("acting on the DM request failed", error);
    } finally {
      setActing(undefined);
    }
  };

  const userById = createMemo(() => new Map<string, ChatPerson>(friendsById()));

  return (
    <Show when={friends()}>
      {(friendList) => (
        <div class={listPane.root}>
          <div class={listPane.column} style={{ width: `${sizes.listWidth}px` }}>
            <button type="button" class={createButton({ tint: "accent" })} onClick={() => setDialogOpen(true)}>
              <span aria-hidden="true">+</span>
              {m.chat.newMessage()}
            </button>
            <div class={listPane.scroll}>
              <Show when={chat.state.dmRequests.length > 0}>
                <section class={styles.requests} aria-label={m.chat.messageRequest()}>
                  <h3 class={styles.requestsTitle}>{m.chat.messageRequest()}</h3>
                  <For each={chat.state.dmRequests}>
                    {(request) => {
                      const name = () => requester(request)?.displayName || m.chat.unknown();
                      return (
                        <div class={styles.request} data-request-id={request.id}>
                          <Avatar label={initialOf(name())} src={requester(request)?.avatarUrl ?? undefined} size={sizes.avatar} />
                          <div class={styles.requestBody}>
                            <span class={listPane.title}>{name()}</span>
                            <Show when={request.first_message_preview}>
                              <span class={styles.preview}>{request.first_message_preview}</span>
                            </Show>
                            <div class={styles.requestActions}>
                              <button
                                type="button"
                                class={smallButton({ kind: "primary" })}
                                disabled={acting() !== undefined}
                                onClick={() => void act(request, true)}
                              >
                                {m.chat.accept()}
                              </button>
                              <button
                                type="button"
                                class={smallButton({ kind: "plain" })}
                                disabled={acting() !== undefined}
                                onClick={() => void act(request, false)}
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
                when={chat.state.status !== "error" && listed().length > 0}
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
                <For each={listed()}>
                  {(conversation) => (
                    <button
                      type="button"
                      class={listRow({ selected: conversation.id === selected() })}
                      data-conversation-id={conversation.id}
                      onClick={() => select(conversation.id)}
                    >
                      <Avatar label={initialOf(titleOf(conversation))} src={avatarOf(conversation)} size={sizes.avatar} />
                      <span class={listPane.rowText}>
                        <span class={listPane.title}>{titleOf(conversation)}</span>
                        <Show when={typingLine(chat.state.typing[conversation.id], friendName)}>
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
          </div>
          <div class={listPane.pane}>
            <Show when={selectedConversation()} fallback={<p class={listPane.pick}>{m.chat.pickConversation()}</p>}>
              {(conversation) => (
                <ChatThread
                  conversationId={conversation().id}
                  title={titleOf(conversation())}
                  avatarUrl={avatarOf(conversation())}
                  userById={userById()}
                />
              )}
            </Show>
          </div>
          <Show when={dialogOpen()}>
            <NewMessageDialog
              friends={friendList()}
              onClose={() => setDialogOpen(false)}
              onStarted={(conversationId) => {
                setDialogOpen(false);
                select(conversationId);
              }}
            />
          </Show>
        </div>
      )}
    </Show>
  );
}

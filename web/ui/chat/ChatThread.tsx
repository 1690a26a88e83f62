// One conversation: its header, the messages (older history as the reader scrolls up), who is
// typing, and the composer. Shared by the messages and circles sections.
import { createEffect, createMemo, createSignal, on, onCleanup, Show } from "solid-js";
import { css, cva } from "../../../styled-system/css";
import { m } from "../../i18n";
import { button } from "../button";
import { Avatar } from "../Avatar";
import { createFrameScheduler } from "../frameScheduler";
import { serviceText } from "../serviceText";
import { LengthNote, overLimit } from "../lengthLimit";
import { MessageText } from "./MessageText";
import { startsWith } from "./listPrefix";
import { initialOf } from "./relativeTime";
import { typingLine, type ChatPerson } from "./typingLine";
import { WindowedList } from "./WindowedList";

export const MAX_MESSAGE_LENGTH = 4_000;
const TYPING_NOTICE_MS = 5_000;

/** What the thread shows of a message. */
export interface ThreadMessage {
  message_id: string;
  sender_id: string;
  content: string;
  content_type: string;
  deleted: boolean;
}

/** What the thread reads of the chat and asks of it (the window's chat store is one). */
export interface ThreadChat {
  readonly state: {
    readonly connection: "online" | "offline" | "restored";
    /** Per conversation, oldest first. */
    readonly messages: Readonly<Record<string, readonly ThreadMessage[]>>;
    /** Per conversation, who is typing. */
    readonly typing: Readonly<Record<string, readonly string[]>>;
  };
  loadOlder(conversationId: string): Promise<void>;
  send(conversationId: string, content: string): Promise<void>;
  markRead(conversationId: string): Promise<void>;
  notifyTyping(conversationId: string): void;
}

export interface ChatThreadProps {
  chat: ThreadChat;
  /** The signed-in user: their messages are drawn as their own. */
  viewerId: string | null;
  conversationId: string;
  title: string;
  avatarUrl?: string | null;
  userById: ReadonlyMap<string, ChatPerson>;
  showSenders?: boolean;
}

const sizes = { header: 34, sender: 22 };

const styles = {
  root: css({ display: "flex", flexDirection: "column", height: "100%", minHeight: 0 }),
  header: css({
    display: "flex",
    alignItems: "center",
    gap: "10px",
    padding: "12px 16px",
    borderBottom: "1px solid token(colors.border)",
    fontWeight: 600,
    color: "onSurface",
  }),
  // Vertical space comes from the list itself (it stands in for the rows not drawn). The history
  // reaches the panel's edges, which clip what stands out of it: its focus ring is drawn inside.
  // Its size comes from the panel, never from its rows: contained, rows coming, going or growing
  // lay out and paint the history alone, not the whole workspace around it.
  area: css({
    flex: 1,
    minHeight: 0,
    overflowY: "auto",
    padding: "0 16px",
    contain: "strict",
    _focusVisible: { outlineOffset: "-2px" },
  }),
  empty: css({
    height: "100%",
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    color: "onSurfaceMuted",
    fontSize: "0.9rem",
  }),
  // Padding, not margin: a row's measured height must cover all the space it takes.
  item: css({ display: "flex", flexDirection: "column", gap: "4px", paddingTop: "4px" }),
  sender: css({
    display: "flex",
    alignItems: "center",
    gap: "6px",
    marginTop: "8px",
    fontSize: "0.78rem",
    color: "onSurfaceMuted",
  }),
  system: css({
    alignSelf: "center",
    fontSize: "0.75rem",
    color: "onSurfaceSubtle",
    padding: "4px 0",
    textAlign: "center",
  }),
  typing: css({ minHeight: "20px", padding: "0 16px", fontSize: "0.75rem", color: "onSurfaceMuted" }),
  composer: css({
    display: "flex",
    gap: "8px",
    padding: "10px 16px 14px",
    borderTop: "1px solid token(colors.border)",
  }),
  input: css({
    flex: 1,
    minWidth: 0,
    padding: "9px 12px",
    borderRadius: "10px",
    border: "1px solid token(colors.inputBorder)",
    background: "inputBg",
    color: "onSurface",
    fontSize: "0.9rem",
    fontFamily: "inherit",
    lineHeight: 1.4,
    resize: "none",
    maxHeight: "120px",
  }),
  send: css(button.raw(), { padding: "0 16px" }),
  failed: css({ padding: "0 16px 8px", fontSize: "0.78rem", color: "danger" }),
  // A bar under the header, clear of the panel's own controls in the header's corner.
  connection: css({
    padding: "6px 16px",
    borderBottom: "1px solid token(colors.border)",
    fontSize: "0.75rem",
    fontWeight: 500,
    color: "onSurfaceMuted",
    "&[data-connection=offline]": { color: "danger" },
  }),
};

const bubble = cva({
  base: {
    maxWidth: "68%",
    padding: "7px 11px",
    borderRadius: "14px",
    fontSize: "0.9rem",
    lineHeight: 1.4,
    whiteSpace: "pre-wrap",
    overflowWrap: "anywhere",
  },
  variants: {
    own: {
      true: { alignSelf: "flex-end", background: "accent", color: "onAccent" },
      false: { alignSelf: "flex-start", background: "overlay.7", color: "onSurface" },
    },
  },
});

// Worked out once: every drawn row needs one, and rows are drawn again as the reader scrolls.
const bubbles = { own: bubble({ own: true }), other: bubble({ own: false }) };

export function ChatThread(props: ChatThreadProps) {
  const chat = props.chat;
  // Drafts, sends and their failures belong to their conversation: switching never carries
  // text across, and a send finishing after a switch only touches its own conversation.
  const [drafts, setDrafts] = createSignal<Record<string, string>>({});
  const [sending, setSending] = createSignal<ReadonlySet<string>>(new Set());
  const [failed, setFailed] = createSignal<ReadonlySet<string>>(new Set());
  let lastTypingNotice = 0;

  const draft = () => drafts()[props.conversationId] ?? "";
  const setDraft = (conversationId: string, text: string) => setDrafts((all) => ({ ...all, [conversationId]: text }));
  const toggle = (set: ReadonlySet<string>, id: string, on: boolean) => {
    const next = new Set(set);
    if (on) next.add(id);
    else next.delete(id);
    return next;
  };
  const isSending = () => sending().has(props.conversationId);
  const tooLong = () => overLimit(draft(), MAX_MESSAGE_LENGTH);
  const limitId = `chat-limit-${Math.random().toString(36).slice(2)}`;

  // Messages arriving at the end are added to what was shown; only another change (history put in
  // front, an edit, a deletion, another conversation) goes through the whole list again. While no
  // message is left out, the list shown is the conversation's own, not a copy of thousands.
  const none: readonly ThreadMessage[] = [];
  let shownFrom = none;
  const visible = createMemo<readonly ThreadMessage[]>((shown) => {
    const all = chat.state.messages[props.conversationId] ?? none;
    const from = shownFrom;
    shownFrom = all;
    const isShown = (message: ThreadMessage) => !message.deleted;
    if (!startsWith(all, from)) return all.every(isShown) ? all : all.filter(isShown);
    const added = all.slice(from.length);
    if (shown === from && added.every(isShown)) return all;
    return shown.concat(added.filter(isShown));
  }, none);
  const personName = (userId: string) => props.userById.get(userId)?.displayName || m.chat.unknown();

  // The thread is read up to its newest message when it shows and whenever its count changes;
  // once a frame, as its messages are drawn, so that a burst sends one read mark, not one each.
  const unread = new Set<string>();
  const sendReadMarks = () => {
    for (const id of unread)
      chat.markRead(id).catch((error: unknown) => console.warn("marking the conversation read failed", error));
    unread.clear();
  };
  const reading = createFrameScheduler();
  createEffect(
    on([() => props.conversationId, () => visible().length], ([conversationId]) => {
      unread.add(conversationId);
      reading.request(sendReadMarks);
    }),
  );
  onCleanup(reading.cancel);

  const loadOlder = () => {
    chat
      .loadOlder(props.conversationId)
      .catch((error: unknown) => console.warn("loading older messages failed", error));
  };

  const onInput = (text: string) => {
    const conversationId = props.conversationId;
    setDraft(conversationId, text);
    setFailed((set) => toggle(set, conversationId, false));
    const now = Date.now();
    if (text.trim() !== "" && now - lastTypingNotice > TYPING_NOTICE_MS) {
      lastTypingNotice = now;
      chat.notifyTyping(conversationId);
    }
  };

  const send = async () => {
    const conversationId = props.conversationId;
    const text = draft().trim();
    if (text === "" || tooLong() || sending().has(conversationId)) return;
    setSending((set) => toggle(set, conversationId, true));
    setFailed((set) => toggle(set, conversationId, false));
    try {
      await chat.send(conversationId, text);
      // Only the text that went out is cleared; anything typed meanwhile stays.
      if ((drafts()[conversationId] ?? "").trim() === text) setDraft(conversationId, "");
    } catch (error) {
      console.error("sending the message failed", error);
      setFailed((set) => toggle(set, conversationId, true));
    } finally {
      setSending((set) => toggle(set, conversationId, false));
    }
  };

  const senderLine = (message: ThreadMessage, index: number) => {
    if (!props.showSenders || message.sender_id === props.viewerId) return false;
    return index === 0 || visible()[index - 1]!.sender_id !== message.sender_id;
  };

  return (
    <section class={styles.root} aria-label={props.title}>
      <header class={styles.header}>
        <Avatar label={initialOf(props.title)} src={props.avatarUrl ?? undefined} size={sizes.header} />
        <span class={serviceText.line}>{props.title}</span>
      </header>
      <Show when={chat.state.connection !== "online"}>
        <p class={styles.connection} role="status" data-connection={chat.state.connection}>
          {chat.state.connection === "offline" ? m.chat.offline() : m.chat.restored()}
        </p>
      </Show>
      <Show when={props.conversationId} keyed>
        <WindowedList
          class={styles.area}
          rowClass={styles.item}
          items={visible()}
          key={(message) => message.message_id}
          onTop={loadOlder}
          fallback={<p class={styles.empty}>{m.chat.empty()}</p>}
          data-testid="chat-messages"
        >
          {(message, index) => (
            <>
              <Show when={senderLine(message, index())}>
                <div class={styles.sender} data-sender>
                  <Avatar
                    label={initialOf(personName(message.sender_id))}
                    src={props.userById.get(message.sender_id)?.avatarUrl ?? undefined}
                    size={sizes.sender}
                  />
                  <span class={serviceText.line}>{personName(message.sender_id)}</span>
                </div>
              </Show>
              <Show when={message.content_type !== "System"} fallback={<p class={styles.system}>{message.content}</p>}>
                <div
                  class={message.sender_id === props.viewerId ? bubbles.own : bubbles.other}
                  data-message-id={message.message_id}
                >
                  <MessageText text={message.content} />
                </div>
              </Show>
            </>
          )}
        </WindowedList>
      </Show>
      <div class={styles.typing} aria-live="polite">
        {typingLine(chat.state.typing[props.conversationId], personName)}
      </div>
      <LengthNote class={styles.failed} id={limitId} text={draft()} max={MAX_MESSAGE_LENGTH} message={m.chat.tooLong} />
      <Show when={failed().has(props.conversationId)}>
        <p class={styles.failed} role="alert">
          {m.chat.sendFailed()}
        </p>
      </Show>
      <form
        class={styles.composer}
        onSubmit={(event) => {
          event.preventDefault();
          void send();
        }}
      >
        <textarea
          class={styles.input}
          rows={1}
          placeholder={m.chat.placeholder()}
          aria-describedby={tooLong() ? `${limitId}` : undefined}
          value={draft()}
          onInput={(event) => onInput(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.shiftKey) {
              event.preventDefault();
              void send();
            }
          }}
        />
        <button class={styles.send} type="submit" disabled={draft().trim() === "" || tooLong() || isSending()}>
          {m.chat.send()}
        </button>
      </form>
    </section>
  );
}

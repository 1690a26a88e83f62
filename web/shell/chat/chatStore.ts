// The window's copy of the user's chat: conversations, the history of the opened ones, typing,
// presence and message requests. It asks the gateway for lists and history and keeps itself
// current by reducing the gateway's chat events; the screens only read it and call its operations.
import { batch, createEffect, createSignal, on, onCleanup, type Accessor } from "solid-js";
import { createStore, produce, reconcile, unwrap } from "solid-js/store";
import { mayHaveReachedService, type GatewayClient, type GatewayConnectionState } from "../../sdk";
import { isCount, isObject, isText, optional, shape, validItems, validOrDropped, type Check } from "../../sdk/validate";
import { isChatMessage, isConversation, isDmRequest, isPresence } from "./chatTypes";
import type { ChatMessage, ChatState, Conversation, ConversationStats, DmRequest } from "./chatTypes";

export const TYPING_EXPIRY_MS = 8_000;
export const PRESENCE_REFRESH_MS = 60_000;
/** How long "back online" shows after a lost connection returns. */
export const RESTORED_NOTICE_MS = 4_000;

/** What the store needs of the gateway client. */
export type ChatGateway = Pick<
  GatewayClient,
  "on" | "connect" | "disconnect" | "sendCommand" | "isConnected" | "onConnectionState"
>;

export interface ChatStore {
  readonly state: ChatState;
  ensure(): void;
  loadConversations(): Promise<void>;
  openConversation(conversationId: string): Promise<void>;
  loadOlder(conversationId: string): Promise<void>;
  send(conversationId: string, content: string): Promise<void>;
  markRead(conversationId: string): Promise<void>;
  notifyTyping(conversationId: string): void;
  createDm(userId: string): Promise<string>;
  approveDm(requestId: string): Promise<void>;
  rejectDm(requestId: string): Promise<void>;
  fetchStats(conversationId: string): Promise<ConversationStats>;
  refreshPresence(userIds: readonly string[]): Promise<void>;
  /** Stops for good (the window's content goes). */
  dispose(): void;
}

/** A send refused because the connection is down: it would otherwise wait unseen, or go twice. */
export const NOT_CONNECTED = "Chat is not connected";

const initialState = (): Omit<ChatState, "messages"> => ({
  status: "idle",
  connection: "online",
  conversations: [],
  hasMore: {},
  typing: {},
  presence: {},
  dmRequests: [],
});

const activityKey = (c: Conversation) => c.last_message_at ?? c.created_at;

/** Newest activity first; equal keys keep their order (the sort is stable). */
export function orderConversations(list: readonly Conversation[]): Conversation[] {
  return [...list].sort((a, b) => {
    const ka = activityKey(a);
    const kb = activityKey(b);
    return ka < kb ? 1 : ka > kb ? -1 : 0;
  });
}

export function createChatStore(options: { gateway: ChatGateway; identityId: Accessor<string | null> }): ChatStore {
  const { gateway, identityId } = options;
  const [fields, setState] = createStore(initialState());
  // The loaded messages live beside the store, as plain lists replaced whole on every change: a
  // store would track (and on every write walk) each of thousands of messages.
  const [messages, setAllMessages] = createSignal<Readonly<Record<string, readonly ChatMessage[]>>>({});
  const state = new Proxy(fields, {
    get: (target, key, receiver) => (key === "messages" ? messages() : Reflect.get(target, key, receiver)),
  }) as ChatState;
  const [wanted, setWanted] = createSignal(false);
  let started = false;
  let unsubscribe: (() => void)[] = [];
  const typingTimers = new Map<string, ReturnType<typeof setTimeout>>();
  let presenceTimer: ReturnType<typeof setInterval> | undefined;
  const tracked = new Set<string>();
  // One history request per conversation at a time: overlapping ones would fetch one page twice.
  const historyInFlight = new Map<string, Promise<void>>();
  let restoredTimer: ReturnType<typeof setTimeout> | undefined;
  // Per conversation, a send whose connection went down before its acknowledgement: the service
  // may hold it. `known` is what the thread held when it was sent, so a copy of it is a new one.
  const doubtfulSends = new Map<string, { content: string; known: ReadonlySet<string> }>();

  const setConversations = (list: Conversation[]) =>
    setState("conversations", reconcile(orderConversations(list), { key: "id" }));

  const removeConversation = (conversationId: string, dropMessages: boolean) => {
    if (dropMessages) setMessages(conversationId, undefined);
    setState(
      produce((s) => {
        s.conversations = s.conversations.filter((c) => c.id !== conversationId);
        if (dropMessages) {
          delete s.hasMore[conversationId];
        }
      }),
    );
  };

  const loadedMessages = (conversationId: string): readonly ChatMessage[] | undefined => messages()[conversationId];
  // The ids in a loaded list, worked out once per list and carried over to the list a live
  // message extends it to: looking a live message up must not walk thousands of loaded ones.
  const idsByList = new WeakMap<readonly ChatMessage[], Set<string>>();
  const idsIn = (list: readonly ChatMessage[]): Set<string> => {
    let ids = idsByList.get(list);
    if (!ids) idsByList.set(list, (ids = new Set(list.map((m) => m.message_id))));
    return ids;
  };
  const setMessages = (conversationId: string, list: readonly ChatMessage[] | undefined) =>
    setAllMessages((all) => {
      const next = { ...all };
      if (list) next[conversationId] = list;
      else delete next[conversationId];
      return next;
    });

  const dropRequest = (requestId: string) => setState("dmRequests", (list) => list.filter((r) => r.id !== requestId));

  const removeTyping = (conversationId: string, userId: string) => {
    const key = `${conversationId}:${userId}`;
    const timer = typingTimers.get(key);
    if (timer !== undefined) clearTimeout(timer);
    typingTimers.delete(key);
    if (!state.typing[conversationId]?.includes(userId)) return;
    setState("typing", conversationId, (list) => list.filter((id) => id !== userId));
  };

  // ---- event reducers ------------------------------------------------------------------------

  // Each event's payload is checked against what its reducer reads before the reducer runs.
  const ids = (...names: string[]) =>
    shape<Record<string, unknown>>(Object.fromEntries(names.map((name) => [name, isText])));
  const eventChecks: Record<string, Check<Record<string, unknown>>> = {
    MESSAGE_CREATE: shape({ message: isChatMessage }),
    MESSAGE_UPDATE: shape({
      conversation_id: isText,
      message_id: isText,
      content: isText,
      edited_at: optional(isText),
    }),
    MESSAGE_DELETE: ids("conversation_id", "message_id"),
    TYPING_START: ids("conversation_id", "user_id"),
    READ_STATE_UPDATE: ids("user_id", "conversation_id", "message_id"),
    CONVERSATION_CREATE: shape({ conversation: isConversation, members: Array.isArray }),
    CONVERSATION_DELETE: ids("conversation_id"),
    MEMBER_REMOVE: ids("user_id", "conversation_id"),
    MEMBER_ADD: shape({ member: isObject }),
    DM_REQUEST_RECEIVED: shape({
      request_id: isText,
      requester_id: isText,
      conversation_id: isText,
      first_message_preview: optional(isText),
    }),
    DM_APPROVED: ids("request_id"),
    DM_REJECTED: ids("request_id", "conversation_id"),
  };

  const reducers: Record<string, (d: Record<string, unknown>) => void> = {
    MESSAGE_CREATE: (d) => {
      const message = d.message as ChatMessage;
      const cid = message.conversation_id;
      const viewer = identityId();
      const list = loadedMessages(cid);
      if (list) {
        const ids = idsIn(list);
        if (ids.has(message.message_id))
          setMessages(
            cid,
            list.map((m) => (m.message_id === message.message_id ? message : m)),
          );
        else {
          // concat copies the list in one go, where spreading it walks it item by item.
          const extended = list.concat(message);
          ids.add(message.message_id);
          idsByList.delete(list);
          idsByList.set(extended, ids);
          setMessages(cid, extended);
        }
      }
      setState(
        produce((s) => {
          const conversation = s.conversations.find((c) => c.id === cid);
          if (conversation) {
            conversation.last_message_id = message.message_id;
            conversation.last_message_at = message.created_at;
            conversation.message_count += 1;
            if (message.sender_id !== viewer) conversation.unread_count += 1;
          }
        }),
      );
      removeTyping(cid, message.sender_id);
      setConversations(unwrap(state.conversations));
    },
    MESSAGE_UPDATE: (d) => {
      const cid = d.conversation_id as string;
      const list = loadedMessages(cid);
      const at = list?.findIndex((m) => m.message_id === d.message_id) ?? -1;
      if (!list || at < 0) return;
      setMessages(
        cid,
        list.map((m, i) =>
          i === at ? { ...m, content: d.content as string, edited_at: d.edited_at as string | null } : m,
        ),
      );
    },
    MESSAGE_DELETE: (d) => {
      const cid = d.conversation_id as string;
      const list = loadedMessages(cid);
      if (list)
        setMessages(
          cid,
          list.filter((m) => m.message_id !== d.message_id),
        );
    },
    TYPING_START: (d) => {
      const cid = d.conversation_id as string;
      const userId = d.user_id as string;
      if (userId === identityId()) return;
      if (!state.typing[cid]?.includes(userId)) setState("typing", cid, (list = []) => [...list, userId]);
      const key = `${cid}:${userId}`;
      const running = typingTimers.get(key);
      if (running !== undefined) clearTimeout(running);
      typingTimers.set(
        key,
        setTimeout(() => {
          typingTimers.delete(key);
          removeTyping(cid, userId);
        }, TYPING_EXPIRY_MS),
      );
    },
    READ_STATE_UPDATE: (d) => {
      if (d.user_id !== identityId()) return;
      const at = state.conversations.findIndex((c) => c.id === d.conversation_id);
      if (at < 0) return;
      setState("conversations", at, { unread_count: 0, last_read_message_id: d.message_id as string });
    },
    CONVERSATION_CREATE: (d) => {
      const viewer = identityId();
      const members = (d.members as unknown[]).filter(isObject);
      const mine = members.find((m) => m.user_id === viewer);
      const conversation = d.conversation as Conversation;
      if (!mine || state.conversations.some((c) => c.id === conversation.id)) return;
      const record: Conversation = {
        ...conversation,
        role: mine.role as string,
        notification_level: mine.notification_level as string,
        last_read_message_id: mine.last_read_message_id as string | null,
        last_read_at: mine.last_read_at as string | null,
        unread_count: isCount(mine.unread_count) ? mine.unread_count : 0,
        muted_until: mine.muted_until as string | null,
      };
      setState("conversations", (list) => [record, ...list]);
    },
    CONVERSATION_DELETE: (d) => removeConversation(d.conversation_id as string, true),
    MEMBER_REMOVE: (d) => {
      if (d.user_id === identityId()) removeConversation(d.conversation_id as string, true);
    },
    MEMBER_ADD: (d) => {
      const member = d.member as Record<string, unknown> | undefined;
      if (member?.user_id === identityId()) void store.loadConversations().catch(logEventFailure);
    },
    DM_REQUEST_RECEIVED: (d) => {
      if (state.dmRequests.some((r) => r.id === d.request_id)) return;
      const request: DmRequest = {
        id: d.request_id as string,
        requester_id: d.requester_id as string,
        recipient_id: identityId() ?? "",
        conversation_id: d.conversation_id as string,
        status: "Pending",
        first_message_preview: (d.first_message_preview as string | null) ?? null,
        created_at: new Date().toISOString(),
      };
      setState("dmRequests", (list) => [request, ...list]);
    },
    DM_APPROVED: (d) => {
      dropRequest(d.request_id as string);
      void store.loadConversations().catch(logEventFailure);
    },
    DM_REJECTED: (d) => {
      dropRequest(d.request_id as string);
      removeConversation(d.conversation_id as string, false);
    },
  };

  // ---- start and stop ------------------------------------------------------------------------

  const start = () => {
    if (started) return;
    started = true;
    setState("status", "connecting");
    unsubscribe = Object.entries(reducers).map(([event, reduce]) =>
      gateway.on(event, (payload) => {
        const d = validOrDropped(payload, eventChecks[event]!, `${event} event`);
        // One update of the screens per event, not one for each of the reducer's writes.
        if (d) batch(() => reduce(d));
      }),
    );
    unsubscribe.push(gateway.onConnectionState(followConnection));
    gateway.connect();
    void bootstrap();
    presenceTimer = setInterval(() => void store.refreshPresence([...tracked]), PRESENCE_REFRESH_MS);
  };

  const bootstrap = async () => {
    setState("status", "connecting");
    try {
      await gateway.sendCommand("UPDATE_PRESENCE", { status: "online" });
      await store.loadConversations();
      await loadRequests();
      if (started) setState("status", "ready");
    } catch (error) {
      if (!started) return;
      console.error("chat bootstrap failed", error);
      setState("status", "error");
    }
  };

  /**
   * Shows a lost connection at once and forgets presence, which nobody then reports; when the
   * connection returns, catches up with what happened meanwhile.
   */
  const followConnection = (connection: GatewayConnectionState) => {
    if (!started) return;
    if (connection === "reconnecting") {
      clearTimeout(restoredTimer);
      setState({ connection: "offline", presence: {} });
    } else if (connection === "connected" && state.connection === "offline") {
      setState("connection", "restored");
      restoredTimer = setTimeout(() => setState("connection", "online"), RESTORED_NOTICE_MS);
      void catchUp();
    }
  };

  /**
   * Events sent while the connection was down are lost: read again what the service holds (the
   * list, the requests, presence and the newest page of every opened conversation). A start-up
   * that failed is run again.
   */
  const catchUp = async () => {
    if (state.status === "error") return bootstrap();
    // A start-up still under way goes on by itself over the new connection.
    if (state.status !== "ready") return;
    try {
      await gateway.sendCommand("UPDATE_PRESENCE", { status: "online" });
      await store.loadConversations();
      await loadRequests();
      await Promise.all(Object.keys(messages()).map((id) => refreshNewest(id)));
    } catch (error) {
      if (started) console.warn("chat catch-up failed", error);
    }
    void store.refreshPresence([...tracked]);
  };

  /**
   * Lays the newest page over a conversation's loaded messages: what is older than the page stays,
   * unless the page does not reach back to it (then the page alone, with older history to load).
   */
  const refreshNewest = async (conversationId: string, evenUnopened = false) => {
    const { messages: newest, has_more } = await gateway.sendCommand<{ messages: unknown; has_more: unknown }>(
      "FETCH_HISTORY",
      {
        conversation_id: conversationId,
      },
    );
    const loaded = loadedMessages(conversationId) ?? (evenUnopened ? [] : undefined);
    if (!started || !loaded) return;
    const page = validItems(newest, isChatMessage, "chat message").reverse();
    const joinAt = page.length === 0 ? loaded.length : loaded.findIndex((m) => m.message_id === page[0]!.message_id);
    if (joinAt < 0 && has_more) {
      setMessages(conversationId, page);
      setState("hasMore", conversationId, true);
    } else {
      setMessages(conversationId, [...loaded.slice(0, Math.max(joinAt, 0)), ...page]);
      if (joinAt < 0) setState("hasMore", conversationId, false);
    }
  };

  const loadRequests = async () => {
    const { requests } = await gateway.sendCommand<{ requests: unknown }>("FETCH_DM_REQUESTS", {});
    if (started) setState("dmRequests", validItems(requests, isDmRequest, "message request"));
  };

  const stop = () => {
    if (!started) return;
    started = false;
    clearTimeout(restoredTimer);
    for (const off of unsubscribe) off();
    unsubscribe = [];
    for (const timer of typingTimers.values()) clearTimeout(timer);
    typingTimers.clear();
    if (presenceTimer !== undefined) clearInterval(presenceTimer);
    presenceTimer = undefined;
    historyInFlight.clear();
    doubtfulSends.clear();
    gateway.disconnect();
    setState(reconcile(initialState()));
    setAllMessages({});
  };

  createEffect(
    on([wanted, identityId], ([isWanted, identity]) => {
      // Starting is a no-op once started, so one identity following another changes nothing.
      if (!identity) stop();
      else if (isWanted) start();
    }),
  );
  onCleanup(stop);

  // ---- operations ----------------------------------------------------------------------------

  const loadHistory = (conversationId: string, beforeId: string | undefined): Promise<void> => {
    const running = historyInFlight.get(conversationId);
    if (running) return running;
    const request = gateway
      .sendCommand<{ messages: unknown; has_more: unknown }>(
        "FETCH_HISTORY",
        beforeId === undefined
          ? { conversation_id: conversationId }
          : { conversation_id: conversationId, before_id: beforeId },
      )
      .then(({ messages, has_more }) => {
        if (!started) return;
        const page = validItems(messages, isChatMessage, "chat message").reverse();
        const loaded = loadedMessages(conversationId) ?? [];
        // A page never repeats a message already shown (a live one may have come first).
        const known = new Set(loaded.map((m) => m.message_id));
        setMessages(conversationId, [...page.filter((m) => !known.has(m.message_id)), ...loaded]);
        setState("hasMore", conversationId, has_more === true);
      })
      .finally(() => historyInFlight.delete(conversationId));
    historyInFlight.set(conversationId, request);
    return request;
  };

  const store: ChatStore = {
    state,

    ensure: () => setWanted(true),

    async loadConversations() {
      const { conversations } = await gateway.sendCommand<{ conversations: unknown }>("FETCH_CONVERSATIONS", {});
      if (started) setConversations(validItems(conversations, isConversation, "conversation"));
    },

    openConversation(conversationId) {
      if (state.messages[conversationId]) return Promise.resolve();
      return loadHistory(conversationId, undefined);
    },

    loadOlder(conversationId) {
      const list = state.messages[conversationId];
      if (!list || list.length === 0 || !state.hasMore[conversationId]) return Promise.resolve();
      return loadHistory(conversationId, list[0]!.message_id);
    },

    async send(conversationId, content) {
      if (!gateway.isConnected) throw new Error(NOT_CONNECTED);
      const doubt = doubtfulSends.get(conversationId);
      if (doubt?.content === content) {
        // The same text again after a send that may have landed: look before sending twice.
        await refreshNewest(conversationId, true);
        doubtfulSends.delete(conversationId);
        const viewer = identityId();
        const landed = loadedMessages(conversationId)?.some(
          (m) => m.sender_id === viewer && m.content === content && !doubt.known.has(m.message_id),
        );
        if (landed) return;
      }
      const known = new Set((loadedMessages(conversationId) ?? []).map((m) => m.message_id));
      try {
        await gateway.sendCommand("SEND_MESSAGE", {
          conversation_id: conversationId,
          content,
          attachments: [],
          mentions: [],
        });
        doubtfulSends.delete(conversationId);
      } catch (error) {
        if (mayHaveReachedService(error)) doubtfulSends.set(conversationId, { content, known });
        else doubtfulSends.delete(conversationId);
        throw error;
      }
    },

    async markRead(conversationId) {
      const last = state.messages[conversationId]?.at(-1);
      if (!last) return;
      const conversation = state.conversations.find((c) => c.id === conversationId);
      if (conversation && conversation.unread_count === 0) return;
      await gateway.sendCommand("MARK_READ", { conversation_id: conversationId, message_id: last.message_id });
    },

    notifyTyping(conversationId) {
      gateway.sendCommand("START_TYPING", { conversation_id: conversationId }).catch(() => {});
    },

    async createDm(userId) {
      const { conversation_id } = await gateway.sendCommand<{ conversation_id: unknown }>("CREATE_CONVERSATION", {
        conversation_type: "Dm",
        member_ids: [userId],
      });
      if (!isText(conversation_id)) throw new Error("the new conversation came without an id");
      await store.loadConversations();
      return conversation_id;
    },

    async approveDm(requestId) {
      await gateway.sendCommand("APPROVE_DM", { request_id: requestId });
      dropRequest(requestId);
      await store.loadConversations();
    },

    async rejectDm(requestId) {
      await gateway.sendCommand("REJECT_DM", { request_id: requestId });
      dropRequest(requestId);
    },

    fetchStats: (conversationId) =>
      gateway.sendCommand<ConversationStats>("CONVERSATION_STATS", { conversation_id: conversationId }),

    async refreshPresence(userIds) {
      for (const id of userIds) tracked.add(id);
      if (userIds.length === 0) return;
      try {
        const { presences } = await gateway.sendCommand<{ presences: unknown }>("SUBSCRIBE_PRESENCE", {
          user_ids: [...userIds],
        });
        if (!started) return;
        setState(
          produce((s) => {
            for (const { user_id, status } of validItems(presences, isPresence, "presence"))
              s.presence[user_id] = status;
          }),
        );
      } catch (error) {
        console.warn("presence refresh failed", error);
      }
    },

    dispose: stop,
  };
  return store;
}

function logEventFailure(error: unknown): void {
  console.error("reloading the conversations failed", error);
}

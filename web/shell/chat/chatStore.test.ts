import { createRoot, createSignal } from "solid-js";
import { unwrap } from "solid-js/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GatewayCommandError, RequestTimeoutError } from "../../sdk";
import { createChatStore, NOT_CONNECTED, RESTORED_NOTICE_MS, type ChatStore } from "./chatStore";
import { conversation, FakeGateway, message } from "./testing";
import type { ChatMessage, Conversation } from "./chatTypes";

const VIEWER = "u-me";

interface Setup {
  store: ChatStore;
  gateway: FakeGateway;
  setIdentity(id: string | null): void;
  dispose(): void;
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A started, ready store holding the given conversations (and the opened histories). */
async function setup(
  options: { conversations?: Conversation[]; history?: Record<string, ChatMessage[]> } = {},
): Promise<Setup> {
  const gateway = new FakeGateway();
  gateway.auto.set("UPDATE_PRESENCE", () => ({}));
  gateway.auto.set("FETCH_CONVERSATIONS", () => ({ conversations: structuredClone(options.conversations ?? []) }));
  gateway.auto.set("FETCH_DM_REQUESTS", () => ({ requests: [] }));
  gateway.auto.set("FETCH_HISTORY", (p) => ({
    messages: [...(options.history?.[p.conversation_id as string] ?? [])].reverse(),
    has_more: false,
  }));
  let result!: Setup;
  createRoot((dispose) => {
    const [identity, setIdentity] = createSignal<string | null>(VIEWER);
    const store = createChatStore({ gateway, identityId: identity });
    result = { store, gateway, setIdentity, dispose };
  });
  result.store.ensure();
  await vi.waitFor(() => expect(result.store.state.status).toBe("ready"));
  for (const id of Object.keys(options.history ?? {})) await result.store.openConversation(id);
  gateway.auto.delete("FETCH_HISTORY");
  return result;
}

const ids = (list: readonly { message_id: string }[] | undefined) => list?.map((m) => m.message_id);

describe("chat store: start, stop and the bootstrap", () => {
  it("connects only once wanted with an identity, and stops and empties on sign-out", async () => {
    const { store, gateway, setIdentity, dispose } = await setup({ conversations: [conversation("c1")] });
    expect(gateway.connects).toBe(1);
    expect(gateway.handlerCount()).toBe(12);
    expect(store.state.conversations.map((c) => c.id)).toEqual(["c1"]);

    setIdentity("u-someone-else");
    expect(gateway.connects).toBe(1);
    expect(gateway.disconnects).toBe(0);

    setIdentity(null);
    expect(gateway.disconnects).toBe(1);
    expect(gateway.handlerCount()).toBe(0);
    expect({ ...unwrap(store.state), messages: store.state.messages }).toEqual({
      status: "idle",
      connection: "online",
      conversations: [],
      messages: {},
      hasMore: {},
      typing: {},
      presence: {},
      dmRequests: [],
    });
    setIdentity(null);
    expect(gateway.disconnects).toBe(1);

    setIdentity(VIEWER);
    await vi.waitFor(() => expect(store.state.status).toBe("ready"));
    expect(gateway.connects).toBe(2);
    dispose();
    expect(gateway.disconnects).toBe(2);
  });

  it("a failed bootstrap shows the error and runs again once a lost connection returns", async () => {
    const gateway = new FakeGateway();
    gateway.auto.set("UPDATE_PRESENCE", () => ({}));
    gateway.auto.set("FETCH_CONVERSATIONS", () => {
      throw new Error("boom");
    });
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const store = createRoot(() => createChatStore({ gateway, identityId: () => VIEWER }));
    expect(gateway.connects).toBe(0);
    store.ensure();
    await vi.waitFor(() => expect(store.state.status).toBe("error"));
    expect(error).toHaveBeenCalledWith("chat bootstrap failed", expect.any(Error));
    expect(gateway.names()).toEqual([]);
    gateway.auto.set("FETCH_CONVERSATIONS", () => ({ conversations: [conversation("c1")] }));
    gateway.auto.set("FETCH_DM_REQUESTS", () => ({ requests: [] }));
    gateway.setConnection("reconnecting");
    gateway.setConnection("connected");
    await vi.waitFor(() => expect(store.state.status).toBe("ready"));
    expect(store.state.conversations.map((c) => c.id)).toEqual(["c1"]);
    error.mockRestore();
  });
});

describe("chat store: data from the gateway", () => {
  it.each([
    ["a message whose content is a number", "MESSAGE_CREATE", { message: { ...message("m9"), content: 42 } }],
    [
      "a message whose content is an object",
      "MESSAGE_CREATE",
      { message: { ...message("m9"), content: { text: "x" } } },
    ],
    ["a message whose content is null", "MESSAGE_CREATE", { message: { ...message("m9"), content: null } }],
    ["a message without an id", "MESSAGE_CREATE", { message: { ...message("m9"), message_id: undefined } }],
    ["an edit whose content is not text", "MESSAGE_UPDATE", { conversation_id: "c1", message_id: "m1", content: 7 }],
    [
      "a conversation whose id is a number",
      "CONVERSATION_CREATE",
      { conversation: { ...conversation("c9"), id: 9 }, members: [{ user_id: VIEWER }] },
    ],
    ["a request without a requester", "DM_REQUEST_RECEIVED", { request_id: "r1", conversation_id: "c9" }],
    ["a payload that is not an object", "MESSAGE_DELETE", "m1"],
  ])("drops %s with one console line and keeps the rest", async (_name, event, payload) => {
    const { store, gateway } = await setup({ conversations: [conversation("c1")], history: { c1: [message("m1")] } });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    gateway.emit(event, payload);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith(`dropped a malformed ${event} event`, payload);
    expect(ids(store.state.messages.c1)).toEqual(["m1"]);
    expect(store.state.messages.c1![0]!.content).toBe("text m1");
    expect([store.state.conversations.map((c) => c.id), store.state.dmRequests]).toEqual([["c1"], []]);
    gateway.emit("MESSAGE_CREATE", { message: message("m2") });
    expect(ids(store.state.messages.c1)).toEqual(["m1", "m2"]);
  });

  it("drops malformed items of the list, history, requests and presence answers, one line each", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const gateway = new FakeGateway();
    gateway.auto.set("UPDATE_PRESENCE", () => ({}));
    gateway.auto.set("FETCH_CONVERSATIONS", () => ({ conversations: [conversation("c1"), { id: "c2" }, null] }));
    gateway.auto.set("FETCH_DM_REQUESTS", () => ({ requests: "none" }));
    gateway.auto.set("FETCH_HISTORY", () => ({
      messages: [message("m2"), { ...message("m1"), content: 1 }],
      has_more: false,
    }));
    gateway.auto.set("SUBSCRIBE_PRESENCE", () => ({
      presences: [
        { user_id: "u-a", status: "online" },
        { user_id: "u-b", status: 3 },
      ],
    }));
    const store = createRoot(() => createChatStore({ gateway, identityId: () => VIEWER }));
    store.ensure();
    await vi.waitFor(() => expect(store.state.status).toBe("ready"));
    await store.openConversation("c1");
    await store.refreshPresence(["u-a", "u-b"]);
    expect(store.state.conversations.map((c) => c.id)).toEqual(["c1"]);
    expect(ids(store.state.messages.c1)).toEqual(["m2"]);
    expect([store.state.dmRequests, store.state.presence]).toEqual([[], { "u-a": "online" }]);
    expect(warn.mock.calls.map((call) => call[0])).toEqual([
      "dropped a malformed conversation",
      "dropped a malformed conversation",
      "dropped a malformed message request list",
      "dropped a malformed chat message",
      "dropped a malformed presence",
    ]);
  });
});

describe("chat store: a lost connection", () => {
  afterEach(() => vi.useRealTimers());

  it("shows offline at once and forgets presence, then back online for a moment", async () => {
    const { store, gateway } = await setup({ conversations: [conversation("c1")] });
    gateway.auto.set("SUBSCRIBE_PRESENCE", (p) => ({
      presences: (p.user_ids as string[]).map((user_id) => ({ user_id, status: "online" })),
    }));
    await store.refreshPresence(["u-a"]);
    expect(store.state.presence).toEqual({ "u-a": "online" });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    gateway.setConnection("reconnecting");
    expect([store.state.connection, store.state.presence]).toEqual(["offline", {}]);
    gateway.setConnection("connected");
    expect(store.state.connection).toBe("restored");
    await vi.advanceTimersByTimeAsync(RESTORED_NOTICE_MS);
    expect(store.state.connection).toBe("online");
    // Presence is asked for again for everyone tracked, and the viewer is online again.
    expect(store.state.presence).toEqual({ "u-a": "online" });
    expect(gateway.names()).toEqual([]);
  });

  const older = Array.from({ length: 5 }, (_, i) => message(`m${i + 1}`));
  it.each([
    [
      "the newest page reaches back into what is loaded: the rest stays",
      older.slice(2).concat(message("m6"), message("m7")),
      false,
      ["m1", "m2", "m3", "m4", "m5", "m6", "m7"],
      false,
    ],
    ["a message deleted meanwhile goes", [older[3]!, message("m6")], true, ["m1", "m2", "m3", "m4", "m6"], false],
    [
      "more was written than one page: the page alone, older history to load",
      [message("m20"), message("m21")],
      true,
      ["m20", "m21"],
      true,
    ],
  ])("catches up the opened conversations and the list: %s", async (_name, newest, hasMore, expected, expectMore) => {
    const { store, gateway } = await setup({ conversations: [conversation("c1")], history: { c1: older } });
    gateway.setConnection("reconnecting");
    gateway.auto.set("FETCH_CONVERSATIONS", () => ({
      conversations: [conversation("c1", { unread_count: 2 }), conversation("c2")],
    }));
    gateway.auto.set("FETCH_HISTORY", () => ({ messages: [...newest].reverse(), has_more: hasMore }));
    gateway.setConnection("connected");
    await vi.waitFor(() => expect(ids(store.state.messages.c1)).toEqual(expected));
    expect(store.state.hasMore.c1).toBe(expectMore);
    expect(store.state.conversations.map((c) => [c.id, c.unread_count])).toEqual([
      ["c1", 2],
      ["c2", 0],
    ]);
  });
});

describe("chat store: event reducers", () => {
  const c = (id: string, at: string | null, extra: Partial<Conversation> = {}) =>
    conversation(id, { last_message_at: at, created_at: "2025-01-01T00:00:00Z", ...extra });

  // Each row: the start, the events in order, and what the state holds afterwards.
  const cases: {
    name: string;
    conversations: Conversation[];
    history?: Record<string, ChatMessage[]>;
    events: [string, unknown][];
    expectOrder?: string[];
    expectMessages?: Record<string, string[] | undefined>;
    expectConversation?: [string, Partial<Conversation>];
    expectDmRequests?: string[];
  }[] = [
    {
      name: "a message for a conversation never opened moves it up and raises its unread count, storing nothing",
      conversations: [c("c1", "2025-02-02T00:00:00Z"), c("c2", "2025-02-01T00:00:00Z")],
      events: [["MESSAGE_CREATE", { message: message("m9", "c2", { created_at: "2025-02-03T00:00:00Z" }) }]],
      expectOrder: ["c2", "c1"],
      expectMessages: { c2: undefined },
      expectConversation: ["c2", { unread_count: 1, message_count: 1, last_message_id: "m9" }],
    },
    {
      name: "the viewer's own message raises no unread count",
      conversations: [c("c1", null)],
      events: [["MESSAGE_CREATE", { message: message("m1", "c1", { sender_id: VIEWER }) }]],
      expectConversation: ["c1", { unread_count: 0, message_count: 1 }],
    },
    {
      name: "a message already loaded, or arrived live, is replaced in place and still counts; a deleted one comes back",
      conversations: [c("c1", null, { message_count: 2 })],
      history: { c1: [message("m1"), message("m2")] },
      events: [
        ["MESSAGE_CREATE", { message: message("m3") }],
        ["MESSAGE_CREATE", { message: message("m1", "c1", { content: "edited" }) }],
        ["MESSAGE_CREATE", { message: message("m3", "c1", { content: "again" }) }],
        ["MESSAGE_DELETE", { conversation_id: "c1", message_id: "m2" }],
        ["MESSAGE_CREATE", { message: message("m2") }],
      ],
      expectMessages: { c1: ["m1", "m3", "m2"] },
      expectConversation: ["c1", { message_count: 6 }],
    },
    {
      name: "update and delete change only loaded messages",
      conversations: [c("c1", null)],
      history: { c1: [message("m1"), message("m2")] },
      events: [
        ["MESSAGE_DELETE", { conversation_id: "c1", message_id: "m1" }],
        ["MESSAGE_DELETE", { conversation_id: "c-unknown", message_id: "m2" }],
        ["MESSAGE_UPDATE", { conversation_id: "c1", message_id: "m-absent", content: "x", edited_at: "t" }],
      ],
      expectMessages: { c1: ["m2"], "c-unknown": undefined },
    },
    {
      name: "a read state of the viewer clears the unread count; another user's changes nothing",
      conversations: [c("c1", null, { unread_count: 4 }), c("c2", null, { unread_count: 2 })],
      events: [
        ["READ_STATE_UPDATE", { user_id: VIEWER, conversation_id: "c1", message_id: "m5" }],
        ["READ_STATE_UPDATE", { user_id: "u-other", conversation_id: "c2", message_id: "m5" }],
      ],
      expectConversation: ["c1", { unread_count: 0, last_read_message_id: "m5" }],
    },
    {
      name: "a created conversation without the viewer is ignored; with the viewer it goes first",
      conversations: [c("c1", "2025-02-02T00:00:00Z")],
      events: [
        ["CONVERSATION_CREATE", { conversation: c("cx", null), members: [{ user_id: "u-other" }] }],
        [
          "CONVERSATION_CREATE",
          {
            conversation: c("c0", null, { created_at: "2020-01-01T00:00:00Z" }),
            members: [
              {
                user_id: VIEWER,
                role: "owner",
                notification_level: "all",
                last_read_message_id: null,
                last_read_at: null,
                unread_count: 0,
                muted_until: null,
              },
            ],
          },
        ],
      ],
      expectOrder: ["c0", "c1"],
      expectConversation: ["c0", { role: "owner" }],
    },
    {
      name: "deleting a conversation or removing the viewer drops it and its messages",
      conversations: [c("c1", null), c("c2", null), c("c3", null)],
      history: { c1: [message("m1")], c2: [message("m2", "c2")] },
      events: [
        ["CONVERSATION_DELETE", { conversation_id: "c1" }],
        ["MEMBER_REMOVE", { user_id: VIEWER, conversation_id: "c2" }],
        ["MEMBER_REMOVE", { user_id: "u-other", conversation_id: "c3" }],
      ],
      expectOrder: ["c3"],
      expectMessages: { c1: undefined, c2: undefined },
    },
    {
      name: "a request received twice is listed once, newest first; a rejected one goes with its conversation but keeps messages",
      conversations: [c("c1", null), c("c4", null)],
      history: { c4: [message("m4", "c4")] },
      events: [
        [
          "DM_REQUEST_RECEIVED",
          { request_id: "r1", requester_id: "u-a", conversation_id: "c4", first_message_preview: "hi" },
        ],
        [
          "DM_REQUEST_RECEIVED",
          { request_id: "r2", requester_id: "u-b", conversation_id: "c5", first_message_preview: null },
        ],
        [
          "DM_REQUEST_RECEIVED",
          { request_id: "r1", requester_id: "u-a", conversation_id: "c4", first_message_preview: "hi" },
        ],
        ["DM_REJECTED", { request_id: "r1", conversation_id: "c4" }],
      ],
      expectOrder: ["c1"],
      expectMessages: { c4: ["m4"] },
      expectDmRequests: ["r2"],
    },
  ];

  it.each(cases)("$name", async (row) => {
    const { store, gateway } = await setup({ conversations: row.conversations, history: row.history });
    for (const [event, payload] of row.events) gateway.emit(event, payload);
    if (row.expectOrder) expect(store.state.conversations.map((x) => x.id)).toEqual(row.expectOrder);
    for (const [id, expected] of Object.entries(row.expectMessages ?? {}))
      expect(ids(store.state.messages[id])).toEqual(expected);
    if (row.expectConversation) {
      const [id, fields] = row.expectConversation;
      expect(store.state.conversations.find((x) => x.id === id)).toMatchObject(fields);
    }
    if (row.expectDmRequests) expect(store.state.dmRequests.map((r) => r.id)).toEqual(row.expectDmRequests);
  });

  it("keeps a conversation's record when the list is reloaded and only its fields change", async () => {
    const { store, gateway } = await setup({ conversations: [conversation("c1"), conversation("c2")] });
    const before = store.state.conversations.find((x) => x.id === "c1");
    gateway.auto.set("FETCH_CONVERSATIONS", () => ({
      conversations: [conversation("c1", { unread_count: 3 }), conversation("c2")],
    }));
    await store.loadConversations();
    const after = store.state.conversations.find((x) => x.id === "c1");
    expect(after).toBe(before);
    expect(after?.unread_count).toBe(3);
  });
});

describe("chat store: typing", () => {
  beforeEach(() =>
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] }),
  );
  afterEach(() => vi.useRealTimers());

  it("lists a typist until 8 s after their last notice, or until their message; never the viewer", async () => {
    const gateway = new FakeGateway();
    gateway.auto.set("UPDATE_PRESENCE", () => ({}));
    gateway.auto.set("FETCH_CONVERSATIONS", () => ({ conversations: [conversation("c1")] }));
    gateway.auto.set("FETCH_DM_REQUESTS", () => ({ requests: [] }));
    const store = createRoot(() => createChatStore({ gateway, identityId: () => VIEWER }));
    store.ensure();
    await vi.advanceTimersByTimeAsync(0);

    const typing = (user: string) => gateway.emit("TYPING_START", { conversation_id: "c1", user_id: user });
    typing("u-a");
    typing(VIEWER);
    await vi.advanceTimersByTimeAsync(5_000);
    typing("u-a");
    typing("u-b");
    expect(store.state.typing.c1).toEqual(["u-a", "u-b"]);
    await vi.advanceTimersByTimeAsync(7_999);
    expect(store.state.typing.c1).toEqual(["u-a", "u-b"]);
    gateway.emit("MESSAGE_CREATE", { message: message("m1", "c1", { sender_id: "u-b" }) });
    expect(store.state.typing.c1).toEqual(["u-a"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.state.typing.c1).toEqual([]);
  });
});

describe("chat store: history", () => {
  it("overlapping older-history requests for one conversation fetch the page once, and a page never repeats a message", async () => {
    const { store, gateway } = await setup({ conversations: [conversation("c1")] });
    gateway.auto.delete("FETCH_HISTORY");
    const opening = store.openConversation("c1");
    void store.openConversation("c1");
    expect(gateway.names()).toEqual(["FETCH_HISTORY"]);
    gateway.sent.shift()!.resolve({ messages: [message("m4"), message("m3")], has_more: true });
    await opening;

    // Every scroll event at the very top asks; only one request goes out.
    const first = store.loadOlder("c1");
    const second = store.loadOlder("c1");
    expect(gateway.sent.map((s) => s.payload)).toEqual([{ conversation_id: "c1", before_id: "m3" }]);
    // A live message arrived meanwhile, and the service's page overlaps what is loaded.
    gateway.emit("MESSAGE_CREATE", { message: message("m5") });
    gateway.sent.shift()!.resolve({ messages: [message("m3"), message("m2"), message("m1")], has_more: false });
    await Promise.all([first, second]);
    expect(ids(store.state.messages.c1)).toEqual(["m1", "m2", "m3", "m4", "m5"]);
    expect(store.state.hasMore.c1).toBe(false);

    await store.loadOlder("c1");
    expect(gateway.sent).toEqual([]);
  });

  it("a failed opening leaves no entry, so opening again asks again", async () => {
    const { store, gateway } = await setup({ conversations: [conversation("c1")] });
    const opening = store.openConversation("c1");
    gateway.sent.shift()!.reject(new Error("Connection closed"));
    await expect(opening).rejects.toThrow("Connection closed");
    expect(store.state.messages.c1).toBeUndefined();
    void store.openConversation("c1");
    expect(gateway.names()).toEqual(["FETCH_HISTORY"]);
  });
});

describe("chat store: commands", () => {
  it("marks read only what needs it: nothing without messages or with no unread", async () => {
    const { store, gateway } = await setup({
      conversations: [
        conversation("c1", { unread_count: 0 }),
        conversation("c2", { unread_count: 2 }),
        conversation("c3", { unread_count: 1 }),
      ],
      history: { c1: [message("m1")], c2: [message("m2", "c2"), message("m3", "c2", { deleted: true })] },
    });
    await store.markRead("c1");
    await store.markRead("c3");
    void store.markRead("c2");
    expect(gateway.sent.map((s) => [s.name, s.payload])).toEqual([
      ["MARK_READ", { conversation_id: "c2", message_id: "m3" }],
    ]);
  });

  it("a send while the connection is down fails at once and sends nothing", async () => {
    const { store, gateway } = await setup({ conversations: [conversation("c1")] });
    gateway.isConnected = false;
    await expect(store.send("c1", "hello")).rejects.toThrow(NOT_CONNECTED);
    expect(gateway.sent).toEqual([]);
    gateway.isConnected = true;
    void store.send("c1", "  hello  ");
    expect(gateway.sent.map((s) => s.payload)).toEqual([
      { conversation_id: "c1", content: "  hello  ", attachments: [], mentions: [] },
    ]);
  });

  it.each([
    [
      "the first attempt landed: nothing is sent again",
      new Error("Connection closed"),
      true,
      ["SEND_MESSAGE", "FETCH_HISTORY"],
    ],
    [
      "it did not land: sent once more",
      new Error("Connection closed"),
      false,
      ["SEND_MESSAGE", "FETCH_HISTORY", "SEND_MESSAGE"],
    ],
    ["it timed out unanswered and landed", new RequestTimeoutError(), true, ["SEND_MESSAGE", "FETCH_HISTORY"]],
    [
      "the service refused it: sent again without looking",
      new GatewayCommandError("Slow down"),
      false,
      ["SEND_MESSAGE", "SEND_MESSAGE"],
    ],
  ])("a retry after a failed send never makes a second copy: %s", async (_name, failure, landed, expected) => {
    const earlier = message("m1", "c1", { sender_id: VIEWER, content: "gg" });
    const { store, gateway } = await setup({ conversations: [conversation("c1")], history: { c1: [earlier] } });
    const names = vi.spyOn(gateway, "sendCommand");
    let attempts = 0;
    gateway.auto.set("SEND_MESSAGE", () => {
      attempts += 1;
      if (attempts === 1) throw failure;
      return {};
    });
    await expect(store.send("c1", "gg")).rejects.toBe(failure);
    const copy = message("m2", "c1", { sender_id: VIEWER, content: "gg" });
    gateway.auto.set("FETCH_HISTORY", () => ({ messages: landed ? [copy, earlier] : [earlier], has_more: false }));
    await store.send("c1", "gg");
    expect(names.mock.calls.map(([name]) => name)).toEqual(expected);
    expect(ids(store.state.messages.c1)).toEqual(landed ? ["m1", "m2"] : ["m1"]);
  });

  it("a failed approval keeps the request; a rejection drops it", async () => {
    const { store, gateway } = await setup();
    gateway.emit("DM_REQUEST_RECEIVED", { request_id: "r1", requester_id: "u-a", conversation_id: "c4" });
    gateway.emit("DM_REQUEST_RECEIVED", { request_id: "r2", requester_id: "u-b", conversation_id: "c5" });
    const approving = store.approveDm("r1");
    gateway.sent.shift()!.reject(new Error("Request not found"));
    await expect(approving).rejects.toThrow("Request not found");
    expect(store.state.dmRequests.map((r) => r.id)).toEqual(["r2", "r1"]);
    const rejecting = store.rejectDm("r2");
    gateway.sent.shift()!.resolve({});
    await rejecting;
    expect(store.state.dmRequests.map((r) => r.id)).toEqual(["r1"]);
  });

  it("tracks presence users: an empty list sends nothing, a failure only warns", async () => {
    const { store, gateway } = await setup();
    await store.refreshPresence([]);
    expect(gateway.sent).toEqual([]);
    const refreshing = store.refreshPresence(["u-a", "u-b"]);
    gateway.sent.shift()!.resolve({
      presences: [
        { user_id: "u-a", status: "online" },
        { user_id: "u-b", status: "offline" },
      ],
    });
    await refreshing;
    expect({ ...store.state.presence }).toEqual({ "u-a": "online", "u-b": "offline" });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const failing = store.refreshPresence(["u-a"]);
    gateway.sent.shift()!.reject(new Error("x"));
    await failing;
    expect(warn).toHaveBeenCalledWith("presence refresh failed", expect.any(Error));
    expect(store.state.presence["u-a"]).toBe("online");
    warn.mockRestore();
    await flush();
  });
});

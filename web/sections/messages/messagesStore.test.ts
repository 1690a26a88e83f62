import { createRoot } from "solid-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { PublicUser } from "../../sdk";
import { createChatStore, type Conversation, type DmRequest } from "../../shell/chat";
import { conversation, FakeGateway, message } from "../../shell/chat/testing";
import { createMessagesStore, type MessagesApi } from "./messagesStore";

const ME = "u-me";
const user = (id: string, displayName: string): PublicUser => ({
  id,
  username: id,
  displayName,
  avatarUrl: null,
  verified: false,
  level: 1,
  isFollowedByMe: false,
  followsMe: false,
  isFriend: true,
});

function fakeApi(overrides: Partial<MessagesApi> = {}): MessagesApi & { asked: string[] } {
  const asked: string[] = [];
  const api: MessagesApi = {
    friends: async () => [user("u-nyx", "Nyx")],
    person: async (userId) => {
      asked.push(userId);
      if (userId === "u-bramble") return { displayName: "Bramble", avatarUrl: "https://cdn.test/b.png" };
      throw new Error("no such profile");
    },
    ...overrides,
  };
  return Object.assign(api, { asked });
}

async function setup(api: MessagesApi, conversations: Conversation[] = [], requests: DmRequest[] = []) {
  const gateway = new FakeGateway();
  gateway.auto.set("UPDATE_PRESENCE", () => ({}));
  gateway.auto.set("SUBSCRIBE_PRESENCE", () => ({ presences: [] }));
  gateway.auto.set("FETCH_CONVERSATIONS", () => ({ conversations }));
  gateway.auto.set("FETCH_DM_REQUESTS", () => ({ requests }));
  gateway.auto.set("FETCH_HISTORY", () => ({ messages: [], has_more: false }));
  gateway.auto.set("MARK_READ", () => ({}));
  const { store, chat } = createRoot(() => {
    const chat = createChatStore({ gateway, identityId: () => ME });
    return { chat, store: createMessagesStore({ api, chat, viewerId: () => ME }) };
  });
  await vi.waitFor(() => expect(store.friends()).toBeDefined());
  await vi.waitFor(() => expect(chat.state.status).toBe("ready"));
  return { store, chat, gateway };
}

const request = (id: string, requesterId: string): DmRequest => ({
  id,
  requester_id: requesterId,
  recipient_id: ME,
  conversation_id: `conv-${id}`,
  status: "Pending",
  first_message_preview: null,
  created_at: "2025-01-01T00:00:00Z",
});

afterEach(() => vi.restoreAllMocks());

describe("the messages store", () => {
  it("lists direct and group conversations with their titles and pictures", async () => {
    const { store } = await setup(
      fakeApi({ friends: async () => [{ ...user("u-nyx", "Nyx"), avatarUrl: "https://cdn.test/n.png" }] }),
      [
        conversation("c1", { conversation_type: "Group", name: null, created_at: "2025-01-04T00:00:00Z" }),
        conversation("c2", { conversation_type: "Group", name: "raid night", created_at: "2025-01-03T00:00:00Z" }),
        conversation("c3", { dm_partner_id: "u-nyx", created_at: "2025-01-02T00:00:00Z" }),
        conversation("c4", { conversation_type: "Circle", created_at: "2025-01-01T00:00:00Z" }),
      ],
    );
    expect(store.listed().map((c) => [c.id, store.titleOf(c), store.avatarOf(c)])).toEqual([
      ["c1", "Group", undefined],
      ["c2", "raid night", undefined],
      ["c3", "Nyx", "https://cdn.test/n.png"],
    ]);
  });

  it("reads failed friends as no one", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { store } = await setup(fakeApi({ friends: async () => Promise.reject(new Error("down")) }), [
      conversation("c1", { dm_partner_id: "u-nyx" }),
    ]);
    expect(store.friends()).toEqual([]);
    expect(store.titleOf(store.listed()[0]!)).toBe("Unknown");
  });

  it("looks up requesters who are not friends, once each, and names the rest Unknown", async () => {
    const api = fakeApi();
    const { store, gateway } = await setup(
      api,
      [],
      [request("r1", "u-bramble"), request("r2", "u-nyx"), request("r3", "u-ghost")],
    );
    await vi.waitFor(() => expect(store.requester(request("r1", "u-bramble"))?.displayName).toBe("Bramble"));
    expect(store.requester(request("r2", "u-nyx"))?.displayName).toBe("Nyx");
    expect(store.requester(request("r3", "u-ghost"))).toBeUndefined();
    expect(store.nameOf("u-ghost")).toBe("Unknown");

    gateway.emit("DM_REQUEST_RECEIVED", { request_id: "r4", requester_id: "u-bramble", conversation_id: "c9" });
    await Promise.resolve();
    expect(api.asked.sort()).toEqual(["u-bramble", "u-ghost"]);
  });

  it("keeps a stranger's name on the conversation their accepted request opens", async () => {
    const { store, gateway } = await setup(fakeApi(), [], [request("r1", "u-bramble")]);
    await vi.waitFor(() => expect(store.requester(request("r1", "u-bramble"))?.displayName).toBe("Bramble"));
    gateway.auto.set("APPROVE_DM", () => ({}));
    gateway.auto.set("FETCH_CONVERSATIONS", () => ({
      conversations: [conversation("conv-r1", { dm_partner_id: "u-bramble" })],
    }));
    await store.act(request("r1", "u-bramble"), true);
    const opened = store.listed()[0]!;
    expect([store.titleOf(opened), store.avatarOf(opened)]).toEqual(["Bramble", "https://cdn.test/b.png"]);
    expect(store.userById().get("u-bramble")?.displayName).toBe("Bramble");
  });

  it("acts on one request at a time", async () => {
    const { store, gateway } = await setup(fakeApi(), [], [request("r1", "u-bramble"), request("r2", "u-ghost")]);
    const first = store.act(request("r1", "u-bramble"), true);
    expect(store.acting()).toBe("r1");
    await store.act(request("r2", "u-ghost"), false);
    expect(gateway.names()).toEqual(["APPROVE_DM"]);
    gateway.sent[0]!.resolve({});
    await first;
    expect(store.acting()).toBeUndefined();
  });

  it("opens the selected conversation and marks it read", async () => {
    const { store, gateway } = await setup(fakeApi(), [
      conversation("c1", { dm_partner_id: "u-nyx", unread_count: 1 }),
    ]);
    gateway.auto.set("FETCH_HISTORY", () => ({ messages: [message("m1", "c1")], has_more: false }));
    const read = vi.fn(() => ({}));
    gateway.auto.set("MARK_READ", read);
    store.select("c1");
    expect(store.selected()?.id).toBe("c1");
    await vi.waitFor(() => expect(read).toHaveBeenCalledWith({ conversation_id: "c1", message_id: "m1" }));
  });
});

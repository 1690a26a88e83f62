import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { Conversation } from "../../shell/chat";
import { renderWithChat } from "../../shell/chat/renderWithChat";
import { conversation, FakeGateway } from "../../shell/chat/testing";
import type { MessagesApi } from "./messagesStore";
import { MessagesView } from "./MessagesView";
import { stubResizeObserver } from "../../ui/testing/resizeObserver";

const api: MessagesApi = {
  friends: async () => [
    {
      id: "u-nyx",
      username: "nyx",
      displayName: "Nyx",
      avatarUrl: null,
      verified: false,
      level: 1,
      isFollowedByMe: false,
      followsMe: false,
      isFriend: true,
    },
  ],
  person: async (userId) => {
    if (userId === "u-bramble") return { displayName: "Bramble", avatarUrl: null };
    if (userId === "u-slow") return slowLookup;
    throw new Error("no such profile");
  },
};

let answerSlowLookup = (_person: { displayName: string; avatarUrl: null }) => {};
const slowLookup = new Promise<{ displayName: string; avatarUrl: null }>((resolve) => (answerSlowLookup = resolve));

let dispose = () => {};
beforeEach(stubResizeObserver);
afterEach(() => {
  dispose();
  document.body.innerHTML = "";
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

async function mount(options: { conversations: Conversation[]; bootstrap: "ready" | "error" | "connecting" }) {
  const gateway = new FakeGateway();
  gateway.auto.set("UPDATE_PRESENCE", () => ({}));
  gateway.auto.set("SUBSCRIBE_PRESENCE", () => ({ presences: [] }));
  gateway.auto.set("FETCH_CONVERSATIONS", () => ({ conversations: options.conversations }));
  if (options.bootstrap === "ready") gateway.auto.set("FETCH_DM_REQUESTS", () => ({ requests: [] }));
  if (options.bootstrap === "error") {
    vi.spyOn(console, "error").mockImplementation(() => {});
    gateway.auto.set("FETCH_DM_REQUESTS", () => {
      throw new Error("down");
    });
  }
  const rendered = renderWithChat(() => <MessagesView api={api} />, { gateway, identityId: "u-me" });
  dispose = rendered.dispose;
  const { host, chat: store } = rendered;
  await vi.waitFor(() => expect(host.querySelector("button")).not.toBeNull());
  return { host, gateway, store };
}

const rows = (host: HTMLElement) => [...host.querySelectorAll("[data-conversation-id]")].map((row) => row.textContent);

it.each([
  {
    bootstrap: "connecting" as const,
    conversations: [conversation("c1", { dm_partner_id: "u-nyx" })],
    shown: ["NNyx"],
    note: undefined,
  },
  { bootstrap: "connecting" as const, conversations: [], shown: [], note: "Connecting…" },
  { bootstrap: "ready" as const, conversations: [], shown: [], note: "No DMs yet. Hit up your people." },
  {
    bootstrap: "error" as const,
    conversations: [conversation("c1")],
    shown: [],
    note: "Chat didn't connect. Try again.",
  },
  {
    bootstrap: "ready" as const,
    conversations: [
      conversation("c1", { conversation_type: "Group", name: null, created_at: "2025-01-03T00:00:00Z" }),
      conversation("c2", { dm_partner_id: "u-stranger", created_at: "2025-01-02T00:00:00Z" }),
      conversation("c3", { conversation_type: "Circle", created_at: "2025-01-01T00:00:00Z" }),
    ],
    shown: ["GGroup", "UUnknown"],
    note: undefined,
  },
])("status $bootstrap with $conversations.length conversations shows $shown / $note", async (row) => {
  const { host } = await mount(row);
  await vi.waitFor(() => expect(rows(host).map((text) => text?.replace(/\d+w$/, ""))).toEqual(row.shown));
  if (row.note) await vi.waitFor(() => expect(host.textContent).toContain(row.note));
});

it("shows message requests with names, one action at a time, and typing under a row", async () => {
  const { host, gateway } = await mount({
    bootstrap: "ready",
    conversations: [conversation("c1", { dm_partner_id: "u-nyx" })],
  });
  await vi.waitFor(() => expect(rows(host)).toHaveLength(1));
  gateway.emit("DM_REQUEST_RECEIVED", {
    request_id: "r1",
    requester_id: "u-bramble",
    conversation_id: "c4",
    first_message_preview: "castle?",
  });
  gateway.emit("DM_REQUEST_RECEIVED", { request_id: "r2", requester_id: "u-ghost", conversation_id: "c5" });
  await vi.waitFor(() => expect(host.querySelector("[data-request-id=r1]")?.textContent).toContain("Bramble"));
  expect(host.querySelector("[data-request-id=r1]")?.textContent).toContain("castle?");
  expect(host.querySelector("[data-request-id=r2]")?.textContent).toContain("Unknown");

  const buttons = () => [...host.querySelectorAll<HTMLButtonElement>("[data-request-id] button")];
  buttons()[0]!.click();
  expect(buttons().every((b) => b.disabled)).toBe(true);
  buttons()[3]!.click();
  expect(gateway.names().filter((n) => n.endsWith("_DM"))).toEqual(["APPROVE_DM"]);

  gateway.emit("TYPING_START", { conversation_id: "c1", user_id: "u-nyx" });
  await vi.waitFor(() => expect(rows(host)[0]).toContain("Nyx is typing…"));
});

it("keeps the view and the focus while a new requester's name is looked up, and shows the request once it is", async () => {
  const { host, gateway } = await mount({
    bootstrap: "ready",
    conversations: [conversation("c1", { dm_partner_id: "u-nyx" })],
  });
  await vi.waitFor(() => expect(rows(host)).toHaveLength(1));
  const row = host.querySelector<HTMLButtonElement>("[data-conversation-id=c1]")!;
  row.focus();
  gateway.emit("DM_REQUEST_RECEIVED", { request_id: "r1", requester_id: "u-slow", conversation_id: "c4" });
  await Promise.resolve();
  expect([row.isConnected, document.activeElement, host.querySelector("[data-request-id]")]).toEqual([true, row, null]);

  answerSlowLookup({ displayName: "Sloane", avatarUrl: null });
  await vi.waitFor(() => expect(host.querySelector("[data-request-id=r1]")?.textContent).toContain("Sloane"));
  expect(document.activeElement).toBe(row);
});

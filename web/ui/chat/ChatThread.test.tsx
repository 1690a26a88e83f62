import { createRoot, createSignal, type JSX } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createChatStore } from "../../shell/chat";
import { conversation, FakeGateway, message } from "../../shell/chat/testing";
import { ChatThread, type ThreadChat } from "./ChatThread";
import type { ChatPerson } from "./typingLine";
import { stubResizeObserver } from "../testing/resizeObserver";

const openUrl = vi.hoisted(() => vi.fn(() => Promise.resolve()));
vi.mock("../../platform", async (original) => ({ ...(await original<object>()), openUrl }));

const VIEWER = "u-me";
let dispose = () => {};
beforeEach(stubResizeObserver);
afterEach(() => {
  vi.useRealTimers();
  dispose();
  document.body.innerHTML = "";
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

async function mount(
  view: (thread: { chat: ThreadChat; viewerId: string }) => JSX.Element,
  history: Record<string, ReturnType<typeof message>[]> = {},
) {
  const gateway = new FakeGateway();
  gateway.auto.set("UPDATE_PRESENCE", () => ({}));
  gateway.auto.set("FETCH_CONVERSATIONS", () => ({
    conversations: Object.keys(history).map((id) => conversation(id, { unread_count: 0 })),
  }));
  gateway.auto.set("FETCH_DM_REQUESTS", () => ({ requests: [] }));
  gateway.auto.set("FETCH_HISTORY", (p) => ({
    messages: [...(history[p.conversation_id as string] ?? [])].reverse(),
    has_more: false,
  }));
  gateway.auto.set("START_TYPING", () => ({}));
  const store = createRoot(() => createChatStore({ gateway, identityId: () => VIEWER }));
  store.ensure();
  await vi.waitFor(() => expect(store.state.status).toBe("ready"));
  for (const id of Object.keys(history)) await store.openConversation(id);
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(() => view({ chat: store, viewerId: VIEWER }), host);
  // The messages are drawn in the next animation frame.
  await new Promise((resolve) => requestAnimationFrame(resolve));
  return { host, gateway, store };
}

const people = new Map<string, ChatPerson>([
  ["u-a", { displayName: "Nyx", avatarUrl: null }],
  ["u-b", { displayName: "Kestrel", avatarUrl: null }],
]);

const input = (host: HTMLElement) => host.querySelector("textarea")!;
const type = (host: HTMLElement, text: string) => {
  input(host).value = text;
  input(host).dispatchEvent(new InputEvent("input", { bubbles: true }));
};
const pressEnter = (host: HTMLElement, shiftKey = false) =>
  input(host).dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", shiftKey, bubbles: true, cancelable: true }));
const sendButton = (host: HTMLElement) => host.querySelector<HTMLButtonElement>("button[type=submit]")!;

describe("ChatThread: the messages", () => {
  it("draws sender lines once per run of another member, system lines, and no deleted messages", async () => {
    const history = {
      c1: [
        message("m1", "c1", { sender_id: "u-a" }),
        message("m2", "c1", { sender_id: "u-b", deleted: true }),
        message("m3", "c1", { sender_id: "u-a" }),
        message("m4", "c1", { sender_id: "u-a" }),
        message("m5", "c1", { sender_id: VIEWER }),
        message("m6", "c1", { sender_id: "u-z", content_type: "System", content: "Kestrel joined" }),
        message("m7", "c1", { sender_id: "u-z", content: "<b>not bold</b>" }),
      ],
    };
    const { host } = await mount(
      (thread) => <ChatThread {...thread} conversationId="c1" title="Night Owls" userById={people} showSenders />,
      history,
    );
    const texts = [...host.querySelectorAll("[data-message-id]")].map((el) => el.getAttribute("data-message-id"));
    expect(texts).toEqual(["m1", "m3", "m4", "m5", "m7"]);
    const senders = [...host.querySelectorAll("[data-sender]")].map((el) => el.textContent);
    expect(senders).toEqual(["NNyx", "UUnknown"]);
    expect(host.querySelector("p")?.textContent).toBe("Kestrel joined");
    expect(host.querySelector("[data-message-id=m7]")?.innerHTML).toBe("&lt;b&gt;not bold&lt;/b&gt;");
  });

  it("draws messages as they arrive, edited, deleted, or deleted already, and after a switch", async () => {
    const [current, setCurrent] = createSignal("c1");
    const { host, gateway } = await mount(
      (thread) => <ChatThread {...thread} conversationId={current()} title="x" userById={people} />,
      { c1: [message("m1", "c1", { content: "one" })], c2: [message("k1", "c2", { content: "other" })] },
    );
    const steps: [string, () => void, string[]][] = [
      [
        "arrives",
        () => gateway.emit("MESSAGE_CREATE", { message: message("m2", "c1", { content: "two" }) }),
        ["one", "two"],
      ],
      [
        "arrives deleted",
        () => gateway.emit("MESSAGE_CREATE", { message: message("m3", "c1", { deleted: true }) }),
        ["one", "two"],
      ],
      [
        "arrives after one deleted",
        () => gateway.emit("MESSAGE_CREATE", { message: message("m4", "c1", { content: "four" }) }),
        ["one", "two", "four"],
      ],
      [
        "edited",
        () => gateway.emit("MESSAGE_UPDATE", { conversation_id: "c1", message_id: "m2", content: "2" }),
        ["one", "2", "four"],
      ],
      ["deleted", () => gateway.emit("MESSAGE_DELETE", { conversation_id: "c1", message_id: "m1" }), ["2", "four"]],
      ["switched", () => setCurrent("c2"), ["other"]],
      ["switched back", () => setCurrent("c1"), ["2", "four"]],
    ];
    for (const [step, act, expected] of steps) {
      act();
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const drawn = [...host.querySelectorAll("[data-message-id]")].map((el) => el.textContent);
      expect([step, drawn]).toEqual([step, expected]);
    }
  });

  it("opens a link in a message only through the URL opener, once, with its scheme in lower case", async () => {
    const history = {
      c1: [message("m1", "c1", { content: "look https://example.com/clip?id=1. nice HTTPS://Example.com/A" })],
    };
    const { host } = await mount(
      (thread) => <ChatThread {...thread} conversationId="c1" title="Nyx" userById={people} />,
      history,
    );
    const [link, shouting] = [...host.querySelectorAll("a")];
    expect([link!.textContent, shouting!.textContent]).toEqual([
      "https://example.com/clip?id=1",
      "HTTPS://Example.com/A",
    ]);
    // No address for the engine to open by itself on a Ctrl or middle click.
    expect(link!.hasAttribute("href")).toBe(false);
    const click = new MouseEvent("click", { bubbles: true, cancelable: true, ctrlKey: true });
    link!.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    shouting!.focus();
    shouting!.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    expect(openUrl.mock.calls).toEqual([["https://example.com/clip?id=1"], ["https://Example.com/A"]]);
  });
});

it("says under its header when chat is offline, and when it is back", async () => {
  const { host, gateway } = await mount(
    (thread) => <ChatThread {...thread} conversationId="c1" title="x" userById={people} />,
    {
      c1: [],
    },
  );
  const status = () => host.querySelector("[data-connection]")?.textContent ?? null;
  expect(status()).toBeNull();
  gateway.setConnection("reconnecting");
  expect(status()).toBe("Chat is offline. Reconnecting…");
  gateway.setConnection("connected");
  expect(status()).toBe("Back online");
});

it("marks the thread read once a frame, up to the newest message, however many arrive within it", async () => {
  const [current, setCurrent] = createSignal("c1");
  const { gateway } = await mount(
    (thread) => <ChatThread {...thread} conversationId={current()} title="x" userById={people} />,
    { c1: [message("m1")], c2: [message("m2", "c2")] },
  );
  // Frames, and the timer standing in for one, run only when the test says.
  const frames: FrameRequestCallback[] = [];
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  const reads = vi.fn(() => ({}));
  gateway.auto.set("MARK_READ", reads);
  for (const id of ["n1", "n2", "n3"]) {
    gateway.emit("MESSAGE_CREATE", { message: message(id, "c1", { sender_id: "u-a" }) });
    await new Promise((resolve) => setImmediate(resolve));
  }
  // A switch within the same frame still marks the conversation left behind.
  gateway.emit("MESSAGE_CREATE", { message: message("n4", "c2", { sender_id: "u-a" }) });
  setCurrent("c2");
  expect(reads).not.toHaveBeenCalled();
  while (frames.length > 0) frames.shift()!(performance.now());
  expect(reads.mock.calls).toEqual([
    [{ conversation_id: "c1", message_id: "n3" }],
    [{ conversation_id: "c2", message_id: "n4" }],
  ]);
});

describe("ChatThread: the composer", () => {
  it("keeps each conversation's draft; a send finishing after a switch touches only its own", async () => {
    const [current, setCurrent] = createSignal("c1");
    const { host, gateway } = await mount(
      (thread) => <ChatThread {...thread} conversationId={current()} title="x" userById={people} />,
      {
        c1: [message("m1")],
        c2: [message("m2", "c2")],
      },
    );
    type(host, "  first  ");
    pressEnter(host);
    expect(gateway.sent.filter((c) => c.name === "SEND_MESSAGE").map((c) => c.payload.content)).toEqual(["first"]);
    setCurrent("c2");
    expect(input(host).value).toBe("");
    type(host, "second draft");
    gateway.sent.find((c) => c.name === "SEND_MESSAGE")!.resolve({});
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(input(host).value).toBe("second draft");
    setCurrent("c1");
    expect(input(host).value).toBe("");
  });

  it("a failed send keeps the text and says so; empty or all-space text sends nothing", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { host, gateway } = await mount(
      (thread) => <ChatThread {...thread} conversationId="c1" title="x" userById={people} />,
      {
        c1: [],
      },
    );
    type(host, "   ");
    pressEnter(host);
    expect(sendButton(host).disabled).toBe(true);
    gateway.isConnected = false;
    type(host, "gg");
    pressEnter(host);
    await vi.waitFor(() => expect(host.querySelector("[role=alert]")).not.toBeNull());
    expect(input(host).value).toBe("gg");
    expect(error).toHaveBeenCalledWith("sending the message failed", expect.any(Error));
    expect(gateway.sent.filter((c) => c.name === "SEND_MESSAGE")).toEqual([]);
  });

  it("keeps an over-long text whole, line breaks included, says it is too long and does not send it", async () => {
    const { host, gateway } = await mount(
      (thread) => <ChatThread {...thread} conversationId="c1" title="x" userById={people} />,
      {
        c1: [],
      },
    );
    const long = `${"a".repeat(2_000)}\n${"b".repeat(2_499)}`;
    type(host, long);
    expect(input(host).value).toBe(long);
    expect(host.textContent).toContain("4500 of 4000 characters: too long to send.");
    expect(sendButton(host).disabled).toBe(true);
    pressEnter(host);
    expect(gateway.sent.filter((c) => c.name === "SEND_MESSAGE")).toEqual([]);

    const fits = `${"a".repeat(1_999)}\n${"b".repeat(2_000)}`;
    type(host, fits);
    expect(host.textContent).not.toContain("too long");
    pressEnter(host);
    expect(gateway.sent.filter((c) => c.name === "SEND_MESSAGE").map((c) => c.payload.content)).toEqual([fits]);
  });

  it("sends a typing notice at the first keystroke and then at most one every 5 s; spaces send none", async () => {
    const { host, gateway } = await mount(
      (thread) => <ChatThread {...thread} conversationId="c1" title="x" userById={people} />,
      {
        c1: [],
      },
    );
    const notices = vi.fn();
    gateway.auto.set("START_TYPING", notices);
    const now = vi.spyOn(Date, "now");
    const at = (ms: number, text: string) => {
      now.mockReturnValue(1_000_000 + ms);
      type(host, text);
    };
    at(0, "   ");
    at(10, "h");
    at(2_000, "he");
    at(5_010, "hel");
    at(5_011, "hell");
    at(10_011, "hello");
    expect(notices).toHaveBeenCalledTimes(2);
  });
});

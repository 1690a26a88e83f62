import { describe, expect, it, vi } from "vitest";
import { GatewayClient } from "./gateway";
import { REQUEST_TIMEOUT_MS, RequestTimeoutError } from "./transport";
import { FakeSocket, useFakeSockets } from "./testing/fakeSocket";

const URL = "ws://gateway.test/ws?encoding=json&compress=none";
const HELLO = { op: 4, d: { session_id: "S1", heartbeat_interval: 10_000 } };

useFakeSockets();

/** Lets the async open handler (the token provider) run. */
const settle = () => vi.advanceTimersByTimeAsync(0);
const sockets = () => FakeSocket.instances;
const last = () => FakeSocket.instances.at(-1)!;
const commands = (socket: FakeSocket) => socket.sent.filter((f) => (f as { op: number }).op === 6);

/** A promise whose outcome a test can read synchronously. */
function track<T>(promise: Promise<T>) {
  const outcome: { value?: T; error?: Error; settled: boolean } = { settled: false };
  promise.then(
    (value) => Object.assign(outcome, { value, settled: true }),
    (error: Error) => Object.assign(outcome, { error, settled: true }),
  );
  return outcome;
}

async function connected(client = new GatewayClient(URL, async () => "tok")) {
  client.connect();
  last().accept();
  await settle();
  last().receive(HELLO);
  return client;
}

async function acceptNext(client: GatewayClient, wait = 3_000) {
  await vi.advanceTimersByTimeAsync(wait);
  last().accept();
  await settle();
  return client;
}

describe("GatewayClient", () => {
  const scenarios: Array<[string, () => Promise<void>]> = [
    [
      "queues commands until Hello, then sends them oldest first",
      async () => {
        const client = new GatewayClient(URL, async () => "tok");
        client.connect();
        const a = track(client.fetchConversations());
        const b = track(client.startTyping("c1"));
        last().accept();
        await settle();
        expect(last().sent).toEqual([{ op: 2, d: { token: "tok" } }]);
        last().receive(HELLO);
        expect(commands(last())).toEqual([
          { op: 6, t: "FETCH_CONVERSATIONS", d: {} },
          { op: 6, t: "START_TYPING", d: { conversation_id: "c1" } },
        ]);
        last().receive({ op: 7, d: { conversations: [] } });
        last().receive({ op: 7, d: {} });
        await settle();
        expect(a.value).toEqual({ conversations: [] });
        expect(b.settled).toBe(true);
        expect(client.isConnected).toBe(true);
      },
    ],
    [
      "settles acknowledgements first-in, first-out; an error acknowledgement fails the oldest",
      async () => {
        const client = await connected();
        const a = track(client.markRead("c1", "m1"));
        const b = track(client.sendMessage("c1", "hi"));
        const c = track(client.fetchHistory("c1", undefined, 30));
        last().receive({ op: 7, d: { first: true } });
        last().receive({ op: 7, d: { error: "x" } });
        await settle();
        expect(a.value).toEqual({ first: true });
        expect(b.error?.message).toBe("x");
        expect(c.settled).toBe(false);
        expect(commands(last()).map((f) => (f as { d: unknown }).d)).toEqual([
          { conversation_id: "c1", message_id: "m1" },
          { conversation_id: "c1", content: "hi", attachments: [], mentions: [] },
          { conversation_id: "c1", limit: 30 },
        ]);
      },
    ],
    [
      "ignores an acknowledgement with no sent command, even while commands wait in the queue",
      async () => {
        const client = new GatewayClient(URL, async () => "tok");
        client.connect();
        const queued = track(client.fetchDmRequests());
        last().accept();
        await settle();
        last().receive({ op: 7, d: { stray: 1 } });
        await settle();
        expect(queued.settled).toBe(false);
        last().receive(HELLO);
        last().receive({ op: 7, d: { requests: [] } });
        await settle();
        expect(queued.value).toEqual({ requests: [] });
      },
    ],
    [
      "resumes after a drop and sends the queue at once, without waiting for Hello",
      async () => {
        const client = await connected();
        last().drop();
        const queued = track(client.updatePresence("ONLINE"));
        await acceptNext(client);
        expect(sockets()).toHaveLength(2);
        expect(last().sent).toEqual([
          { op: 3, d: { session_id: "S1", token: "tok", seq: 0 } },
          { op: 6, t: "UPDATE_PRESENCE", d: { status: "ONLINE" } },
        ]);
        expect(client.isConnected).toBe(true);
        last().receive({ op: 7, d: {} });
        await settle();
        expect(queued.settled).toBe(true);
      },
    ],
    [
      "identifies afresh after InvalidSession that is not resumable, resumes after one that is",
      async () => {
        const client = await connected();
        last().receive({ op: 9, d: { resumable: true } });
        expect(last().readyState).toBe(1);
        last().drop();
        await acceptNext(client);
        expect(last().sent[0]).toMatchObject({ op: 3 });
        last().receive({ op: 9, d: { resumable: false } });
        last().drop();
        await acceptNext(client);
        expect(last().sent).toEqual([{ op: 2, d: { token: "tok" } }]);
      },
    ],
    [
      "closes with 4000 on Reconnect and reconnects after 2-3 s",
      async () => {
        const client = await connected();
        const first = last();
        first.receive({ op: 8 });
        expect(first.closedWith).toBe(4000);
        await vi.advanceTimersByTimeAsync(1_999);
        expect(sockets()).toHaveLength(1);
        await vi.advanceTimersByTimeAsync(1_001);
        expect(sockets()).toHaveLength(2);
        expect(client.connectionState).toBe("connecting");
      },
    ],
    [
      "keeps reconnecting when a connection state listener throws",
      async () => {
        const logged = vi.spyOn(console, "error").mockImplementation(() => {});
        const client = await connected();
        client.onConnectionState(() => {
          throw new Error("listener bug");
        });
        last().drop();
        await vi.advanceTimersByTimeAsync(3_000);
        expect(sockets()).toHaveLength(2);
        expect(logged).toHaveBeenCalledWith("gateway: connection state listener failed", expect.any(Error));
        logged.mockRestore();
      },
    ],
    [
      "keeps reconnecting through a long outage, the waits growing to 16-24 s and staying there",
      async () => {
        const client = new GatewayClient(URL, async () => "tok");
        const states: string[] = [];
        client.onConnectionState((s) => states.push(s));
        client.connect();
        for (let i = 0; i < 9; i++) {
          last().refuse();
          await vi.advanceTimersToNextTimerAsync();
        }
        expect(sockets()).toHaveLength(10);
        const gaps = sockets()
          .slice(1)
          .map((s, i) => s.openedAt - sockets()[i]!.openedAt);
        const windows = [[2_000, 3_000], [4_000, 6_000], [8_000, 12_000], ...Array(6).fill([16_000, 24_000])];
        gaps.forEach((gap, i) => {
          expect(gap).toBeGreaterThanOrEqual(windows[i]![0]!);
          expect(gap).toBeLessThan(windows[i]![1]!);
        });
        expect(states).not.toContain("idle");
        // The service back after some 150 s: the client identifies, and a command goes through.
        last().accept();
        await settle();
        last().receive(HELLO);
        expect(client.connectionState).toBe("connected");
        const typing = track(client.startTyping("c1"));
        last().receive({ op: 7, d: {} });
        await settle();
        expect(typing.settled && !typing.error).toBe(true);
      },
    ],
    [
      "reconnects at once when the network comes back, instead of waiting out the pause",
      async () => {
        await connected();
        last().drop();
        for (let i = 0; i < 4; i++) {
          await vi.advanceTimersToNextTimerAsync();
          last().refuse();
        }
        expect(sockets()).toHaveLength(5);
        window.dispatchEvent(new Event("online"));
        expect(sockets()).toHaveLength(6);
        // The waits start afresh after that attempt.
        last().refuse();
        await vi.advanceTimersByTimeAsync(3_000);
        expect(sockets()).toHaveLength(7);
      },
    ],
    [
      "drops the connection at once when the network goes, and is back at once when it returns",
      async () => {
        const client = await connected();
        const sending = track(client.sendMessage("c1", "hi"));
        window.dispatchEvent(new Event("offline"));
        await settle();
        expect(sockets()[0]!.closedWith).toBe(4000);
        expect(client.connectionState).toBe("reconnecting");
        expect(sending.error?.message).toBe("Connection closed");
        // Clients of earlier scenarios still listen too: every socket opened now is accepted.
        const before = sockets().length;
        window.dispatchEvent(new Event("online"));
        expect(client.connectionState).toBe("connecting");
        for (const socket of sockets().slice(before)) socket.accept();
        await settle();
        expect(client.isConnected).toBe(true);
        // Once signed out, the network's comings and goings touch nothing.
        client.disconnect();
        window.dispatchEvent(new Event("offline"));
        window.dispatchEvent(new Event("online"));
        expect(client.connectionState).toBe("idle");
      },
    ],
    [
      "counts a socket the page refuses to create as a failed attempt, and tries again",
      async () => {
        let created = 0;
        vi.stubGlobal(
          "WebSocket",
          class {
            constructor() {
              created += 1;
              throw new DOMException("Refused to connect", "SecurityError");
            }
          },
        );
        const logged = vi.spyOn(console, "error").mockImplementation(() => {});
        const client = new GatewayClient(URL, async () => "tok");
        client.connect();
        expect(client.connectionState).toBe("reconnecting");
        await vi.advanceTimersByTimeAsync(120_000);
        expect(created).toBeGreaterThan(6);
        expect(client.connectionState).toBe("reconnecting");
        expect(logged).toHaveBeenCalledWith("gateway: opening the socket failed", expect.any(DOMException));
        logged.mockRestore();
      },
    ],
    [
      "fails a command that waits too long: a queued one unsent, one in flight with its connection",
      async () => {
        const client = new GatewayClient(URL, async () => "tok");
        client.connect();
        const queued = track(client.fetchConversations());
        last().refuse();
        await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS);
        expect(queued.error).toBeInstanceOf(RequestTimeoutError);
        await vi.advanceTimersToNextTimerAsync();
        last().accept();
        await settle();
        last().receive(HELLO);
        expect(commands(last())).toEqual([]);
        // Sent, and the service stays silent about it while answering heartbeats.
        const sent = track(client.markRead("c1", "m1"));
        const later = track(client.startTyping("c1"));
        const socket = last();
        await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS - 1);
        expect(sent.settled).toBe(false);
        await vi.advanceTimersByTimeAsync(1);
        expect([sent.error?.message, later.error?.message]).toEqual(["Connection closed", "Connection closed"]);
        expect(socket.closedWith).toBe(4000);
        expect(client.connectionState).toBe("reconnecting");
      },
    ],
    [
      'disconnect during a wait opens nothing and fails pending commands with "Client disconnected"',
      async () => {
        const client = await connected();
        last().drop();
        const pending = track(client.fetchConversations());
        await vi.advanceTimersByTimeAsync(1_000);
        client.disconnect();
        await vi.advanceTimersByTimeAsync(60_000);
        expect(sockets()).toHaveLength(1);
        expect(pending.error?.message).toBe("Client disconnected");
        expect(client.connectionState).toBe("idle");
        client.connect();
        last().accept();
        await settle();
        expect(last().sent).toEqual([{ op: 2, d: { token: "tok" } }]);
      },
    ],
    [
      "hands a MessagePack frame to handlers like its JSON twin, and drops a frame it cannot read",
      async () => {
        const client = await connected();
        const seen: unknown[] = [];
        const remove = client.on("MESSAGE_CREATE", (d) => seen.push(d));
        const frame = { op: 0, t: "MESSAGE_CREATE", d: { message: { id: "m1", content: "hé" } } };
        last().receive(frame);
        last().receiveMessagePack(frame);
        last().receiveText("{not json");
        last().receiveMessagePack({ op: 7, d: { via: "binary" } });
        const ack = track(client.startTyping("c1"));
        last().receiveMessagePack({ op: 7, d: { via: "binary" } });
        remove();
        last().receive(frame);
        await settle();
        expect(seen).toEqual([frame.d, frame.d]);
        expect(ack.value).toEqual({ via: "binary" });
        expect(last().readyState).toBe(1);
      },
    ],
    [
      "fails commands in flight when their connection closes and never sends them again",
      async () => {
        const client = await connected();
        const inFlight = track(client.sendMessage("c1", "lost?"));
        last().drop();
        await settle();
        expect(inFlight.error?.message).toBe("Connection closed");
        const queued = track(client.sendMessage("c1", "after"));
        await acceptNext(client);
        expect(commands(last())).toEqual([
          { op: 6, t: "SEND_MESSAGE", d: { conversation_id: "c1", content: "after", attachments: [], mentions: [] } },
        ]);
        last().receive({ op: 7, d: { ok: "after" } });
        await settle();
        expect(queued.value).toEqual({ ok: "after" });
      },
    ],
    [
      "keeps a connection whose acknowledgements come late or whose events keep coming",
      async () => {
        const client = await connected();
        const socket = last();
        // Each acknowledgement arrives just before the next heartbeat is due.
        for (let beat = 0; beat < 5; beat++) {
          await vi.advanceTimersByTimeAsync(9_999);
          socket.receive({ op: 5 });
          await vi.advanceTimersByTimeAsync(1);
        }
        // No acknowledgement at all, but events.
        for (let beat = 0; beat < 5; beat++) {
          socket.receive({ op: 0, t: "TYPING_START", d: {} });
          await vi.advanceTimersByTimeAsync(10_000);
        }
        expect(socket.closedWith).toBeUndefined();
        expect(socket.sent.filter((f) => (f as { op: number }).op === 1)).toHaveLength(10);
        expect(client.isConnected).toBe(true);
      },
    ],
    [
      "closes a connection on which nothing arrived for two whole intervals with 4000 and reconnects",
      async () => {
        const client = await connected();
        const socket = last();
        await vi.advanceTimersByTimeAsync(10_000);
        expect(socket.sent.at(-1)).toEqual({ op: 1 });
        socket.receive({ op: 5 });
        // Silent since 10 s: at 30 s not yet two whole intervals have passed between beats.
        await vi.advanceTimersByTimeAsync(20_000);
        expect(socket.closedWith).toBeUndefined();
        await vi.advanceTimersByTimeAsync(10_000);
        expect(socket.closedWith).toBe(4000);
        expect(socket.sent.filter((f) => (f as { op: number }).op === 1)).toHaveLength(3);
        expect(client.connectionState).toBe("reconnecting");
        await vi.advanceTimersByTimeAsync(3_000);
        expect(sockets()).toHaveLength(2);
      },
    ],
    [
      "takes a heartbeat interval beyond the timer's range for the default 30 s",
      async () => {
        for (const interval of [3e9, Infinity, 0, "10"]) {
          FakeSocket.instances = [];
          const client = new GatewayClient(URL, async () => "tok");
          client.connect();
          last().accept();
          await settle();
          last().receive({ op: 4, d: { session_id: "S", heartbeat_interval: interval } });
          await vi.advanceTimersByTimeAsync(29_999);
          expect(last().sent.filter((f) => (f as { op: number }).op === 1)).toHaveLength(0);
          await vi.advanceTimersByTimeAsync(1);
          expect(last().sent.at(-1)).toEqual({ op: 1 });
          client.disconnect();
        }
      },
    ],
    [
      "grows the waits until a connection is identified: frames and accepted sockets do not reset them",
      async () => {
        const client = new GatewayClient(URL, async () => "tok");
        client.connect();
        last().accept();
        last().drop();
        await acceptNext(client);
        last().receive({ op: 9, d: { resumable: false } });
        last().drop();
        // The second wait is 4-6 s: neither the accepted socket nor its frame reset it.
        await vi.advanceTimersByTimeAsync(3_999);
        expect(sockets()).toHaveLength(2);
        await acceptNext(client, 2_001);
        expect(sockets()).toHaveLength(3);
        last().receive(HELLO);
        last().drop();
        await vi.advanceTimersByTimeAsync(3_000);
        expect(sockets()).toHaveLength(4);
      },
    ],
    [
      "keeps trying a service that answers every Identify with InvalidSession and a close, at the longest wait",
      async () => {
        const client = new GatewayClient(URL, async () => "tok");
        client.connect();
        for (let i = 0; i < 8; i++) {
          last().accept();
          await settle();
          expect(last().sent).toEqual([{ op: 2, d: { token: "tok" } }]);
          last().receive({ op: 9, d: { resumable: false } });
          last().drop(4004);
          await vi.advanceTimersToNextTimerAsync();
        }
        expect(sockets()).toHaveLength(9);
        expect(sockets()[8]!.openedAt - sockets()[7]!.openedAt).toBeGreaterThanOrEqual(16_000);
        expect(client.connectionState).toBe("connecting");
      },
    ],
    [
      "fails only the command whose payload cannot be encoded, sent or queued",
      async () => {
        const client = new GatewayClient(URL, async () => "tok");
        client.connect();
        const cycle: Record<string, unknown> = {};
        cycle.self = cycle;
        const before = track(client.fetchConversations());
        const queuedBad = track(client.sendCommand("SEND_MESSAGE", cycle));
        const after = track(client.startTyping("c1"));
        last().accept();
        await settle();
        last().receive(HELLO);
        expect(commands(last()).map((f) => (f as { t: string }).t)).toEqual(["FETCH_CONVERSATIONS", "START_TYPING"]);
        const sentBad = track(client.sendCommand("MARK_READ", { message_id: 1n }));
        const next = track(client.markRead("c1", "m1"));
        last().receive({ op: 7, d: { n: 1 } });
        last().receive({ op: 7, d: { n: 2 } });
        last().receive({ op: 7, d: { n: 3 } });
        await settle();
        expect([queuedBad.error, sentBad.error]).toEqual([expect.any(TypeError), expect.any(TypeError)]);
        expect([before.value, after.value, next.value]).toEqual([{ n: 1 }, { n: 2 }, { n: 3 }]);
        expect(client.isConnected).toBe(true);
      },
    ],
  ];

  it.each(scenarios)("%s", async (_name, run) => run());
});

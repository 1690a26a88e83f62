import { describe, expect, it, vi } from "vitest";
import { FakeSocket, useFakeSockets } from "./testing/fakeSocket";
import { VoiceClient } from "./voice";

useFakeSockets();

const socket = () => FakeSocket.instances.at(-1)!;

function track<T>(promise: Promise<T>) {
  const outcome: { value?: T; reason?: unknown; settled: boolean } = { settled: false };
  promise.then(
    (value) => Object.assign(outcome, { value, settled: true }),
    (reason: unknown) => Object.assign(outcome, { reason, settled: true }),
  );
  return outcome;
}

async function connected() {
  const client = new VoiceClient("wss://voice.test/koe", async () => "tok");
  client.connect();
  socket().accept();
  await vi.advanceTimersByTimeAsync(0);
  return client;
}

const JOINED = {
  op: "ROOM_JOINED",
  d: { room_id: "r1", participants: [{ user_id: "u2", producers: [{ producer_id: "p2", kind: "audio" }] }] },
};

describe("VoiceClient", () => {
  it("identifies on open and beats at the interval READY gives", async () => {
    await connected();
    socket().receive({ op: "READY", d: { heartbeat_interval_ms: 5_000 } });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(socket().sent).toEqual([{ op: "IDENTIFY", d: { token: "tok" } }, { op: "HEARTBEAT" }, { op: "HEARTBEAT" }]);
  });

  it.each([0, 3e9, Infinity])(
    "starts no heartbeat for the interval %s, which a timer cannot take",
    async (interval) => {
      await connected();
      socket().receive({ op: "READY", d: { heartbeat_interval_ms: interval } });
      await vi.advanceTimersByTimeAsync(10_000);
      expect(socket().sent).toEqual([{ op: "IDENTIFY", d: { token: "tok" } }]);
    },
  );

  it.each([
    ["room first", [JOINED, { op: "PRODUCER_CREATED", d: { producer_id: "p1" } }]],
    ["producer first", [{ op: "PRODUCER_CREATED", d: { producer_id: "p1" } }, JOINED]],
  ])("matches replies to requests by kind, %s", async (_name, replies) => {
    const client = await connected();
    const join = track(client.joinRoom("r1"));
    const produce = track(client.produce("t1", "audio", 1234));
    for (const reply of replies) socket().receive(reply);
    await vi.advanceTimersByTimeAsync(0);
    expect(join.value).toEqual(JOINED.d);
    expect(produce.value).toEqual({ producer_id: "p1" });
    expect(client.state.roomId).toBe("r1");
    expect(client.state.participants.get("u2")?.producers.get("p2")).toEqual({
      producerId: "p2",
      kind: "audio",
      paused: false,
    });
    expect(client.state.localProducers.get("p1")).toEqual({ producerId: "p1", kind: "audio", paused: false });
    expect(socket().sent.slice(1)).toEqual([
      { op: "JOIN_ROOM", d: { room_id: "r1" } },
      { op: "PRODUCE", d: { transport_id: "t1", kind: "audio", ssrc: 1234 } },
    ]);
  });

  it("settles two requests of one kind in the order they were sent; ERROR fails only the oldest, with its payload", async () => {
    const client = await connected();
    const join = track(client.joinRoom("r1"));
    const first = track(client.produce("t1", "audio", 1));
    const second = track(client.startScreenShare("t1", 2, 3));
    socket().receive({ op: "ERROR", d: { code: "room_full" } });
    socket().receive({ op: "PRODUCER_CREATED", d: { producer_id: "pa" } });
    socket().receive({ op: "PRODUCER_CREATED", d: { producer_id: "ps" } });
    await vi.advanceTimersByTimeAsync(0);
    expect(join.reason).toEqual({ code: "room_full" });
    expect(first.value).toEqual({ producer_id: "pa" });
    expect(second.value).toEqual({ producer_id: "ps" });
    expect(client.state.localProducers.get("ps")?.kind).toBe("screen");
  });

  it("keeps the room model: pauses known producers, ignores unknown ones but still tells handlers", async () => {
    const client = await connected();
    const seen: unknown[] = [];
    client.on("PRODUCER_PAUSED", (d) => seen.push(d));
    socket().receive(JOINED);
    socket().receive({ op: "PRODUCER_PAUSED", d: { id: "nope" } });
    expect(client.state.participants.get("u2")?.producers.get("p2")?.paused).toBe(false);
    socket().receive({ op: "PRODUCER_PAUSED", d: { id: "p2" } });
    expect(client.state.participants.get("u2")?.producers.get("p2")?.paused).toBe(true);
    expect(seen).toEqual([{ id: "nope" }, { id: "p2" }]);
    socket().receive({ op: "NEW_PRODUCER", d: { user_id: "u3", producer_id: "p3", kind: "video" } });
    socket().receive({ op: "PRODUCER_CLOSED", d: { user_id: "u2", producer_id: "p2" } });
    socket().receive({ op: "CONSUMER_CREATED", d: { consumer_id: "c1", producer_id: "p3", kind: "video" } });
    client.pauseConsumer("c1");
    expect([...client.state.participants.keys()]).toEqual(["u2", "u3"]);
    expect(client.state.participants.get("u2")?.producers.size).toBe(0);
    expect(client.state.localConsumers.get("c1")).toEqual({
      consumerId: "c1",
      producerId: "p3",
      kind: "video",
      paused: true,
    });
  });

  it("sends LEAVE_ROOM only for a joined room, and forgets the room", async () => {
    const client = await connected();
    client.leaveRoom();
    expect(socket().sent).toHaveLength(1);
    socket().receive(JOINED);
    client.leaveRoom();
    expect(socket().sent.at(-1)).toEqual({ op: "LEAVE_ROOM", d: { room_id: "r1" } });
    expect(client.state.roomId).toBeNull();
    expect(client.state.participants.size).toBe(0);
  });

  it("fails pending requests on close without reconnecting, and refuses requests while closed", async () => {
    const client = await connected();
    const join = track(client.joinRoom("r1"));
    socket().drop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect((join.reason as Error).message).toBe("Connection closed");
    expect(FakeSocket.instances).toHaveLength(1);
    await expect(client.consume("p1")).rejects.toThrow("Connection closed");
  });

  it('disconnect closes with 1000 and fails pending requests with "Client disconnected"', async () => {
    const client = await connected();
    const sock = socket();
    const join = track(client.joinRoom("r1"));
    client.disconnect();
    await vi.advanceTimersByTimeAsync(0);
    expect(sock.closedWith).toBe(1000);
    expect((join.reason as Error).message).toBe("Client disconnected");
  });
});

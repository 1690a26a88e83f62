// @vitest-environment node
import { createRequire } from "node:module";
import { beforeEach, describe, expect, it } from "vitest";
import { useFakeService } from "../../web/sdk/testing/fakeService.ts";

const { WebSocket } = createRequire(import.meta.url)("ws");

const fake = useFakeService();
let token;
beforeEach(async () => {
  token = (await fake.devSession()).access_token;
});

/** A raw socket that collects frames and its close code. */
function open(path = "/ws") {
  const ws = new WebSocket(fake.urls.gateway + path);
  const frames = [];
  const waiters = [];
  ws.on("message", (data) => {
    frames.push(JSON.parse(data.toString()));
    waiters.splice(0).forEach((wake) => wake());
  });
  const closed = new Promise((resolve) => ws.on("close", (code) => resolve(code)));
  const opened = new Promise((resolve, reject) => {
    ws.once("open", resolve);
    ws.once("error", reject);
  });
  const frame = async (index) => {
    while (frames.length <= index) await new Promise((wake) => waiters.push(wake));
    return frames[index];
  };
  return { ws, frames, frame, closed, opened, send: (f) => ws.send(JSON.stringify(f)) };
}

const control = (body) =>
  fetch(fake.urls.rest + "/__test/gateway", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });

describe("fake gateway", () => {
  it("answers Identify with Hello, heartbeats with acknowledgements until told to stop, and resumes only known sessions", async () => {
    await control({ action: "settings", heartbeatInterval: 1234 });
    const first = open();
    await first.opened;
    first.send({ op: 2, d: { token } });
    const hello = await first.frame(0);
    expect(hello).toEqual({ op: 4, d: { session_id: expect.any(String), heartbeat_interval: 1234 } });
    first.send({ op: 1 });
    expect(await first.frame(1)).toEqual({ op: 5 });
    await control({ action: "settings", ackHeartbeats: false });
    first.send({ op: 1 });
    first.send({ op: 6, t: "UPDATE_PRESENCE", d: { status: "online" } });
    expect(await first.frame(2)).toEqual({ op: 7, d: {} });

    await control({ action: "invalid-session", resumable: true });
    expect(await first.frame(3)).toEqual({ op: 9, d: { resumable: true } });

    const resumed = open();
    await resumed.opened;
    resumed.send({ op: 3, d: { session_id: hello.d.session_id, token, seq: 0 } });
    resumed.send({ op: 6, t: "NOPE", d: {} });
    expect(await resumed.frame(0)).toEqual({ op: 7, d: { error: "Unknown command NOPE" } });

    const stranger = open();
    await stranger.opened;
    stranger.send({ op: 3, d: { session_id: "unknown", token, seq: 0 } });
    expect(await stranger.frame(0)).toEqual({ op: 9, d: { resumable: false } });
    expect(await stranger.closed).toBe(4009);
    await control({ action: "drop" });
    expect(await first.closed).toBe(1006);
  });

  it.each([
    ["a token it did not sign", (s) => s.send({ op: 2, d: { token: "forged" } }), 4004],
    ["a command before identifying", (s) => s.send({ op: 6, t: "FETCH_CONVERSATIONS", d: {} }), 4003],
    ["a frame that is not JSON", (s) => s.ws.send("{op: 2"), 4002],
    ["a frame that is not an object", (s) => s.ws.send("null"), 4002],
  ])("closes a socket that sends %s", async (_name, act, code) => {
    const socket = open();
    await socket.opened;
    act(socket);
    expect(await socket.closed).toBe(code);
  });

  it("carries out a command whose answer it is told to lose, and cuts the connection before the answer", async () => {
    await control({ action: "drop-before-ack", command: "SEND_MESSAGE" });
    const socket = open();
    await socket.opened;
    socket.send({ op: 2, d: { token } });
    await socket.frame(0);
    const dm = "cccccccc-0000-4000-8000-000000000001";
    socket.send({
      op: 6,
      t: "SEND_MESSAGE",
      d: { conversation_id: dm, content: "lost answer", attachments: [], mentions: [] },
    });
    expect(await socket.closed).toBe(1006);
    expect(socket.frames).toHaveLength(1);
    // The message is stored all the same, once.
    const again = open();
    await again.opened;
    again.send({ op: 2, d: { token } });
    await again.frame(0);
    again.send({ op: 6, t: "FETCH_HISTORY", d: { conversation_id: dm } });
    const history = await again.frame(1);
    expect(history.d.messages.filter((m) => m.content === "lost answer")).toHaveLength(1);
    again.ws.close();
  });

  it("refuses connections when told to", async () => {
    await control({ action: "settings", refuseConnections: true });
    await expect(open().opened).rejects.toThrow();
    await control({ action: "settings", refuseConnections: false });
    await open().opened;
  });

  it("keeps a circle's conversation in step with the circle: made with it, following its members, gone with it", async () => {
    const nyxId = "aaaaaaaa-0000-4000-8000-000000000002";
    const nyx = open();
    await nyx.opened;
    nyx.send({ op: 2, d: { token: (await fake.devSession(nyxId)).access_token } });
    await nyx.frame(0);
    const graphql = async (query, variables) =>
      (
        await (
          await fetch(fake.urls.graphql + "/graphql", {
            method: "POST",
            headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
            body: JSON.stringify({ query, variables }),
          })
        ).json()
      ).data;
    const { createCircle } = await graphql(
      'mutation($name: String!, $memberIds: [UUID!]!) { createCircle(name: $name, emoji: "🎮", color: null, memberIds: $memberIds) { id } }',
      { name: "Duo", memberIds: [nyxId] },
    );
    const created = await nyx.frame(1);
    expect(created).toMatchObject({
      t: "CONVERSATION_CREATE",
      d: { conversation: { circle_id: createCircle.id, name: "Duo", conversation_type: "Group" } },
    });
    await graphql("mutation($c: UUID!, $u: UUID!) { removeCircleMember(circleId: $c, userId: $u) { success } }", {
      c: createCircle.id,
      u: nyxId,
    });
    expect(await nyx.frame(2)).toEqual({
      op: 0,
      t: "MEMBER_REMOVE",
      d: { user_id: nyxId, conversation_id: created.d.conversation.id },
    });

    await control({ action: "history", conversationId: created.d.conversation.id, count: 120, senderIds: [nyxId] });
    nyx.send({ op: 6, t: "FETCH_HISTORY", d: { conversation_id: created.d.conversation.id } });
    expect(await nyx.frame(3)).toEqual({ op: 7, d: { error: "Conversation not found" } });
  });
});

// The realtime gateway: a web socket at /ws (ws://localhost:4050/ws), speaking JSON frames
// {op, d, t}. A connection identifies with an access token (Hello answers with a session id and
// the heartbeat interval) or resumes a session of the same user; commands are answered with
// CommandAck frames in the order they arrive; chat commands act on a small seeded chat world and
// dispatch the events the chat store reduces, to every connection of the members concerned.
//
// Tests steer it with POST /__test/gateway on the REST port, one action per request:
//   {action: "dispatch", event, data, userId?, encoding?: "json" | "msgpack"}  an event, to one user or all
//   {action: "reconnect"}                    Reconnect (op 8) to every connection
//   {action: "invalid-session", resumable?}  InvalidSession (op 9) to every connection
//   {action: "drop", userId?}                every connection (or that user's) cut without a closing handshake
//   {action: "drop-before-ack", command}     the next such command is carried out, then its
//                                            connection is cut before its acknowledgement (and
//                                            before any event about it reaches that connection)
//   {action: "settings", heartbeatInterval?, ackHeartbeats?, refuseConnections?}
//   {action: "dm-request", requesterId, recipientId, content}   a stranger's first message: a
//                                            pending direct conversation and its request
//   {action: "history", conversationId, count, senderIds}   `count` older messages put before a
//                                            conversation's history, senders taken in turn
// and read the frames received (tokens redacted) in the request log under the service "gateway".
import { randomUUID } from "node:crypto";
import { createRequire } from "node:module";
import { encode } from "@msgpack/msgpack";
import { HttpError, listenLoopback } from "./http.mjs";
import { uuid } from "./store.mjs";

// Required, not imported: test runners that resolve packages for the browser would get ws's stub.
const { WebSocketServer } = createRequire(import.meta.url)("ws");

const OP = {
  Dispatch: 0,
  Heartbeat: 1,
  Identify: 2,
  Resume: 3,
  Hello: 4,
  HeartbeatAck: 5,
  Command: 6,
  CommandAck: 7,
  Reconnect: 8,
  InvalidSession: 9,
};
const DEFAULT_SETTINGS = { heartbeatInterval: 30_000, ackHeartbeats: true, refuseConnections: false };
const HISTORY_PAGE = 50;
const MAX_MESSAGE = 4000;

export async function startGateway(world, port) {
  const gateway = createGateway(world);
  world.gateway = gateway;
  const listener = await listenLoopback(
    (_req, res) => res.writeHead(426, { Connection: "close" }).end("Upgrade Required"),
    port,
  );
  const sockets = new WebSocketServer({ noServer: true, maxPayload: 1 << 20 });
  for (const server of listener.servers) {
    server.on("upgrade", (req, socket, head) => {
      const { pathname } = new URL(`http://localhost${req.url ?? "/"}`);
      // A refused connection ends before the handshake, as when nothing listens.
      if (gateway.settings.refuseConnections) return void socket.destroy();
      if (pathname !== "/ws") return void socket.end("HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n");
      sockets.handleUpgrade(req, socket, head, (ws) => gateway.accept(ws));
    });
  }
  return {
    port: listener.port,
    close: async () => {
      gateway.dropAll();
      sockets.close();
      await listener.close();
    },
  };
}

function createGateway(world) {
  const connections = new Set();
  const sessions = new Map(); // session id -> { id, userId }
  let settings = { ...DEFAULT_SETTINGS };
  let chat = seedChat();
  // Commands whose next arrival is carried out with its answer lost.
  const dropBeforeAck = new Set();

  const send = (connection, frame, encoding = "json") => {
    if (connection.ws.readyState !== 1 || connection.cut) return;
    connection.ws.send(encoding === "msgpack" ? encode(frame) : JSON.stringify(frame));
  };
  const log = (frame) =>
    world.control.record("gateway", { method: `OP${frame.op}`, headers: {} }, frame.t ?? "", frame.d);

  /** An event to every identified connection of the given users (all users when none given). */
  const dispatch = (event, data, userIds, encoding) => {
    for (const connection of connections) {
      if (connection.session && (!userIds || userIds.includes(connection.session.userId))) {
        send(connection, { op: OP.Dispatch, t: event, d: data }, encoding);
      }
    }
  };

  const identify = (connection, frame) => {
    const claims = world.tokens.verifyAccessToken(frame.d?.token);
    if (!claims) return connection.ws.close(4004, "Authentication failed");
    if (frame.op === OP.Identify) {
      const session = { id: randomUUID(), userId: claims.sub };
      sessions.set(session.id, session);
      connection.session = session;
      send(connection, { op: OP.Hello, d: { session_id: session.id, heartbeat_interval: settings.heartbeatInterval } });
      return;
    }
    const session = sessions.get(frame.d?.session_id);
    if (!session || session.userId !== claims.sub) {
      send(connection, { op: OP.InvalidSession, d: { resumable: false } });
      connection.ws.close(4009, "Invalid session");
      return;
    }
    connection.session = session;
  };

  const onFrame = (connection, data) => {
    let frame;
    try {
      frame = JSON.parse(data.toString("utf8"));
    } catch {
      return connection.ws.close(4002, "Decode error");
    }
    if (typeof frame !== "object" || frame === null || Array.isArray(frame))
      return connection.ws.close(4002, "Decode error");
    if (frame.op !== OP.Heartbeat) log(frame);
    if (!connection.session) {
      if (frame.op === OP.Identify || frame.op === OP.Resume) identify(connection, frame);
      else connection.ws.close(4003, "Not authenticated");
      return;
    }
    if (frame.op === OP.Heartbeat) {
      if (settings.ackHeartbeats) send(connection, { op: OP.HeartbeatAck });
    } else if (frame.op === OP.Command) {
      if (dropBeforeAck.delete(frame.t)) connection.cut = true;
      let reply;
      try {
        reply = runCommand(chat, connection.session.userId, frame.t, frame.d ?? {}, dispatch);
      } catch (error) {
        // A fault of the fake answers like a refused command instead of taking the process down.
        if (!(error instanceof CommandError))
          console.error(`fake-service gateway: ${frame.t} failed: ${error?.stack ?? error}`);
        reply = { error: error instanceof CommandError ? error.message : "Internal error" };
      }
      if (connection.cut) return void connection.ws.terminate();
      send(connection, { op: OP.CommandAck, d: reply });
    }
  };

  const gateway = {
    get settings() {
      return settings;
    },

    accept(ws) {
      const connection = { ws, session: null };
      connections.add(connection);
      ws.on("message", (data) => onFrame(connection, data));
      ws.on("close", () => connections.delete(connection));
      ws.on("error", () => ws.terminate());
    },

    dispatch,

    /** Sends a frame to every connection. */
    broadcast(frame) {
      for (const connection of connections) send(connection, frame);
    },

    dropAll() {
      for (const { ws } of connections) ws.terminate();
      connections.clear();
    },

    dropUser(userId) {
      for (const connection of connections) if (connection.session?.userId === userId) connection.ws.terminate();
    },

    connectionCount: () => connections.size,

    dropBeforeAck: (command) => dropBeforeAck.add(command),

    /**
     * Keeps a circle's group conversation in step with the circle: made with it, its members
     * following the circle's, gone with it. Members who join or leave hear of it as the service
     * tells them (CONVERSATION_CREATE, MEMBER_REMOVE).
     */
    syncCircle(circle) {
      let conversation = chat.conversations.find((c) => c.circle_id === circle.id);
      if (!circle.members) {
        if (!conversation) return;
        chat.conversations = chat.conversations.filter((c) => c !== conversation);
        dispatch(
          "CONVERSATION_DELETE",
          { conversation_id: conversation.id },
          conversation.members.map((m) => m.user_id),
        );
        return;
      }
      if (!conversation) {
        conversation = {
          id: randomUUID(),
          conversation_type: "Group",
          name: circle.name,
          circle_id: circle.id,
          created_at: new Date().toISOString(),
          members: [],
        };
        chat.conversations.push(conversation);
        chat.messages.set(conversation.id, []);
      }
      const wanted = circle.members.map((m) => m.userId);
      const gone = conversation.members.filter((m) => !wanted.includes(m.user_id));
      const joined = wanted.filter((id) => !conversation.members.some((m) => m.user_id === id));
      conversation.members = [
        ...conversation.members.filter((m) => wanted.includes(m.user_id)),
        ...joined.map((id) => ({ ...chatMember(id, id === circle.ownerId ? "owner" : "member") })),
      ];
      for (const m of gone)
        dispatch("MEMBER_REMOVE", { user_id: m.user_id, conversation_id: conversation.id }, [m.user_id]);
      if (joined.length > 0) {
        const { members, pending: _pending, ...record } = conversation;
        dispatch(
          "CONVERSATION_CREATE",
          { conversation: record, members: members.map((m) => ({ ...m, unread_count: 0 })) },
          joined,
        );
      }
    },

    /** A first message from someone the recipient has not accepted yet: held as a request. */
    dmRequest(requesterId, recipientId, content) {
      const conversation = {
        id: randomUUID(),
        conversation_type: "Dm",
        name: null,
        circle_id: null,
        created_at: new Date().toISOString(),
        members: [chatMember(requesterId), chatMember(recipientId)],
        pending: true,
      };
      chat.conversations.push(conversation);
      chat.messages.set(conversation.id, [
        {
          message_id: chat.nextMessage(),
          conversation_id: conversation.id,
          sender_id: requesterId,
          content,
          content_type: "Text",
          deleted: false,
          edited_at: null,
          created_at: conversation.created_at,
        },
      ]);
      const request = {
        id: randomUUID(),
        requester_id: requesterId,
        recipient_id: recipientId,
        conversation_id: conversation.id,
        status: "Pending",
        first_message_preview: content,
        created_at: conversation.created_at,
      };
      chat.dmRequests.push(request);
      dispatch(
        "DM_REQUEST_RECEIVED",
        {
          request_id: request.id,
          requester_id: requesterId,
          conversation_id: conversation.id,
          first_message_preview: content,
        },
        [recipientId],
      );
      return request;
    },

    /** Puts `count` older messages before a conversation's history. */
    seedHistory(conversationId, count, senderIds) {
      const list = chat.messages.get(conversationId);
      if (!list) throw new HttpError(404, "conversation_not_found", "No such conversation");
      const start = Date.parse(list[0]?.created_at ?? new Date().toISOString()) - count * 1000;
      const older = Array.from({ length: count }, (_, i) => ({
        message_id: chat.nextMessage(),
        conversation_id: conversationId,
        sender_id: senderIds[i % senderIds.length],
        content: `history message ${i + 1}`,
        content_type: "Text",
        deleted: false,
        edited_at: null,
        created_at: new Date(start + i * 1000).toISOString(),
      }));
      list.unshift(...older);
    },

    configure(changes) {
      for (const key of Object.keys(changes)) {
        if (!(key in DEFAULT_SETTINGS) || typeof changes[key] !== typeof DEFAULT_SETTINGS[key]) {
          throw new HttpError(400, "invalid_setting", `unknown or mistyped gateway setting ${key}`);
        }
      }
      settings = { ...settings, ...changes };
    },

    reset() {
      gateway.dropAll();
      sessions.clear();
      dropBeforeAck.clear();
      settings = { ...DEFAULT_SETTINGS };
      chat = seedChat();
    },
  };
  return gateway;
}

export function registerGatewayControlRoutes(router) {
  router.add("POST", "/__test/gateway", ({ body, world }) => {
    const { action, ...rest } = body ?? {};
    const gateway = world.gateway;
    switch (action) {
      case "dispatch":
        if (typeof rest.event !== "string") throw new HttpError(400, "invalid_event", "dispatch needs an event name");
        gateway.dispatch(rest.event, rest.data ?? {}, rest.userId ? [rest.userId] : undefined, rest.encoding);
        return;
      case "reconnect":
        return void gateway.broadcast({ op: OP.Reconnect });
      case "invalid-session":
        return void gateway.broadcast({ op: OP.InvalidSession, d: { resumable: rest.resumable === true } });
      case "drop":
        return void (rest.userId ? gateway.dropUser(rest.userId) : gateway.dropAll());
      case "drop-before-ack":
        if (typeof rest.command !== "string")
          throw new HttpError(400, "invalid_command", "drop-before-ack needs a command name");
        return void gateway.dropBeforeAck(rest.command);
      case "settings":
        return void gateway.configure(rest);
      case "dm-request":
        for (const key of ["requesterId", "recipientId", "content"]) {
          if (typeof rest[key] !== "string" || rest[key] === "")
            throw new HttpError(400, "invalid_request", `dm-request needs ${key}`);
        }
        return { request_id: gateway.dmRequest(rest.requesterId, rest.recipientId, rest.content).id };
      case "history":
        if (
          typeof rest.conversationId !== "string" ||
          !Number.isInteger(rest.count) ||
          !Array.isArray(rest.senderIds) ||
          rest.senderIds.length === 0
        ) {
          throw new HttpError(400, "invalid_history", "history needs a conversationId, an integer count and senderIds");
        }
        return void gateway.seedHistory(rest.conversationId, rest.count, rest.senderIds);
      default:
        throw new HttpError(400, "invalid_action", `unknown gateway action ${action}`);
    }
  });
}

// ---- the chat world ------------------------------------------------------------------------

class CommandError extends Error {}
const refuse = (message) => {
  throw new CommandError(message);
};

const T0 = Date.parse("2025-03-01T18:00:00Z");
const at = (minutes) => new Date(T0 + minutes * 60_000).toISOString();

const chatMember = (userId, role = "member") => ({
  user_id: userId,
  role,
  notification_level: "all",
  last_read_message_id: null,
  last_read_at: null,
  muted_until: null,
});

function seedChat() {
  const [ada, nyx, kestrel, bramble, juno] = [1, 2, 3, 4, 6].map((n) => uuid("a", n));
  const member = chatMember;
  const conversations = [
    {
      id: uuid("c", 1),
      conversation_type: "Dm",
      name: null,
      circle_id: null,
      created_at: at(-3000),
      members: [member(ada), member(nyx)],
    },
    {
      id: uuid("c", 2),
      conversation_type: "Group",
      name: "Night Owls",
      circle_id: uuid("9", 1),
      created_at: at(-2000),
      members: [member(ada, "owner"), member(nyx), member(kestrel)],
    },
    {
      id: uuid("c", 3),
      conversation_type: "Group",
      name: "Rocket Rookies",
      circle_id: uuid("9", 2),
      created_at: at(-1000),
      members: [member(juno, "owner"), member(ada)],
    },
    {
      id: uuid("c", 4),
      conversation_type: "Dm",
      name: null,
      circle_id: null,
      created_at: at(-30),
      members: [member(bramble), member(ada)],
      pending: true,
    },
  ];
  const messages = new Map(conversations.map((c) => [c.id, []]));
  let n = 0;
  const say = (conversationId, senderId, content, minutes) => {
    messages.get(conversationId).push({
      message_id: uuid("e", ++n),
      conversation_id: conversationId,
      sender_id: senderId,
      content,
      content_type: "Text",
      deleted: false,
      edited_at: null,
      created_at: at(minutes),
    });
  };
  say(uuid("c", 1), nyx, "ranked tonight?", -120);
  say(uuid("c", 1), ada, "after nine", -118);
  say(uuid("c", 1), nyx, "deal", -117);
  for (let i = 0; i < 60; i++)
    say(uuid("c", 2), [ada, nyx, kestrel][i % 3], `night owls message ${i + 1}`, -900 + i * 10);
  say(uuid("c", 3), juno, "2v2 at eight?", -45);
  say(uuid("c", 4), bramble, "hey, want to build a castle?", -30);
  const dmRequests = [
    {
      id: uuid("d", 1),
      requester_id: bramble,
      recipient_id: ada,
      conversation_id: uuid("c", 4),
      status: "Pending",
      first_message_preview: "hey, want to build a castle?",
      created_at: at(-30),
    },
  ];
  return {
    conversations,
    messages,
    dmRequests,
    presence: new Map([
      [ada, "online"],
      [nyx, "online"],
      [juno, "away"],
    ]),
    nextMessage: () => uuid("e", ++n),
  };
}

const text = (value, name) => (typeof value === "string" && value !== "" ? value : refuse(`${name} is required`));

function runCommand(chat, userId, name, d, dispatch) {
  const conversationOf = (id) => {
    const conversation = chat.conversations.find((c) => c.id === text(id, "conversation_id"));
    if (!conversation || !conversation.members.some((m) => m.user_id === userId)) refuse("Conversation not found");
    return conversation;
  };
  const memberIds = (conversation) => conversation.members.map((m) => m.user_id);

  switch (name) {
    case "FETCH_CONVERSATIONS":
      return {
        conversations: chat.conversations
          .filter((c) => !c.pending && c.members.some((m) => m.user_id === userId))
          .map((c) => conversationView(chat, c, userId))
          .sort((a, b) => (b.last_message_at ?? b.created_at).localeCompare(a.last_message_at ?? a.created_at)),
      };
    case "FETCH_HISTORY": {
      const list = chat.messages.get(conversationOf(d.conversation_id).id);
      const end = d.before_id ? list.findIndex((m) => m.message_id === d.before_id) : list.length;
      if (end < 0) refuse("Message not found");
      const limit = Number.isInteger(d.limit) && d.limit > 0 ? Math.min(d.limit, 100) : HISTORY_PAGE;
      const page = list.slice(Math.max(0, end - limit), end);
      return { messages: page.reverse(), has_more: end - page.length > 0 };
    }
    case "SEND_MESSAGE": {
      const conversation = conversationOf(d.conversation_id);
      const content = text(d.content, "content");
      if (content.length > MAX_MESSAGE) refuse("Message too long");
      const message = {
        message_id: chat.nextMessage(),
        conversation_id: conversation.id,
        sender_id: userId,
        content,
        content_type: d.content_type ?? "Text",
        deleted: false,
        edited_at: null,
        created_at: new Date().toISOString(),
      };
      chat.messages.get(conversation.id).push(message);
      dispatch("MESSAGE_CREATE", { message }, memberIds(conversation));
      return { message_id: message.message_id };
    }
    case "START_TYPING": {
      const conversation = conversationOf(d.conversation_id);
      dispatch(
        "TYPING_START",
        { conversation_id: conversation.id, user_id: userId },
        memberIds(conversation).filter((id) => id !== userId),
      );
      return {};
    }
    case "MARK_READ": {
      const conversation = conversationOf(d.conversation_id);
      const message =
        chat.messages.get(conversation.id).find((m) => m.message_id === d.message_id) ?? refuse("Message not found");
      Object.assign(
        conversation.members.find((m) => m.user_id === userId),
        { last_read_message_id: message.message_id, last_read_at: new Date().toISOString() },
      );
      dispatch(
        "READ_STATE_UPDATE",
        { user_id: userId, conversation_id: conversation.id, message_id: message.message_id },
        [userId],
      );
      return {};
    }
    case "CREATE_CONVERSATION": {
      const others = Array.isArray(d.member_ids)
        ? d.member_ids.filter((id) => typeof id === "string" && id !== userId)
        : [];
      if (d.conversation_type === "Dm") {
        if (others.length !== 1) refuse("A direct conversation has exactly one other member");
        const existing = chat.conversations.find(
          (c) => c.conversation_type === "Dm" && memberIds(c).includes(userId) && memberIds(c).includes(others[0]),
        );
        if (existing) return { conversation_id: existing.id };
      } else if (d.conversation_type !== "Group") {
        refuse("conversation_type must be Dm or Group");
      }
      const members = [userId, ...new Set(others)].map((id, i) => chatMember(id, i === 0 ? "owner" : "member"));
      const conversation = {
        id: randomUUID(),
        conversation_type: d.conversation_type,
        name: d.name ?? null,
        circle_id: null,
        created_at: new Date().toISOString(),
        members,
      };
      chat.conversations.push(conversation);
      chat.messages.set(conversation.id, []);
      const { members: _members, pending: _pending, ...record } = conversation;
      dispatch(
        "CONVERSATION_CREATE",
        { conversation: record, members: members.map((m) => ({ ...m, unread_count: 0 })) },
        memberIds(conversation),
      );
      return { conversation_id: conversation.id };
    }
    case "FETCH_DM_REQUESTS":
      return { requests: chat.dmRequests.filter((r) => r.recipient_id === userId) };
    case "APPROVE_DM":
    case "REJECT_DM": {
      const request =
        chat.dmRequests.find((r) => r.id === d.request_id && r.recipient_id === userId) ?? refuse("Request not found");
      chat.dmRequests = chat.dmRequests.filter((r) => r !== request);
      const conversation = chat.conversations.find((c) => c.id === request.conversation_id);
      if (name === "APPROVE_DM") {
        delete conversation.pending;
        dispatch("DM_APPROVED", { request_id: request.id }, [userId, request.requester_id]);
      } else {
        chat.conversations = chat.conversations.filter((c) => c !== conversation);
        dispatch("DM_REJECTED", { request_id: request.id, conversation_id: request.conversation_id }, [userId]);
      }
      return {};
    }
    case "CONVERSATION_STATS": {
      const list = chat.messages.get(conversationOf(d.conversation_id).id);
      const days = Number.isInteger(d.days) && d.days > 0 ? Math.min(d.days, 90) : 7;
      const counts = new Map();
      for (const m of list) counts.set(m.sender_id, (counts.get(m.sender_id) ?? 0) + 1);
      const daily = Array.from({ length: days }, (_, i) => {
        const day = new Date(T0 - (days - 1 - i) * 86_400_000).toISOString().slice(0, 10);
        return { day, count: list.filter((m) => m.created_at.startsWith(day)).length };
      });
      return {
        messages_last_7_days: daily.slice(-7).reduce((sum, d) => sum + d.count, 0),
        most_active_user_id: [...counts].sort((a, b) => b[1] - a[1])[0]?.[0] ?? null,
        daily,
      };
    }
    case "UPDATE_PRESENCE":
      chat.presence.set(userId, text(d.status, "status"));
      return {};
    case "SUBSCRIBE_PRESENCE":
      if (!Array.isArray(d.user_ids)) refuse("user_ids is required");
      return { presences: d.user_ids.map((id) => ({ user_id: id, status: chat.presence.get(id) ?? "offline" })) };
    default:
      return refuse(`Unknown command ${name}`);
  }
}

function conversationView(chat, conversation, userId) {
  const list = chat.messages.get(conversation.id);
  const last = list.at(-1);
  const mine = conversation.members.find((m) => m.user_id === userId);
  const readIndex = list.findIndex((m) => m.message_id === mine.last_read_message_id);
  const { members, pending: _pending, ...record } = conversation;
  return {
    ...record,
    dm_partner_id:
      conversation.conversation_type === "Dm" ? (members.find((m) => m.user_id !== userId)?.user_id ?? null) : null,
    last_message_id: last?.message_id ?? null,
    last_message_at: last?.created_at ?? null,
    message_count: list.length,
    unread_count: list.slice(readIndex + 1).filter((m) => m.sender_id !== userId).length,
    last_read_message_id: mine.last_read_message_id,
    role: mine.role,
    notification_level: mine.notification_level,
    last_read_at: mine.last_read_at,
    muted_until: mine.muted_until,
  };
}

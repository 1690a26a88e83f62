// Frames of the realtime gateway and the two helpers the voice socket shares with it: the frame
// codec and the heartbeat timer.
import { decode } from "@msgpack/msgpack";

export const GatewayOpcode = {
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
} as const;
export type GatewayOpcode = (typeof GatewayOpcode)[keyof typeof GatewayOpcode];

export interface GatewayFrame {
  readonly op: number;
  readonly d?: unknown;
  readonly t?: string;
}

/**
 * Outgoing frames are JSON text. Incoming text frames are JSON, binary frames MessagePack; the
 * socket hands binary frames over as byte buffers. Anything that is not an object fails to decode.
 */
export const FrameCodec = {
  encode(frame: object): string {
    return JSON.stringify(frame);
  },

  decode(data: unknown): Record<string, unknown> {
    let value: unknown;
    if (typeof data === "string") value = JSON.parse(data);
    else if (data instanceof ArrayBuffer) value = decode(new Uint8Array(data));
    else if (ArrayBuffer.isView(data)) value = decode(data);
    else throw new TypeError("a socket frame must be text or bytes");
    if (typeof value !== "object" || value === null || Array.isArray(value)) {
      throw new TypeError("a socket frame must be an object");
    }
    return value as Record<string, unknown>;
  },

  /** The frame, or nothing for one that cannot be read: such a frame is dropped. */
  tryDecode(data: unknown): Record<string, unknown> | undefined {
    try {
      return FrameCodec.decode(data);
    } catch {
      return undefined;
    }
  },
};

/** The largest delay a page timer takes; a longer one fires at once. */
const MAX_TIMER_DELAY_MS = 2 ** 31 - 1;

/** Whether a heartbeat interval from the service can drive a timer. */
export function isHeartbeatInterval(value: unknown): value is number {
  return typeof value === "number" && value > 0 && value <= MAX_TIMER_DELAY_MS;
}

/** One repeating timer: starting it replaces any running one. */
export class HeartbeatTimer {
  private timer: ReturnType<typeof setInterval> | undefined;

  start(intervalMs: number, action: () => void): void {
    this.stop();
    this.timer = setInterval(action, intervalMs);
  }

  stop(): void {
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = undefined;
  }
}

/**
 * Handlers by event (or op) name, called in registration order. One failing handler is logged
 * and does not keep the others from their event.
 */
export class HandlerRegistry {
  private readonly handlers = new Map<string, Set<(payload: unknown) => void>>();

  constructor(private readonly area: string) {}

  on(name: string, handler: (payload: unknown) => void): () => void {
    let set = this.handlers.get(name);
    if (!set) this.handlers.set(name, (set = new Set()));
    set.add(handler);
    return () => this.off(name, handler);
  }

  /** A name's set goes when its last handler does. */
  off(name: string, handler: (payload: unknown) => void): void {
    const set = this.handlers.get(name);
    if (!set) return;
    set.delete(handler);
    if (set.size === 0) this.handlers.delete(name);
  }

  emit(name: string, payload: unknown): void {
    for (const handler of [...(this.handlers.get(name) ?? [])]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`${this.area}: ${name} handler failed`, error);
      }
    }
  }
}

/** Opens a socket that hands binary frames over as byte buffers; a socket error closes it. */
export function openSocket(
  url: string,
  events: { open(ws: WebSocket): void; message(ws: WebSocket, data: unknown): void; close(ws: WebSocket): void },
): WebSocket {
  const ws = new WebSocket(url);
  ws.binaryType = "arraybuffer";
  ws.onopen = () => events.open(ws);
  ws.onmessage = (event) => events.message(ws, event.data);
  ws.onclose = () => events.close(ws);
  ws.onerror = () => ws.close();
  return ws;
}

/** Closes a socket without its close handling: nothing it still reports reaches its client. */
export function closeQuietly(ws: WebSocket, code: number): void {
  ws.onopen = null;
  ws.onmessage = null;
  ws.onclose = null;
  ws.onerror = null;
  ws.close(code);
}

/** The access token, or nothing when the provider has none. */
export async function tokenOrNothing(tokenProvider: () => string | Promise<string>): Promise<string | undefined> {
  try {
    return await tokenProvider();
  } catch {
    return undefined;
  }
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The commands the gateway accepts, in the service's order; three have no client method. */
export const GatewayCommand = {
  SendMessage: "SEND_MESSAGE",
  EditMessage: "EDIT_MESSAGE",
  DeleteMessage: "DELETE_MESSAGE",
  AddReaction: "ADD_REACTION",
  RemoveReaction: "REMOVE_REACTION",
  StartTyping: "START_TYPING",
  MarkRead: "MARK_READ",
  CreateConversation: "CREATE_CONVERSATION",
  UpdateConversation: "UPDATE_CONVERSATION",
  AddMember: "ADD_MEMBER",
  RemoveMember: "REMOVE_MEMBER",
  UpdateMemberRole: "UPDATE_MEMBER_ROLE",
  SearchMessages: "SEARCH_MESSAGES",
  FetchHistory: "FETCH_HISTORY",
  FetchConversations: "FETCH_CONVERSATIONS",
  UpdatePresence: "UPDATE_PRESENCE",
  SetActivity: "SET_ACTIVITY",
  SubscribePresence: "SUBSCRIBE_PRESENCE",
  CreateThread: "CREATE_THREAD",
  FetchThreadMessages: "FETCH_THREAD_MESSAGES",
  ApproveDm: "APPROVE_DM",
  RejectDm: "REJECT_DM",
  FetchDmRequests: "FETCH_DM_REQUESTS",
  ConversationStats: "CONVERSATION_STATS",
} as const;
export type GatewayCommand = (typeof GatewayCommand)[keyof typeof GatewayCommand];

/** The events of `Dispatch` frames. */
export const GatewayEvent = {
  MessageCreate: "MESSAGE_CREATE",
  MessageUpdate: "MESSAGE_UPDATE",
  MessageDelete: "MESSAGE_DELETE",
  ReactionAdd: "REACTION_ADD",
  ReactionRemove: "REACTION_REMOVE",
  TypingStart: "TYPING_START",
  PresenceUpdate: "PRESENCE_UPDATE",
  ConversationCreate: "CONVERSATION_CREATE",
  ConversationUpdate: "CONVERSATION_UPDATE",
  MemberAdd: "MEMBER_ADD",
  MemberRemove: "MEMBER_REMOVE",
  MemberUpdate: "MEMBER_UPDATE",
  ReadStateUpdate: "READ_STATE_UPDATE",
  Notification: "NOTIFICATION",
  NotificationRead: "NOTIFICATION_READ",
  UserUpdate: "USER_UPDATE",
  ActivityUpdate: "ACTIVITY_UPDATE",
  ConversationDelete: "CONVERSATION_DELETE",
  MemberJoined: "MEMBER_JOINED",
  MemberLeft: "MEMBER_LEFT",
  ThreadCreated: "THREAD_CREATED",
  DmApproved: "DM_APPROVED",
  DmRejected: "DM_REJECTED",
  DmRequestReceived: "DM_REQUEST_RECEIVED",
  FlareInvite: "FLARE_INVITE",
  FlareInviteResponded: "FLARE_INVITE_RESPONDED",
  DropHostMigrated: "DROP_HOST_MIGRATED",
  DropRing: "DROP_RING",
  DropJoinRequest: "DROP_JOIN_REQUEST",
} as const;
export type GatewayEvent = (typeof GatewayEvent)[keyof typeof GatewayEvent];

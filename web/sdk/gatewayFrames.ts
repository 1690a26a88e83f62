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
};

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

/** Takes every handler off a socket, so that nothing it still reports reaches its client. */
export function detach(ws: WebSocket): void {
  ws.onopen = null;
  ws.onmessage = null;
  ws.onclose = null;
  ws.onerror = null;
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


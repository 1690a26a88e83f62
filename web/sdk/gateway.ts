// The realtime gateway client: one socket per window that identifies (or resumes), keeps itself
// alive with heartbeats, settles commands with the service's acknowledgements first-in,
// first-out, hands events to their handlers and reconnects with growing waits for as long as it
// is wanted.
import type { TokenProvider } from "./graphql/client";
import {
  FrameCodec,
  GatewayCommand,
  HandlerRegistry,
  GatewayOpcode,
  HeartbeatTimer,
  closeQuietly,
  isHeartbeatInterval,
  isRecord,
  openSocket,
  tokenOrNothing,
  type GatewayEvent,
  type GatewayFrame,
} from "./gatewayFrames";
import { GatewayCommandError } from "./errors";
import { REQUEST_TIMEOUT_MS, RequestTimeoutError } from "./transport";

const SOCKET_OPEN = 1;
const RECONNECT_CLOSE_CODE = 4000;
const DEFAULT_HEARTBEAT_MS = 30_000;

export type GatewayEventHandler = (payload: unknown) => void;

/** Where the connection stands. "reconnecting": it was lost (or never made) and a new attempt waits. */
export type GatewayConnectionState = "idle" | "connecting" | "connected" | "reconnecting";

/**
 * Waits of 2-3 s, 4-6 s, 8-12 s, then 16-24 s for every further attempt: an outage of any length
 * ends in a reconnection. Only the user's session ending stops the attempts (`disconnect`).
 */
export class ReconnectPolicy {
  retryCount = 0;

  attempt(): void {
    this.retryCount += 1;
  }

  /** The wait before the attempt just counted: the base plus up to half of it again. */
  getDelay(): number {
    const base = Math.min(1000 * 2 ** this.retryCount, 16_000);
    return base + Math.floor(Math.random() * (base / 2));
  }

  reset(): void {
    this.retryCount = 0;
  }
}

interface PendingCommand {
  /** The command frame, encoded when it was issued. */
  readonly data: string;
  resolve(payload: unknown): void;
  reject(error: Error): void;
  /** Ends the wait for the acknowledgement. */
  timer?: ReturnType<typeof setTimeout>;
}

export interface SendMessageOptions {
  readonly contentType?: string;
  readonly attachments?: readonly unknown[];
  readonly mentions?: readonly string[];
  readonly replyToId?: string;
}

export interface ConversationChanges {
  readonly name?: string;
  readonly description?: string;
  readonly avatarUrl?: string;
}

export class GatewayClient {
  private ws: WebSocket | undefined;
  private sessionId: string | undefined;
  private heartbeatIntervalMs = DEFAULT_HEARTBEAT_MS;
  private identified = false;
  private readonly eventHandlers = new HandlerRegistry("gateway");
  // The pending commands, split by where they stand: sent on the current connection and awaiting
  // their acknowledgement, or waiting to be sent once the client is identified. Acknowledgements
  // carry no id, so only the first list is ever matched against them.
  private inFlight: PendingCommand[] = [];
  private queued: PendingCommand[] = [];
  private readonly policy = new ReconnectPolicy();
  private readonly heartbeat = new HeartbeatTimer();
  // Whether anything arrived since the last heartbeat, and how many heartbeat intervals in a row
  // passed in silence.
  private heardSinceBeat = false;
  private silentIntervals = 0;
  private reconnectTimer: ReturnType<typeof setTimeout> | undefined;
  private state: GatewayConnectionState = "idle";
  private readonly stateListeners = new Set<(state: GatewayConnectionState) => void>();
  // The network coming back ends a wait at once.
  private readonly onOnline = () => {
    if (this.reconnectTimer === undefined) return;
    this.cancelReconnect();
    this.policy.reset();
    this.open();
  };
  // The network going away ends the connection at once, rather than after the heartbeats stay
  // unanswered: chat shows itself offline and commands in flight fail now.
  private readonly onOffline = () => this.abandonSocket(RECONNECT_CLOSE_CODE);

  constructor(
    readonly url: string,
    private readonly tokenProvider: TokenProvider,
  ) {}

  get isConnected(): boolean {
    return this.identified && this.ws?.readyState === SOCKET_OPEN;
  }

  get connectionState(): GatewayConnectionState {
    return this.state;
  }

  /** Calls `listener` with each new connection state; returns its remover. */
  onConnectionState(listener: (state: GatewayConnectionState) => void): () => void {
    this.stateListeners.add(listener);
    return () => this.stateListeners.delete(listener);
  }

  connect(): void {
    if (this.ws) return;
    this.cancelReconnect();
    this.policy.reset();
    globalThis.addEventListener?.("online", this.onOnline);
    globalThis.addEventListener?.("offline", this.onOffline);
    this.open();
  }

  /** Ends the connection for good: nothing reconnects, every pending command fails. */
  disconnect(): void {
    this.identified = false;
    this.sessionId = undefined;
    this.heartbeat.stop();
    this.cancelReconnect();
    this.policy.reset();
    globalThis.removeEventListener?.("online", this.onOnline);
    globalThis.removeEventListener?.("offline", this.onOffline);
    if (this.ws) closeQuietly(this.ws, 1000);
    this.ws = undefined;
    this.failAll("Client disconnected");
    this.setState("idle");
  }

  on(event: GatewayEvent | string, handler: GatewayEventHandler): () => void {
    return this.eventHandlers.on(event, handler);
  }

  off(event: GatewayEvent | string, handler: GatewayEventHandler): void {
    this.eventHandlers.off(event, handler);
  }

  /**
   * Sends a command now when identified, else queues it. Settles with its acknowledgement, or
   * fails when its connection closes first, when `disconnect` is called, or when no
   * acknowledgement came in time: a queued command is then dropped unsent, while one in flight
   * takes its connection down with it (acknowledgements carry no id, so a late one would settle
   * the wrong command).
   */
  sendCommand<T = unknown>(name: string, payload: unknown): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      // Encoded before it is recorded: a payload that cannot be encoded (a BigInt, a cycle) fails
      // this call alone and never takes an acknowledgement meant for another command.
      const data = FrameCodec.encode({ op: GatewayOpcode.Command, t: name, d: payload });
      const command: PendingCommand = {
        data,
        resolve: (value) => {
          clearTimeout(command.timer);
          resolve(value as T);
        },
        reject: (error) => {
          clearTimeout(command.timer);
          reject(error);
        },
      };
      command.timer = setTimeout(() => this.timeOut(command), REQUEST_TIMEOUT_MS);
      if (this.isConnected) {
        this.inFlight.push(command);
        this.sendData(command.data);
      } else {
        this.queued.push(command);
      }
    });
  }

  // ---- commands ------------------------------------------------------------------------------

  sendMessage(conversationId: string, content: string, options: SendMessageOptions = {}): Promise<unknown> {
    return this.sendCommand(GatewayCommand.SendMessage, {
      conversation_id: conversationId,
      content,
      content_type: options.contentType,
      attachments: options.attachments ?? [],
      mentions: options.mentions ?? [],
      reply_to_id: options.replyToId,
    });
  }

  editMessage(conversationId: string, messageId: string, content: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.EditMessage, {
      conversation_id: conversationId,
      message_id: messageId,
      content,
    });
  }

  deleteMessage(conversationId: string, messageId: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.DeleteMessage, { conversation_id: conversationId, message_id: messageId });
  }

  addReaction(conversationId: string, messageId: string, emoji: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.AddReaction, {
      conversation_id: conversationId,
      message_id: messageId,
      emoji,
    });
  }

  removeReaction(conversationId: string, messageId: string, emoji: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.RemoveReaction, {
      conversation_id: conversationId,
      message_id: messageId,
      emoji,
    });
  }

  startTyping(conversationId: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.StartTyping, { conversation_id: conversationId });
  }

  markRead(conversationId: string, messageId: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.MarkRead, { conversation_id: conversationId, message_id: messageId });
  }

  createConversation(
    conversationType: string,
    memberIds: readonly string[],
    name?: string,
    description?: string,
  ): Promise<{ conversation_id: string }> {
    return this.sendCommand(GatewayCommand.CreateConversation, {
      conversation_type: conversationType,
      member_ids: memberIds,
      name,
      description,
    });
  }

  updateConversation(conversationId: string, changes: ConversationChanges): Promise<unknown> {
    return this.sendCommand(GatewayCommand.UpdateConversation, {
      conversation_id: conversationId,
      name: changes.name,
      description: changes.description,
      avatar_url: changes.avatarUrl,
    });
  }

  addMember(conversationId: string, userId: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.AddMember, { conversation_id: conversationId, user_id: userId });
  }

  removeMember(conversationId: string, userId: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.RemoveMember, { conversation_id: conversationId, user_id: userId });
  }

  searchMessages(query: string, conversationId?: string, limit?: number): Promise<unknown> {
    return this.sendCommand(GatewayCommand.SearchMessages, { query, conversation_id: conversationId, limit });
  }

  fetchHistory(
    conversationId: string,
    beforeId?: string,
    limit?: number,
  ): Promise<{ messages: unknown[]; has_more: boolean }> {
    return this.sendCommand(GatewayCommand.FetchHistory, {
      conversation_id: conversationId,
      before_id: beforeId,
      limit,
    });
  }

  fetchConversations(): Promise<{ conversations: unknown[] }> {
    return this.sendCommand(GatewayCommand.FetchConversations, {});
  }

  updatePresence(status: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.UpdatePresence, { status });
  }

  setActivity(activityType: string, activityName?: string, gameId?: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.SetActivity, {
      activity_type: activityType,
      activity_name: activityName,
      game_id: gameId,
    });
  }

  subscribePresence(userIds: readonly string[]): Promise<{ presences: { user_id: string; status: string }[] }> {
    return this.sendCommand(GatewayCommand.SubscribePresence, { user_ids: userIds });
  }

  approveDm(requestId: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.ApproveDm, { request_id: requestId });
  }

  rejectDm(requestId: string): Promise<unknown> {
    return this.sendCommand(GatewayCommand.RejectDm, { request_id: requestId });
  }

  fetchDmRequests(): Promise<{ requests: unknown[] }> {
    return this.sendCommand(GatewayCommand.FetchDmRequests, {});
  }

  conversationStats(conversationId: string, days?: number): Promise<unknown> {
    return this.sendCommand(GatewayCommand.ConversationStats, { conversation_id: conversationId, days });
  }

  private timeOut(command: PendingCommand): void {
    const queuedAt = this.queued.indexOf(command);
    if (queuedAt >= 0) {
      this.queued.splice(queuedAt, 1);
      command.reject(new RequestTimeoutError());
    } else if (this.inFlight.includes(command)) {
      this.abandonSocket(RECONNECT_CLOSE_CODE);
    }
  }

  // ---- the connection ------------------------------------------------------------------------

  private open(): void {
    try {
      this.ws = openSocket(this.url, {
        open: (ws) => void this.handleOpen(ws),
        message: (ws, data) => this.handleMessage(ws, data),
        close: (ws) => this.handleClose(ws),
      });
    } catch (error) {
      // The page may refuse to create the socket at all (a blocked or malformed address): that
      // is a failed attempt like a refused connection, so waiting commands still settle.
      console.error("gateway: opening the socket failed", error);
      this.scheduleReconnect();
      return;
    }
    this.setState("connecting");
  }

  private async handleOpen(ws: WebSocket): Promise<void> {
    const token = await tokenOrNothing(this.tokenProvider);
    // Without a token the socket stays unidentified until the service closes it.
    if (token === undefined || ws !== this.ws || ws.readyState !== SOCKET_OPEN) return;
    if (this.sessionId !== undefined) {
      this.sendFrame({ op: GatewayOpcode.Resume, d: { session_id: this.sessionId, token, seq: 0 } });
      this.becomeIdentified(this.heartbeatIntervalMs);
    } else {
      this.sendFrame({ op: GatewayOpcode.Identify, d: { token } });
    }
  }

  private becomeIdentified(intervalMs: number): void {
    this.identified = true;
    this.heartbeatIntervalMs = intervalMs;
    this.heardSinceBeat = false;
    this.silentIntervals = 0;
    this.heartbeat.start(intervalMs, () => this.beat());
    // Only an identified connection starts the count afresh: a service that answers every
    // Identify with InvalidSession and a close is tried again at the longest wait.
    this.policy.reset();
    this.setState("connected");
    // One at a time, so that a command is in flight exactly when its frame went out.
    while (this.queued.length > 0 && this.isConnected) {
      const command = this.queued.shift()!;
      this.inFlight.push(command);
      this.sendData(command.data);
    }
  }

  /**
   * A late acknowledgement is no reason to drop a connection; one on which nothing at all arrived
   * for two whole heartbeat intervals is dead: drop it and reconnect.
   */
  private beat(): void {
    this.silentIntervals = this.heardSinceBeat ? 0 : this.silentIntervals + 1;
    this.heardSinceBeat = false;
    if (this.silentIntervals >= 2) {
      this.abandonSocket(RECONNECT_CLOSE_CODE);
      return;
    }
    this.sendFrame({ op: GatewayOpcode.Heartbeat });
  }

  private handleMessage(ws: WebSocket, data: unknown): void {
    if (ws !== this.ws) return;
    this.heardSinceBeat = true;
    const frame = FrameCodec.tryDecode(data);
    if (!frame) return;
    const d = frame.d;
    switch (frame.op) {
      case GatewayOpcode.Hello: {
        const hello = isRecord(d) ? d : {};
        if (typeof hello.session_id === "string") this.sessionId = hello.session_id;
        const interval = hello.heartbeat_interval;
        this.becomeIdentified(isHeartbeatInterval(interval) ? interval : this.heartbeatIntervalMs);
        break;
      }
      case GatewayOpcode.Dispatch:
        if (typeof frame.t === "string") this.eventHandlers.emit(frame.t, d);
        break;
      case GatewayOpcode.HeartbeatAck:
        // Like any frame, it only shows the connection is alive.
        break;
      case GatewayOpcode.Reconnect:
        this.abandonSocket(RECONNECT_CLOSE_CODE);
        break;
      case GatewayOpcode.InvalidSession:
        if (!(isRecord(d) && d.resumable === true)) this.sessionId = undefined;
        break;
      case GatewayOpcode.CommandAck: {
        const command = this.inFlight.shift();
        if (!command) break;
        if (isRecord(d) && typeof d.error === "string") command.reject(new GatewayCommandError(d.error));
        else command.resolve(d);
        break;
      }
    }
  }

  /** Closes the socket at once, without waiting for the closing handshake, and carries on as closed. */
  private abandonSocket(code: number): void {
    const ws = this.ws;
    if (!ws) return;
    closeQuietly(ws, code);
    this.handleClose(ws);
  }

  private handleClose(ws: WebSocket): void {
    if (ws !== this.ws) return;
    this.ws = undefined;
    this.identified = false;
    this.heartbeat.stop();
    // Their acknowledgements went down with the connection: a later one would settle the wrong
    // command, and sending them again could apply them twice.
    const lost = this.inFlight;
    this.inFlight = [];
    for (const command of lost) command.reject(new Error("Connection closed"));
    this.scheduleReconnect();
  }

  private scheduleReconnect(): void {
    this.policy.attempt();
    const delay = this.policy.getDelay();
    this.setState("reconnecting");
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = undefined;
      this.open();
    }, delay);
  }

  private cancelReconnect(): void {
    if (this.reconnectTimer !== undefined) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = undefined;
  }

  private sendFrame(frame: GatewayFrame): void {
    this.sendData(FrameCodec.encode(frame));
  }

  private sendData(data: string): void {
    if (this.ws?.readyState === SOCKET_OPEN) this.ws.send(data);
  }

  private failAll(message: string): void {
    const commands = [...this.inFlight, ...this.queued];
    this.inFlight = [];
    this.queued = [];
    for (const command of commands) command.reject(new Error(message));
  }

  private setState(state: GatewayConnectionState): void {
    if (state === this.state) return;
    this.state = state;
    for (const listener of [...this.stateListeners]) {
      // A failing listener must not leave a reconnection unscheduled.
      try {
        listener(state);
      } catch (error) {
        console.error("gateway: connection state listener failed", error);
      }
    }
  }
}

// The voice signalling client: joins rooms and negotiates media producers and consumers over one
// socket, keeping a model of the room. It carries no media itself and never reconnects.
import type { TokenProvider } from "./graphql/client";
import {
  FrameCodec,
  HandlerRegistry,
  HeartbeatTimer,
  closeQuietly,
  isHeartbeatInterval,
  isRecord,
  openSocket,
  tokenOrNothing,
} from "./gatewayFrames";

const SOCKET_OPEN = 1;

export const VoiceOp = {
  Identify: "IDENTIFY",
  Heartbeat: "HEARTBEAT",
  JoinRoom: "JOIN_ROOM",
  LeaveRoom: "LEAVE_ROOM",
  ConnectTransport: "CONNECT_TRANSPORT",
  Produce: "PRODUCE",
  Consume: "CONSUME",
  CloseProducer: "CLOSE_PRODUCER",
  PauseProducer: "PAUSE_PRODUCER",
  ResumeProducer: "RESUME_PRODUCER",
  PauseConsumer: "PAUSE_CONSUMER",
  ResumeConsumer: "RESUME_CONSUMER",
  QualityChange: "QUALITY_CHANGE",
  ScreenShareStart: "SCREEN_SHARE_START",
  ScreenShareStop: "SCREEN_SHARE_STOP",
  UpdatePosition: "UPDATE_POSITION",
  MlsKeyPackage: "MLS_KEY_PACKAGE",
  MlsCommit: "MLS_COMMIT",
  Ready: "READY",
  HeartbeatAck: "HEARTBEAT_ACK",
  RoomJoined: "ROOM_JOINED",
  ProducerCreated: "PRODUCER_CREATED",
  NewProducer: "NEW_PRODUCER",
  ConsumerCreated: "CONSUMER_CREATED",
  ProducerPaused: "PRODUCER_PAUSED",
  ProducerResumed: "PRODUCER_RESUMED",
  ProducerClosed: "PRODUCER_CLOSED",
  ActiveSpeaker: "ACTIVE_SPEAKER",
  PositionUpdate: "POSITION_UPDATE",
  MlsWelcome: "MLS_WELCOME",
  MlsGroupUpdate: "MLS_GROUP_UPDATE",
  MlsKeyRotation: "MLS_KEY_ROTATION",
  VerificationCode: "VERIFICATION_CODE",
  RoomClosed: "ROOM_CLOSED",
  Error: "ERROR",
} as const;
export type VoiceOp = (typeof VoiceOp)[keyof typeof VoiceOp];

/** Which requests each reply answers. */
const ANSWERS: Partial<Record<string, readonly VoiceOp[]>> = {
  [VoiceOp.RoomJoined]: [VoiceOp.JoinRoom],
  [VoiceOp.ProducerCreated]: [VoiceOp.Produce, VoiceOp.ScreenShareStart],
  [VoiceOp.ConsumerCreated]: [VoiceOp.Consume],
  [VoiceOp.ConnectTransport]: [VoiceOp.ConnectTransport],
};

export interface ProducerState {
  readonly producerId: string;
  readonly kind: string;
  paused: boolean;
}

export interface ConsumerState {
  readonly consumerId: string;
  readonly producerId: string;
  readonly kind: string;
  paused: boolean;
}

export interface ParticipantState {
  readonly userId: string;
  readonly producers: Map<string, ProducerState>;
}

export interface RoomState {
  roomId: string | null;
  readonly participants: Map<string, ParticipantState>;
  readonly localProducers: Map<string, ProducerState>;
  readonly localConsumers: Map<string, ConsumerState>;
}

export type VoiceHandler = (payload: unknown) => void;

interface PendingRequest {
  readonly op: VoiceOp;
  resolve(payload: unknown): void;
  reject(reason: unknown): void;
}

export class VoiceClient {
  private ws: WebSocket | undefined;
  private readonly roomState: RoomState = {
    roomId: null,
    participants: new Map(),
    localProducers: new Map(),
    localConsumers: new Map(),
  };
  private readonly eventHandlers = new HandlerRegistry("voice");
  private pendingRequests: PendingRequest[] = [];
  private readonly heartbeat = new HeartbeatTimer();

  constructor(
    readonly url: string,
    private readonly tokenProvider: TokenProvider,
  ) {}

  get state(): RoomState {
    return this.roomState;
  }

  connect(): void {
    if (this.ws) return;
    this.ws = openSocket(this.url, {
      open: (ws) => void this.identify(ws),
      message: (ws, data) => this.handleMessage(ws, data),
      close: (ws) => this.handleClose(ws),
    });
  }

  disconnect(): void {
    this.heartbeat.stop();
    this.resetRoom();
    if (this.ws) closeQuietly(this.ws, 1000);
    this.ws = undefined;
    this.failPending("Client disconnected");
  }

  on(op: VoiceOp | string, handler: VoiceHandler): () => void {
    return this.eventHandlers.on(op, handler);
  }

  off(op: VoiceOp | string, handler: VoiceHandler): void {
    this.eventHandlers.off(op, handler);
  }

  // ---- requests ------------------------------------------------------------------------------

  joinRoom(roomId: string): Promise<unknown> {
    return this.request(VoiceOp.JoinRoom, { room_id: roomId });
  }

  connectTransport(transportId: string, iceParameters: unknown, dtlsParameters: unknown): Promise<unknown> {
    return this.request(VoiceOp.ConnectTransport, {
      transport_id: transportId,
      ice_parameters: iceParameters,
      dtls_parameters: dtlsParameters,
    });
  }

  async produce(transportId: string, kind: string, ssrc: number): Promise<unknown> {
    const reply = await this.request(VoiceOp.Produce, { transport_id: transportId, kind, ssrc });
    this.recordLocalProducer(reply, kind);
    return reply;
  }

  consume(producerId: string): Promise<unknown> {
    return this.request(VoiceOp.Consume, { producer_id: producerId });
  }

  async startScreenShare(transportId: string, ssrc: number, audioSsrc?: number): Promise<unknown> {
    const reply = await this.request(VoiceOp.ScreenShareStart, {
      transport_id: transportId,
      ssrc,
      audio_ssrc: audioSsrc,
    });
    this.recordLocalProducer(reply, "screen");
    return reply;
  }

  // ---- notices -------------------------------------------------------------------------------

  leaveRoom(): void {
    if (this.roomState.roomId === null) return;
    this.send(VoiceOp.LeaveRoom, { room_id: this.roomState.roomId });
    this.resetRoom();
  }

  closeProducer(producerId: string): void {
    this.send(VoiceOp.CloseProducer, { producer_id: producerId });
    this.roomState.localProducers.delete(producerId);
  }

  pauseProducer(id: string): void {
    this.send(VoiceOp.PauseProducer, { id });
    setPaused(this.roomState.localProducers.get(id), true);
  }

  resumeProducer(id: string): void {
    this.send(VoiceOp.ResumeProducer, { id });
    setPaused(this.roomState.localProducers.get(id), false);
  }

  pauseConsumer(id: string): void {
    this.send(VoiceOp.PauseConsumer, { id });
    setPaused(this.roomState.localConsumers.get(id), true);
  }

  resumeConsumer(id: string): void {
    this.send(VoiceOp.ResumeConsumer, { id });
    setPaused(this.roomState.localConsumers.get(id), false);
  }

  changeQuality(consumerId: string, spatialLayer: number, temporalLayer: number): void {
    this.send(VoiceOp.QualityChange, {
      consumer_id: consumerId,
      spatial_layer: spatialLayer,
      temporal_layer: temporalLayer,
    });
  }

  stopScreenShare(): void {
    this.send(VoiceOp.ScreenShareStop);
  }

  updatePosition(position: unknown, orientation: unknown): void {
    this.send(VoiceOp.UpdatePosition, { position, orientation });
  }

  // ---- the connection ------------------------------------------------------------------------

  /**
   * A request waits for the reply of its kind. On a socket that is not open it could never be
   * sent, yet a later reply would settle it: it fails at once instead.
   */
  private request(op: VoiceOp, payload: unknown): Promise<unknown> {
    if (this.ws?.readyState !== SOCKET_OPEN) return Promise.reject(new Error("Connection closed"));
    return new Promise((resolve, reject) => {
      this.pendingRequests.push({ op, resolve, reject });
      this.send(op, payload);
    });
  }

  private send(op: VoiceOp, d?: unknown): void {
    if (this.ws?.readyState === SOCKET_OPEN) this.ws.send(FrameCodec.encode(d === undefined ? { op } : { op, d }));
  }

  private async identify(ws: WebSocket): Promise<void> {
    const token = await tokenOrNothing(this.tokenProvider);
    if (token !== undefined && ws === this.ws) this.send(VoiceOp.Identify, { token });
  }

  private handleMessage(ws: WebSocket, data: unknown): void {
    const frame = ws === this.ws ? FrameCodec.tryDecode(data) : undefined;
    if (!frame) return;
    if (typeof frame.op !== "string") return;
    const { op, d } = frame as { op: string; d?: unknown };
    this.reduce(op, isRecord(d) ? d : {}, d);
    this.eventHandlers.emit(op, d);
    const answered = ANSWERS[op];
    if (answered) {
      const index = this.pendingRequests.findIndex((request) => answered.includes(request.op));
      if (index >= 0) this.pendingRequests.splice(index, 1)[0]!.resolve(d);
    }
  }

  private reduce(op: string, d: Record<string, unknown>, raw: unknown): void {
    const room = this.roomState;
    switch (op) {
      case VoiceOp.Ready: {
        const interval = d.heartbeat_interval_ms;
        if (isHeartbeatInterval(interval)) this.heartbeat.start(interval, () => this.send(VoiceOp.Heartbeat));
        break;
      }
      case VoiceOp.RoomJoined:
        room.roomId = typeof d.room_id === "string" ? d.room_id : null;
        for (const listed of Array.isArray(d.participants) ? d.participants : []) {
          if (!isRecord(listed) || typeof listed.user_id !== "string") continue;
          const participant = this.participant(listed.user_id);
          for (const producer of Array.isArray(listed.producers) ? listed.producers : []) {
            if (isRecord(producer)) addProducer(participant, producer.producer_id, producer.kind);
          }
        }
        break;
      case VoiceOp.NewProducer:
        if (typeof d.user_id === "string") addProducer(this.participant(d.user_id), d.producer_id, d.kind);
        break;
      case VoiceOp.ConsumerCreated:
        if (typeof d.consumer_id === "string") {
          room.localConsumers.set(d.consumer_id, {
            consumerId: d.consumer_id,
            producerId: String(d.producer_id),
            kind: String(d.kind),
            paused: false,
          });
        }
        break;
      case VoiceOp.ProducerPaused:
      case VoiceOp.ProducerResumed:
        for (const participant of room.participants.values()) {
          const producer = participant.producers.get(String(d.id));
          if (producer) {
            producer.paused = op === VoiceOp.ProducerPaused;
            break;
          }
        }
        break;
      case VoiceOp.ProducerClosed:
        room.participants.get(String(d.user_id))?.producers.delete(String(d.producer_id));
        break;
      case VoiceOp.Error: {
        // The service's ERROR names no request: it fails the oldest, with its payload as the reason.
        this.pendingRequests.shift()?.reject(raw);
        break;
      }
    }
  }

  private participant(userId: string): ParticipantState {
    let participant = this.roomState.participants.get(userId);
    if (!participant) this.roomState.participants.set(userId, (participant = { userId, producers: new Map() }));
    return participant;
  }

  private recordLocalProducer(reply: unknown, kind: string): void {
    if (isRecord(reply) && typeof reply.producer_id === "string") {
      this.roomState.localProducers.set(reply.producer_id, { producerId: reply.producer_id, kind, paused: false });
    }
  }

  private handleClose(ws: WebSocket): void {
    if (ws !== this.ws) return;
    this.ws = undefined;
    this.heartbeat.stop();
    this.failPending("Connection closed");
  }

  private failPending(message: string): void {
    const pending = this.pendingRequests;
    this.pendingRequests = [];
    for (const request of pending) request.reject(new Error(message));
  }

  private resetRoom(): void {
    this.roomState.roomId = null;
    this.roomState.participants.clear();
    this.roomState.localProducers.clear();
    this.roomState.localConsumers.clear();
  }
}

function addProducer(participant: ParticipantState, producerId: unknown, kind: unknown): void {
  if (typeof producerId !== "string" || participant.producers.has(producerId)) return;
  participant.producers.set(producerId, { producerId, kind: String(kind), paused: false });
}

function setPaused(entry: { paused: boolean } | undefined, paused: boolean): void {
  if (entry) entry.paused = paused;
}

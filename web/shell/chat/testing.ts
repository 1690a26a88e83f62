// A stand-in for the gateway client in chat tests: commands wait until the test answers them.
import type { GatewayConnectionState } from "../../sdk";
import type { ChatGateway } from "./chatStore";
import type { ChatMessage, Conversation } from "./chatTypes";

/** The gateway as the store sees it: commands wait until the test answers them. */
export class FakeGateway implements ChatGateway {
  isConnected = true;
  connects = 0;
  disconnects = 0;
  readonly handlers = new Map<string, Set<(payload: unknown) => void>>();
  readonly sent: {
    name: string;
    payload: Record<string, unknown>;
    resolve(v: unknown): void;
    reject(e: Error): void;
  }[] = [];
  readonly stateListeners = new Set<(state: GatewayConnectionState) => void>();
  /** Answers given at once, by command name. */
  readonly auto = new Map<string, (payload: Record<string, unknown>) => unknown>();

  on(event: string, handler: (payload: unknown) => void) {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(handler);
    return () => void set.delete(handler);
  }
  connect() {
    this.connects += 1;
  }
  disconnect() {
    this.disconnects += 1;
  }
  sendCommand<T>(name: string, payload: unknown): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const answer = this.auto.get(name);
      if (answer) {
        try {
          resolve(answer(payload as Record<string, unknown>) as T);
        } catch (error) {
          reject(error as Error);
        }
        return;
      }
      this.sent.push({
        name,
        payload: payload as Record<string, unknown>,
        resolve: resolve as (v: unknown) => void,
        reject,
      });
    });
  }
  onConnectionState(listener: (state: GatewayConnectionState) => void) {
    this.stateListeners.add(listener);
    return () => void this.stateListeners.delete(listener);
  }
  /** The connection lost ("reconnecting") or back ("connected"). */
  setConnection(state: GatewayConnectionState) {
    this.isConnected = state === "connected";
    for (const listener of [...this.stateListeners]) listener(state);
  }
  emit(event: string, payload: unknown) {
    for (const handler of this.handlers.get(event) ?? []) handler(payload);
  }
  names() {
    return this.sent.map((c) => c.name);
  }
  handlerCount() {
    return [...this.handlers.values()].reduce((n, set) => n + set.size, 0);
  }
}

export const conversation = (id: string, extra: Partial<Conversation> = {}): Conversation => ({
  id,
  conversation_type: "Dm",
  name: null,
  dm_partner_id: null,
  circle_id: null,
  last_message_id: null,
  last_message_at: null,
  created_at: "2025-01-01T00:00:00Z",
  message_count: 0,
  unread_count: 0,
  last_read_message_id: null,
  role: "member",
  notification_level: "all",
  last_read_at: null,
  muted_until: null,
  ...extra,
});

export const message = (id: string, conversationId = "c1", extra: Partial<ChatMessage> = {}): ChatMessage => ({
  message_id: id,
  conversation_id: conversationId,
  sender_id: "u-other",
  content: `text ${id}`,
  content_type: "Text",
  deleted: false,
  edited_at: null,
  created_at: "2025-02-01T00:00:00Z",
  ...extra,
});

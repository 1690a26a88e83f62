// The chat records as the gateway sends them (snake_case, ids and times as text).
import { isCount, isFlag, isText, optional, shape } from "../../sdk/validate";

export type ChatStatus = "idle" | "connecting" | "ready" | "error";

/**
 * Whether chat reaches the service: "offline" from the moment a started store's connection is lost
 * (or could not be made) until it is back, then "restored" for a few seconds, then "online".
 */
export type ChatConnection = "online" | "offline" | "restored";

export interface Conversation {
  id: string;
  conversation_type: string;
  name: string | null;
  dm_partner_id: string | null;
  circle_id: string | null;
  last_message_id: string | null;
  last_message_at: string | null;
  created_at: string;
  message_count: number;
  unread_count: number;
  last_read_message_id: string | null;
  role: string | null;
  notification_level: string | null;
  last_read_at: string | null;
  muted_until: string | null;
}

export interface ChatMessage {
  message_id: string;
  conversation_id: string;
  sender_id: string;
  content: string;
  content_type: string;
  deleted: boolean;
  edited_at: string | null;
  created_at: string;
}

export interface DmRequest {
  id: string;
  requester_id: string;
  recipient_id: string;
  conversation_id: string;
  status: string;
  first_message_preview: string | null;
  created_at: string;
}

export interface ConversationStats {
  messages_last_7_days: number;
  most_active_user_id: string | null;
  daily: { day: string; count: number }[];
}

export interface ChatState {
  status: ChatStatus;
  connection: ChatConnection;
  /** Latest activity first. */
  conversations: Conversation[];
  /** Oldest first; an entry only once the conversation's history has been opened. */
  messages: Readonly<Record<string, readonly ChatMessage[]>>;
  hasMore: Record<string, boolean>;
  /** Who is typing, in order of arrival. */
  typing: Record<string, string[]>;
  presence: Record<string, string>;
  /** Newest received first. */
  dmRequests: DmRequest[];
}

// What the store relies on in each record; anything else of it is shown as text or not at all.
const text = optional(isText);
export const isChatMessage = shape<ChatMessage>({
  message_id: isText,
  conversation_id: isText,
  sender_id: isText,
  content: isText,
  content_type: text,
  deleted: optional(isFlag),
  edited_at: text,
  created_at: isText,
});
export const isConversation = shape<Conversation>({
  id: isText,
  conversation_type: isText,
  name: text,
  dm_partner_id: text,
  circle_id: text,
  last_message_id: text,
  last_message_at: text,
  created_at: isText,
  message_count: optional(isCount),
  unread_count: optional(isCount),
  last_read_message_id: text,
});
export const isDmRequest = shape<DmRequest>({
  id: isText,
  requester_id: isText,
  conversation_id: isText,
  first_message_preview: text,
});
export const isPresence = shape<{ user_id: string; status: string }>({ user_id: isText, status: isText });

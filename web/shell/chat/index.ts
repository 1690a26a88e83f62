export { ChatProvider, useChat } from "./ChatProvider";
export { createChatStore, orderConversations, NOT_CONNECTED, type ChatGateway, type ChatStore } from "./chatStore";
export type { ChatMessage, ChatState, ChatStatus, Conversation, ConversationStats, DmRequest } from "./chatTypes";

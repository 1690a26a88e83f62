export {
  ChatThread,
  MAX_MESSAGE_LENGTH,
  type ChatThreadProps,
  type ThreadChat,
  type ThreadMessage,
} from "./ChatThread";
export { formatRelativeTime, initialOf } from "./relativeTime";
export { typingLine, type ChatPerson } from "./typingLine";

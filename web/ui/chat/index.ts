export { ChatThread, MAX_MESSAGE_LENGTH, type ChatThreadProps } from "./ChatThread";
export { formatRelativeTime, initialOf } from "./relativeTime";
export { typingLine, type ChatPerson } from "./typingLine";

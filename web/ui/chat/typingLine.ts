import { m } from "../../i18n";

export interface ChatPerson {
  displayName: string | null;
  avatarUrl: string | null;
}

/** "{name} is typing…" for one typist, "Several people are typing…" for more, else nothing. */
export function typingLine(userIds: readonly string[] | undefined, nameOf: (userId: string) => string): string {
  if (!userIds || userIds.length === 0) return "";
  if (userIds.length === 1) return m.chat.typing({ name: nameOf(userIds[0]!) });
  return m.chat.severalTyping();
}

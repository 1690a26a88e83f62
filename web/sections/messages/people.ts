// The names and pictures the messages view shows: the viewer's friends, and the profiles of
// requesters who are not friends. Failures read as no one: names fall back to "Unknown".
import { fetchPeople, profile, type PublicUser, type VoramClient } from "../../sdk";
import type { ChatPerson } from "../../ui/chat";

export const FRIENDS_LIMIT = 200;

export async function loadFriends(sdk: VoramClient, viewerId: string | null): Promise<PublicUser[]> {
  if (!viewerId) return [];
  try {
    return await fetchPeople(sdk.graphql, viewerId, "friends", FRIENDS_LIMIT, 0);
  } catch (error) {
    console.warn("loading the friends failed", error);
    return [];
  }
}

/** One profile request per requester, all at once; a failed one gives no name. */
export async function loadRequesterNames(sdk: VoramClient, userIds: readonly string[]): Promise<Map<string, ChatPerson | null>> {
  const answers = await Promise.all(
    userIds.map(async (userId): Promise<[string, ChatPerson | null]> => {
      try {
        const { displayName, avatarUrl } = await profile(sdk.graphql, userId);
        return [userId, { displayName, avatarUrl }];
      } catch {
        return [userId, null];
      }
    }),
  );
  return new Map(answers);
}

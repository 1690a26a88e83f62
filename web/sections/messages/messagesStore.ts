// The state of one messages view: the viewer's friends, the names of requesters who are not
// friends, the listed conversations with their titles, the open conversation, and the actions on
// message requests. The view only reads it and calls it.
import { createEffect, createMemo, createResource, createSignal, on, type Accessor } from "solid-js";
import * as sdk from "../../sdk";
import type { PublicUser, VoramClient } from "../../sdk";
import type { ChatStore, Conversation, DmRequest } from "../../shell/chat";
import type { ChatPerson } from "../../ui/chat";
import { m } from "../../i18n";
import { isPublicUser, isText, optional, shape, validItems, validOrFailed } from "../../sdk/validate";

/** The service calls of the view, replaceable in tests. */
export interface MessagesApi {
  friends(viewerId: string): Promise<PublicUser[]>;
  person(userId: string): Promise<ChatPerson>;
}

export function messagesApi(client: VoramClient): MessagesApi {
  return {
    friends: async (viewerId) => validItems(await sdk.fetchFriends(client.graphql, viewerId), isPublicUser, "friend"),
    person: async (userId) => {
      const { displayName, avatarUrl } = validOrFailed(await sdk.profile(client.graphql, userId), isPerson, "person");
      return { displayName, avatarUrl };
    },
  };
}

const isPerson = shape<ChatPerson>({ displayName: optional(isText), avatarUrl: optional(isText) });

const LISTED_TYPES = new Set(["Dm", "Group"]);

export function createMessagesStore(options: { api: MessagesApi; chat: ChatStore; viewerId: Accessor<string | null> }) {
  const { api, chat, viewerId } = options;

  // Loaded once when the view opens; a later change of identity does not load it again. A failure
  // reads as no friends: names fall back to "Unknown".
  const viewerAtOpen = viewerId();
  const [friends] = createResource(async (): Promise<PublicUser[]> => {
    if (!viewerAtOpen) return [];
    try {
      return await api.friends(viewerAtOpen);
    } catch (error) {
      console.warn("loading the friends failed", error);
      return [];
    }
  });
  const friendsById = createMemo(() => new Map((friends() ?? []).map((friend) => [friend.id, friend])));

  // People who are not friends, each looked up once; a failed lookup gives no name.
  const [strangers, setStrangers] = createSignal<ReadonlyMap<string, ChatPerson | null>>(new Map());
  const person = (userId: string): ChatPerson | undefined =>
    friendsById().get(userId) ?? strangers().get(userId) ?? undefined;
  const nameOf = (userId: string) => person(userId)?.displayName || m.chat.unknown();

  const listed = createMemo(() => chat.state.conversations.filter((c) => LISTED_TYPES.has(c.conversation_type)));
  const partner = (c: Conversation) => (c.dm_partner_id ? person(c.dm_partner_id) : undefined);

  // Requesters and conversation partners not yet known, once the friends are (no friend is looked
  // up). A stranger's accepted request becomes a conversation that keeps the name.
  const unknown = createMemo(
    (): readonly string[] => {
      if (friends() === undefined) return [];
      const ids = [
        ...chat.state.dmRequests.map((r) => r.requester_id),
        ...listed().flatMap((c) => (c.dm_partner_id ? [c.dm_partner_id] : [])),
      ];
      return [...new Set(ids)].filter((id) => !friendsById().has(id) && !strangers().has(id));
    },
    [],
    { equals: (a, b) => a.length === b.length && a.every((id, i) => id === b[i]) },
  );
  createResource(
    () => (unknown().length > 0 ? unknown() : false),
    async (userIds) => {
      const answers = await Promise.all(userIds.map((userId) => api.person(userId).catch(() => null)));
      setStrangers(
        (known) => new Map([...known, ...userIds.map((userId, i) => [userId, answers[i] ?? null] as const)]),
      );
      return true;
    },
  );

  // A request shows once its requester's name is known, or their lookup has failed. The view never
  // waits for a lookup: the section's loading notice would take the whole view's place whenever a
  // stranger's request arrived, and the focus would go with the rows.
  const requests = createMemo(() =>
    chat.state.dmRequests.filter((r) => friendsById().has(r.requester_id) || strangers().has(r.requester_id)),
  );

  const [selectedId, setSelectedId] = createSignal<string>();
  const [acting, setActing] = createSignal<string>();

  createEffect(
    on(listed, (list) => {
      const partners = list.flatMap((c) => (c.dm_partner_id ? [c.dm_partner_id] : []));
      if (partners.length > 0) void chat.refreshPresence(partners);
    }),
  );
  chat.ensure();

  return {
    /** Undefined until the friends have loaded; the view waits for them. */
    friends,
    /** The message requests to show. */
    requests,
    listed,
    selectedId,
    selected: createMemo(() => listed().find((c) => c.id === selectedId())),
    acting,
    nameOf,
    requester: (r: DmRequest) => person(r.requester_id),
    titleOf: (c: Conversation) =>
      c.conversation_type === "Group" ? c.name || m.chat.group() : partner(c)?.displayName || m.chat.unknown(),
    avatarOf: (c: Conversation) => (c.conversation_type === "Dm" ? (partner(c)?.avatarUrl ?? undefined) : undefined),
    userById: createMemo(() => {
      const people = new Map<string, ChatPerson>(friendsById());
      for (const [userId, found] of strangers()) if (found) people.set(userId, found);
      return people;
    }),

    select(conversationId: string) {
      setSelectedId(conversationId);
      chat
        .openConversation(conversationId)
        .then(() => chat.markRead(conversationId))
        .catch((error: unknown) => console.warn("opening the conversation failed", error));
    },

    /** Accepts or declines a request; one at a time. */
    async act(request: DmRequest, accept: boolean) {
      if (acting() !== undefined) return;
      setActing(request.id);
      try {
        await (accept ? chat.approveDm(request.id) : chat.rejectDm(request.id));
      } catch (error) {
        console.error("acting on the DM request failed", error);
      } finally {
        setActing(undefined);
      }
    },
  };
}

export type MessagesStore = ReturnType<typeof createMessagesStore>;

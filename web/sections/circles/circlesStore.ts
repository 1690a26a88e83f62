// The state of one circles view: the user's circles, the selected circle's members, friends for
// invitations, the circle chat's statistics, and the actions on them. Every change is applied
// only once the service has answered: lists are reloaded, never patched ahead of the answer.
import { createEffect, createMemo, createResource, createSignal, on, type Accessor, type Resource } from "solid-js";
import * as sdk from "../../sdk";
import { mayHaveReachedService, type Circle, type CircleMember, type PublicUser, type VoramClient } from "../../sdk";
import type { CreateCircleVariables } from "../../sdk/graphql/documents";
import { isCount, isPublicUser, isText, optional, shape, validItems, validOrFailed } from "../../sdk/validate";
import type { ChatStore, ConversationStats } from "../../shell/chat";
import { createLoad, LOADING, readyValue, settle, type Load } from "../../ui/load";

export const MEMBERS_LIMIT = 100;
export const UPLOAD_POLLS = 30;
export const UPLOAD_POLL_MS = 2_000;
export const MAX_SUGGESTIONS = 12;
export const PICTURE_TYPES = ["image/png", "image/jpeg", "image/webp"];

/** The service calls of the view, replaceable in tests. */
export interface CirclesApi {
  myCircles(): Promise<Circle[]>;
  circleMembers(circleId: string): Promise<CircleMember[]>;
  friends(viewerId: string): Promise<PublicUser[]>;
  createCircle(variables: CreateCircleVariables): Promise<Circle>;
  setCirclePicture(id: string, avatarUrl: string): Promise<void>;
  deleteCircle(id: string): Promise<void>;
  addMember(circleId: string, userId: string): Promise<void>;
  removeMember(circleId: string, userId: string): Promise<void>;
  upload(file: File): Promise<{ uploadId: string }>;
  uploadStatus(uploadId: string): Promise<{ status: string; optimizedUrls: string[] | null }>;
}

export function circlesApi(client: VoramClient): CirclesApi {
  const gql = client.graphql;
  return {
    myCircles: async () => validItems(await sdk.myCircles(gql), isCircle, "circle"),
    circleMembers: async (circleId) =>
      validItems(await sdk.circleMembers(gql, circleId, MEMBERS_LIMIT, 0), isCircleMember, "circle member"),
    friends: async (viewerId) => validItems(await sdk.fetchFriends(gql, viewerId), isPublicUser, "friend"),
    createCircle: async (variables) => validOrFailed(await sdk.createCircle(gql, variables), isCircle, "new circle"),
    setCirclePicture: async (id, avatarUrl) => void (await sdk.updateCircle(gql, id, { avatarUrl })),
    deleteCircle: (id) => sdk.deleteCircle(gql, id),
    addMember: async (circleId, userId) => void (await sdk.addCircleMember(gql, circleId, userId)),
    removeMember: (circleId, userId) => sdk.removeCircleMember(gql, circleId, userId),
    upload: async (file) =>
      (await client.uploads()).upload(
        file.name,
        file.size,
        file.type,
        file,
        JSON.stringify({ upload_type: "circle_avatar" }),
      ),
    uploadStatus: async (uploadId) => {
      const { status, optimizedUrls } = validOrFailed(
        await sdk.uploadStatus(gql, uploadId),
        isUploadStatus,
        "upload status",
      );
      return { status, optimizedUrls: optimizedUrls ?? null };
    },
  };
}

// What the view relies on in the service's records; a malformed one is left out of its list.
const text = optional(isText);
const isCircle = shape<Circle>({
  id: isText,
  ownerId: isText,
  name: isText,
  emoji: text,
  color: text,
  avatarUrl: text,
  memberCount: optional(isCount),
  totalDrops: optional(isCount),
  totalDropMinutes: optional(isCount),
  totalMessages: optional(isCount),
});
const isCircleMember = shape<CircleMember>({
  userId: isText,
  role: text,
  user: optional(isPublicUser),
});
const isUploadStatus = shape<{ status: string; optimizedUrls?: string[] | null }>({
  status: isText,
  optimizedUrls: optional((urls): urls is string[] => Array.isArray(urls) && urls.every(isText)),
});

export type CircleTab = "chat" | "members" | "stats";
export type Activity = { emoji: string; label: "active" | "sleeping" | "inactive"; count: number };

export function activityOf(stats: ConversationStats): Activity {
  const count = stats.messages_last_7_days;
  if (count >= 20) return { emoji: "🔥", label: "active", count };
  if (count >= 1) return { emoji: "😴", label: "sleeping", count };
  return { emoji: "💀", label: "inactive", count };
}

export const averageDropMinutes = (circle: Circle) =>
  circle.totalDrops > 0 ? Math.round(circle.totalDropMinutes / circle.totalDrops) : 0;

/** Each bar's height in percent of the chart: at least 2. */
export function barHeights(daily: readonly { count: number }[]): number[] {
  const max = Math.max(1, ...daily.map((d) => d.count));
  return daily.map((d) => Math.max(2, Math.round((d.count / max) * 100)));
}

const ONLINE = new Set(["online", "idle", "dnd"]);

/** An answer tagged with what it was asked for. */
type Keyed<K, T> = { key: K; load: Load<T> };
const keyed =
  <K, T>(fetch: (key: K) => Promise<T>) =>
  async (key: K): Promise<Keyed<K, T>> => ({ key, load: await settle(fetch(key)) });

/**
 * The arrived answer for `key`, loading until there is one. It never waits on a request in flight:
 * the section's loading notice would take the whole view's place on every reload, and the focus
 * would go with it. A reload for the same key leaves the previous answer in place.
 */
function answerFor<K, T>(resource: Resource<Keyed<K, T>>, key: K): Load<T> {
  const arrived = resource.state === "ready" || resource.state === "refreshing" ? resource.latest : undefined;
  return arrived !== undefined && arrived.key === key ? arrived.load : LOADING;
}

export function createCirclesStore(options: { api: CirclesApi; chat: ChatStore; viewerId: Accessor<string | null> }) {
  const { api, chat, viewerId } = options;

  // The list keeps its previous answer on screen while a reload runs.
  const { load: circles, reload: reloadCircles } = createLoad(() => api.myCircles(), { keep: true });

  const [selectedId, setSelectedId] = createSignal<string>();
  const [tab, setTab] = createSignal<CircleTab>("chat");
  const [busyMember, setBusyMember] = createSignal<string>();
  const [deleting, setDeleting] = createSignal(false);
  // A creation whose answer was lost: what was asked for, and the circles there were before.
  let doubtfulCreate: { key: string; known: ReadonlySet<string> } | undefined;
  const [uploading, setUploading] = createSignal(false);
  const [uploadFailed, setUploadFailed] = createSignal(false);

  const viewerAtMount = viewerId();
  const [friends] = createResource(() =>
    viewerAtMount ? settle(api.friends(viewerAtMount)) : Promise.resolve({ state: "ready" as const, value: [] }),
  );
  const [membersAnswer, { refetch: reloadMembers }] = createResource(
    selectedId,
    keyed((id: string) => api.circleMembers(id)),
  );
  const members = () => answerFor(membersAnswer, selectedId());

  const selected = createMemo(() => {
    return readyValue(circles())?.find((c) => c.id === selectedId());
  });
  const memberList = (): CircleMember[] => {
    return readyValue(members()) ?? [];
  };
  const userById = createMemo(
    () => new Map(memberList().flatMap((m) => (m.user ? [[m.userId, m.user] as [string, PublicUser]] : []))),
  );
  const conversation = createMemo(() => {
    const circle = selected();
    return circle ? chat.state.conversations.find((c) => c.circle_id === circle.id) : undefined;
  });
  const conversationId = createMemo(() => conversation()?.id);
  const [statsAnswer] = createResource(
    conversationId,
    keyed((id: string) => chat.fetchStats(id)),
  );

  const myRole = () => memberList().find((m) => m.userId === viewerId())?.role ?? "member";
  const canManage = () => myRole() === "owner" || myRole() === "admin";
  const onlineCount = () => memberList().filter((m) => ONLINE.has(chat.state.presence[m.userId] ?? "")).length;
  const suggestions = createMemo(() => {
    const answer = readyValue(friends.latest);
    if (!answer) return [];
    const inCircle = new Set(memberList().map((m) => m.userId));
    return answer.filter((f) => !inCircle.has(f.id)).slice(0, MAX_SUGGESTIONS);
  });
  const statsLoaded = (): ConversationStats | undefined => readyValue(answerFor(statsAnswer, conversationId()));

  const select = (id: string) => {
    setSelectedId(id);
    setTab("chat");
  };

  const removeMember = async (userId: string) => {
    const circle = selected();
    if (!circle || busyMember() !== undefined) return;
    setBusyMember(userId);
    try {
      await api.removeMember(circle.id, userId);
      if (userId === viewerId()) {
        setSelectedId(undefined);
        await reloadCircles();
      } else {
        await reloadMembers();
      }
    } catch (error) {
      console.error("removing the member failed", error);
    } finally {
      setBusyMember(undefined);
    }
  };

  const store = {
    circles,
    selectedId,
    selected,
    tab,
    setTab,
    select,
    friends,
    members,
    memberList,
    userById,
    conversation,
    statsLoaded,
    myRole,
    canManage,
    onlineCount,
    suggestions,
    busyMember,
    deleting,
    uploading,
    uploadFailed,
    reloadCircles,
    reloadMembers: () => void reloadMembers(),

    /** Reads the friends, so that the section host waits for them when the view opens. */
    awaitData: () => {
      friends();
      return true;
    },

    removeMember,

    async leave() {
      const me = memberList().find((m) => m.userId === viewerId());
      if (me) await removeMember(me.userId);
    },

    async addMember(userId: string) {
      const circle = selected();
      if (!circle || busyMember() !== undefined) return;
      setBusyMember(userId);
      try {
        await api.addMember(circle.id, userId);
        await reloadMembers();
      } catch (error) {
        console.error("adding the member failed", error);
      } finally {
        setBusyMember(undefined);
      }
    },

    async deleteCircle() {
      const circle = selected();
      if (!circle || deleting()) return;
      setDeleting(true);
      try {
        await api.deleteCircle(circle.id);
        setSelectedId(undefined);
        await reloadCircles();
      } catch (error) {
        console.error("deleting the circle failed", error);
      } finally {
        setDeleting(false);
      }
    },

    /**
     * Creates a circle. After a failure that may have reached the service, the same circle asked
     * for again is first looked for among the user's circles, so a retry never makes a second.
     */
    async createCircle(variables: CreateCircleVariables): Promise<Circle> {
      const key = JSON.stringify([variables.name, variables.emoji ?? null, variables.color ?? null]);
      const doubt = doubtfulCreate;
      doubtfulCreate = undefined;
      if (doubt?.key === key) {
        const landed = (await api.myCircles()).find(
          (c) => !doubt.known.has(c.id) && JSON.stringify([c.name, c.emoji ?? null, c.color ?? null]) === key,
        );
        if (landed) return landed;
      }
      const known = new Set((readyValue(circles()) ?? (await api.myCircles())).map((c) => c.id));
      try {
        return await api.createCircle(variables);
      } catch (error) {
        if (mayHaveReachedService(error)) doubtfulCreate = { key, known };
        throw error;
      }
    },

    /** After the dialog created a circle: the list again, then the new circle's chat. */
    async created(circle: Circle) {
      await reloadCircles();
      select(circle.id);
    },

    async changePicture(file: File | undefined) {
      const circle = selected();
      if (!file || !circle || uploading()) return;
      setUploading(true);
      setUploadFailed(false);
      try {
        const { uploadId } = await api.upload(file);
        let address: string | undefined;
        for (let poll = 0; poll < UPLOAD_POLLS; poll++) {
          await new Promise((resolve) => setTimeout(resolve, UPLOAD_POLL_MS));
          const { status, optimizedUrls } = await api.uploadStatus(uploadId);
          if (status === "processed") {
            address = optimizedUrls?.[0];
            break;
          }
          if (status === "failed") break;
        }
        if (address === undefined) {
          setUploadFailed(true);
          return;
        }
        await api.setCirclePicture(circle.id, address);
        await reloadCircles();
      } catch (error) {
        console.error("changing the circle picture failed", error);
        setUploadFailed(true);
      } finally {
        setUploading(false);
      }
    },
  };

  createEffect(
    on([conversationId, tab], ([id, current]) => {
      if (id && current === "chat")
        chat.openConversation(id).catch((error: unknown) => console.warn("opening the circle chat failed", error));
    }),
  );
  createEffect(
    on(memberList, (list) => {
      if (list.length > 0) void chat.refreshPresence(list.map((m) => m.userId));
    }),
  );

  chat.ensure();
  void reloadCircles();
  return store;
}

export type CirclesStore = ReturnType<typeof createCirclesStore>;

// The state of one profile view: its stack of screens, the profile of the screen on top, the tab,
// the people list beside the page, and the follow toggle. Every panel showing the section has its own.
import { batch, createEffect, createMemo, createSignal, on, type Accessor } from "solid-js";
import * as sdk from "../../../sdk";
import type { Profile, PublicUser, VoramClient } from "../../../sdk";
import { ownProfileAsked } from "../../../shell/workspace/ownProfile";
import { m } from "../../../i18n";
import { failureText } from "../../../ui/failureText";
import { createLoad, readyValue } from "../../../ui/load";
import {
  isCount,
  isFlag,
  isPublicUser,
  isText,
  optional,
  shape,
  validItems,
  validOrDropped,
  validOrFailed,
} from "../../../sdk/validate";

export type ProfileTab = "profile" | "moments" | "saved" | "likes";
export type PeopleList = "followers" | "following" | "friends";
export type ScreenEntry =
  | { screen: "profile"; userId: string }
  | { screen: "levelXp"; userId: string }
  | { screen: "gameProfile"; userId: string; gameId: string };

const DEFAULT_WEB_ORIGIN = "https://voram.gg";

/** The public link of a profile: the web origin of the build, "/@" and the username. */
export const profileLink = (username: string, origin: string = import.meta.env.VITE_WEB_ORIGIN || DEFAULT_WEB_ORIGIN) =>
  `${origin.replace(/\/+$/, "")}/@${username}`;

/** The tabs offered: all four on the viewer's own profile, "profile" and "moments" on another's. */
export const tabsFor = (self: boolean): ProfileTab[] =>
  self ? ["profile", "moments", "saved", "likes"] : ["profile", "moments"];

/** The name shown: the display name, or the username when it is empty. */
export const shownName = (profile: Pick<Profile, "displayName" | "username">) =>
  profile.displayName || profile.username || "";

/** The trust score drawn: the number limited to 0..100, a missing one as 0. */
export const trustScore = (score: number | null | undefined) => Math.min(100, Math.max(0, score ?? 0));

export function trustColour(score: number): string {
  if (score >= 81) return "oklch(0.80 0.19 150)";
  if (score >= 61) return "oklch(0.723 0.225 144.3)";
  if (score >= 31) return "oklch(0.843 0.153 90.0)";
  return "oklch(0.607 0.038 288.9)";
}

export const streakColour = (days: number) => (days > 0 ? "oklch(0.691 0.202 39.2)" : "oklch(0.607 0.038 288.9)");

/** The service calls of the view, replaceable in tests. */
export interface ProfileApi {
  profile(userId: string): Promise<Profile>;
  /** Follows (true) or unfollows (false); resolves whether the viewer follows afterwards. */
  setFollow(userId: string, follow: boolean): Promise<boolean>;
  people(userId: string, list: PeopleList): Promise<PublicUser[]>;
}

export const PEOPLE_LIMIT = 50;

export function profileApi(client: VoramClient): ProfileApi {
  const gql = client.graphql;
  return {
    profile: async (userId) => {
      const profile = validOrDropped(await sdk.profile(gql, userId), isProfile, "profile");
      if (!profile) throw new Error("malformed profile");
      return profile;
    },
    setFollow: async (userId, follow) =>
      validOrFailed(await sdk.setFollowing(gql, userId, follow), isFlag, "follow answer"),
    people: async (userId, list) =>
      validItems(await sdk.fetchPeople(gql, userId, list, PEOPLE_LIMIT, 0), isPublicUser, "person"),
  };
}

// Only the fields the profile screens and the people list read.
const text = optional(isText);
const isProfile = shape<Profile>({
  id: isText,
  username: text,
  displayName: text,
  bio: text,
  avatarUrl: text,
  bannerUrl: text,
  followerCount: isCount,
  followingCount: isCount,
  friendCount: isCount,
  momentCount: isCount,
  preferredPlaytimes: Array.isArray,
  favoriteGames: Array.isArray,
  gamingCv: optional(shape({ gameProfiles: Array.isArray })),
  circles: Array.isArray,
  connections: Array.isArray,
  achievements: Array.isArray,
});

export type Dialog = "edit" | "favorites" | "accounts" | "report";

export function createProfileStore(options: { api: ProfileApi; identityId: Accessor<string | null> }) {
  const { api } = options;
  const [stack, setStack] = createSignal<ScreenEntry[]>([]);
  const [tab, setTab] = createSignal<ProfileTab>("profile");
  const [people, setPeople] = createSignal<PeopleList | null>(null);
  // The answer of the last follow toggle, kept with the user it is about: going back to an
  // earlier profile must not show a relation that belongs to the one left.
  const [followOverride, setFollowOverride] = createSignal<{ userId: string; following: boolean } | null>(null);
  const [followPending, setFollowPending] = createSignal(false);
  const [dialog, setDialog] = createSignal<Dialog | null>(null);

  const top = createMemo<ScreenEntry>(
    () => stack().at(-1) ?? { screen: "profile", userId: options.identityId() ?? "" },
  );
  const topUserId = createMemo(() => top().userId);
  // Only the newest request may settle the view: an answer for an older user id is dropped.
  const { load, reload } = createLoad(
    () => {
      const userId = topUserId();
      return userId ? api.profile(userId) : Promise.reject(new Error("profile not found"));
    },
    { failedText: (error) => failureText(error, m.profile.loadFailed()) },
  );
  const profile = () => readyValue(load()) ?? null;
  /** The game of a "gameProfile" screen on top, when the loaded profile still has it. */
  const topGame = () => {
    const entry = top();
    if (entry.screen !== "gameProfile") return null;
    return profile()?.gamingCv?.gameProfiles.find((g) => g.gameId === entry.gameId) ?? null;
  };
  const self = () => profile()?.id === options.identityId();
  const following = () => {
    const override = followOverride();
    const current = profile();
    return (override && override.userId === current?.id ? override.following : current?.isFollowedByMe) ?? false;
  };

  createEffect(on(topUserId, () => void reload()));

  function openProfile(userId: string) {
    setTab("profile");
    setFollowOverride(null);
    setPeople(null);
    setStack((s) => [...s, { screen: "profile", userId }]);
  }

  // Back to the base entry, the user's own profile, as a fresh page.
  createEffect(
    on(
      ownProfileAsked,
      () => {
        if (stack().length === 0) return;
        batch(() => {
          setTab("profile");
          setFollowOverride(null);
          setPeople(null);
          setDialog(null);
          setStack([]);
        });
      },
      { defer: true },
    ),
  );

  const push = (entry: ScreenEntry) => setStack((s) => [...s, entry]);
  const pop = () => setStack((s) => s.slice(0, -1));

  async function toggleFollow() {
    const current = profile();
    if (!current || followPending()) return;
    const wanted = !following();
    setFollowPending(true);
    try {
      setFollowOverride({ userId: current.id, following: await api.setFollow(current.id, wanted) });
    } catch (error) {
      console.error("follow toggle failed", error);
    } finally {
      setFollowPending(false);
    }
  }

  return {
    stack,
    top,
    tab,
    people,
    followPending,
    load,
    dialog,
    profile,
    topGame,
    self,
    following,
    /** Whether a profile opened from a people list lies under the top one. */
    canGoBack: () => stack().length > 0,
    setTab,
    setPeople,
    setDialog,
    reload,
    openProfile,
    push,
    pop,
    toggleFollow,
  };
}

export type ProfileStore = ReturnType<typeof createProfileStore>;

/** The people of one list of a user, loaded again whenever the user or the list changes. */
export function createPeopleLoad(api: ProfileApi, userId: Accessor<string>, list: Accessor<PeopleList>) {
  const people = createLoad(() => api.people(userId(), list()));
  createEffect(on([userId, list], () => void people.reload()));
  return people;
}

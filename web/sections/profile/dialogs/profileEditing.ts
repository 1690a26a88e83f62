// The logic of the two dialogs that edit the own profile: the name, handle and bio form with its
// availability check, and the choice of favourite games with its search. Timers and requests
// live here so the dialogs only draw.
import { createSignal, onCleanup } from "solid-js";
import * as sdk from "../../../sdk";
import type { GameSummary, GraphQLClient, Profile } from "../../../sdk";
import { failureText } from "../../../ui/failureText";
import { LOADING, type Load } from "../../../ui/load";
import { isFlag, isText, optional, shape, validItems, validOrFailed } from "../../../sdk/validate";

export const DISPLAY_NAME_MAX = 32;
export const HANDLE_MAX = 20;
export const BIO_MAX = 160;
export const HANDLE_CHECK_DELAY_MS = 320;
export const MAX_PICKS = 6;
export const SEARCH_DELAY_MS = 280;
export const MIN_QUERY_LENGTH = 2;
export const SEARCH_LIMIT = 24;

const HANDLE_PATTERN = /^[a-z0-9_]{3,20}$/;

/** What was typed, lower-cased, with every character other than a–z, 0–9 and "_" removed. */
export const sanitiseHandle = (typed: string) => typed.toLowerCase().replace(/[^a-z0-9_]/g, "");
export const isValidHandle = (handle: string) => HANDLE_PATTERN.test(handle);

/** The service calls of the dialogs, replaceable in tests. */
export interface ProfileEditApi {
  usernameAvailable(username: string): Promise<boolean>;
  updateUsername(userId: string, username: string): Promise<void>;
  updateProfile(input: { displayName: string; bio: string }): Promise<void>;
  searchGames(query: string): Promise<GameSummary[]>;
  setFavoriteGames(igdbIds: number[]): Promise<unknown>;
}

export function profileEditApi(gql: GraphQLClient): ProfileEditApi {
  return {
    usernameAvailable: async (username) =>
      validOrFailed(await sdk.usernameAvailable(gql, username), isFlag, "username availability"),
    updateUsername: (userId, username) => sdk.updateUsername(gql, userId, username),
    updateProfile: (input) => sdk.updateProfile(gql, input),
    searchGames: async (query) => validItems(await sdk.searchGames(gql, query, SEARCH_LIMIT), isGame, "game"),
    setFavoriteGames: (igdbIds) => sdk.setFavoriteGames(gql, igdbIds),
  };
}

// Only the fields the results and the picks read.
const isGame = shape<GameSummary>({
  igdbId: Number.isSafeInteger,
  name: isText,
  slug: optional(isText),
  coverUrl: optional(isText),
});

export type HandleNote = "checking" | "available" | "taken" | "rule" | null;

/** The state of the edit-profile form; call inside a reactive owner (its timer ends with it). */
export function createProfileForm(
  profile: Pick<Profile, "id" | "username" | "displayName" | "bio">,
  api: ProfileEditApi,
) {
  const startUsername = profile.username ?? "";
  const [displayName, setDisplayName] = createSignal(profile.displayName ?? "");
  const [handle, setHandle] = createSignal(startUsername);
  const [bio, setBio] = createSignal(profile.bio ?? "");
  const [saving, setSaving] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);
  const [availability, setAvailability] = createSignal<boolean | null>(null);
  const [checking, setChecking] = createSignal(false);
  // The username the service holds for this user. A save whose `UpdateUsername` went through
  // moves it, so a retry after a later step failed neither renames again nor finds the new
  // name "taken" by its own owner.
  const [ownUsername, setOwnUsername] = createSignal(startUsername);

  const handleChanged = () => handle() !== ownUsername();
  const canSave = () =>
    !saving() &&
    displayName().trim() !== "" &&
    (!handleChanged() || (isValidHandle(handle()) && availability() === true));
  const handleNote = (): HandleNote => {
    if (!handleChanged()) return null;
    if (!isValidHandle(handle())) return "rule";
    if (availability() !== null) return availability() ? "available" : "taken";
    return checking() ? "checking" : null;
  };

  let pending: ReturnType<typeof setTimeout> | undefined;
  // Only the newest check may set the availability or end "checking".
  let checkSeq = 0;
  const cancelCheck = () => {
    clearTimeout(pending);
    pending = undefined;
    checkSeq++;
    setChecking(false);
  };
  onCleanup(cancelCheck);

  function inputHandle(typed: string): string {
    const next = sanitiseHandle(typed);
    setHandle(next);
    setAvailability(null);
    cancelCheck();
    if (handleChanged() && isValidHandle(next)) {
      const seq = checkSeq;
      pending = setTimeout(() => {
        pending = undefined;
        setChecking(true);
        api
          .usernameAvailable(next)
          .then(
            (free) => {
              if (seq === checkSeq && handle() === next) setAvailability(free);
            },
            (failure: unknown) => console.error("username check failed", failure),
          )
          .finally(() => {
            if (seq === checkSeq) setChecking(false);
          });
      }, HANDLE_CHECK_DELAY_MS);
    }
    return next;
  }

  /** Saves; true when everything went through (the caller then reports it and closes). */
  async function save(failedText: string): Promise<boolean> {
    if (!canSave()) return false;
    setSaving(true);
    setError(null);
    try {
      if (handleChanged()) {
        const username = handle();
        await api.updateUsername(profile.id, username);
        setOwnUsername(username);
      }
      await api.updateProfile({ displayName: displayName().trim(), bio: bio().trim() });
      return true;
    } catch (failure) {
      console.error("saving the profile failed", failure);
      setError(failureText(failure, failedText));
      return false;
    } finally {
      setSaving(false);
    }
  }

  return {
    displayName,
    setDisplayName,
    handle,
    inputHandle,
    bio,
    setBio,
    saving,
    error,
    handleNote,
    canSave,
    save,
    /** Whether part of a save reached the service although the whole did not. */
    partlySaved: () => ownUsername() !== startUsername,
  };
}

/** Picks or unpicks a game by its `igdbId`: a picked one leaves, a new one joins at the end while there is room. */
export function togglePick(picks: readonly GameSummary[], game: GameSummary, max = MAX_PICKS): GameSummary[] {
  if (picks.some((p) => p.igdbId === game.igdbId)) return picks.filter((p) => p.igdbId !== game.igdbId);
  return picks.length < max ? [...picks, game] : [...picks];
}

/** The search's answer, or the hint while the query is too short to ask. */
export type ResultsView = { state: "hint" } | Load<GameSummary[]>;

/** The state of the favourite-games choice; call inside a reactive owner. */
export function createGamesChoice(start: readonly GameSummary[], api: ProfileEditApi) {
  const [picks, setPicks] = createSignal<GameSummary[]>([...start]);
  const [searchText, setSearchText] = createSignal("");
  const [query, setQuery] = createSignal("");
  const [answer, setAnswer] = createSignal<GameSummary[] | null>(null);
  const [searchFailed, setSearchFailed] = createSignal(false);
  const [saving, setSaving] = createSignal(false);
  const [failed, setFailed] = createSignal(false);

  let pending: ReturnType<typeof setTimeout> | undefined;
  let searchSeq = 0;
  onCleanup(() => {
    clearTimeout(pending);
    searchSeq++;
  });

  function search(text: string) {
    const seq = ++searchSeq;
    setQuery(text);
    // A short query asks nothing; the hint stands in for its empty answer.
    if (text.length < MIN_QUERY_LENGTH) {
      setSearchFailed(false);
      return;
    }
    api.searchGames(text).then(
      (games) => {
        if (seq !== searchSeq) return;
        setAnswer(games);
        setSearchFailed(false);
      },
      (failure: unknown) => {
        if (seq !== searchSeq) return;
        console.error("searching games failed", failure);
        setSearchFailed(true);
      },
    );
  }

  function inputSearch(text: string) {
    setSearchText(text);
    clearTimeout(pending);
    pending = setTimeout(() => {
      pending = undefined;
      search(text.trim());
    }, SEARCH_DELAY_MS);
  }

  const results = (): ResultsView => {
    if (query().length < MIN_QUERY_LENGTH) return { state: "hint" };
    if (searchFailed()) return { state: "failed" };
    const games = answer();
    return games ? { state: "ready", value: games } : LOADING;
  };

  /** Saves the picks in order; the service's answer when it went through, else undefined. */
  async function save(): Promise<{ answer: unknown } | undefined> {
    if (saving()) return undefined;
    setSaving(true);
    setFailed(false);
    try {
      return { answer: await api.setFavoriteGames(picks().map((p) => p.igdbId)) };
    } catch (failure) {
      console.error("saving favorite games failed", failure);
      setFailed(true);
      return undefined;
    } finally {
      setSaving(false);
    }
  }

  return {
    picks,
    toggle: (game: GameSummary) => setPicks((current) => togglePick(current, game)),
    position: (igdbId: number) => picks().findIndex((p) => p.igdbId === igdbId) + 1,
    searchText,
    inputSearch,
    query,
    results,
    saving,
    failed,
    save,
  };
}

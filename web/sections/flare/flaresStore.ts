// The state of one flares view: the tab, the game filter, the games, the listed flares, and
// dropping into or leaving one flare at a time; and the form of the dialog that lights a flare.
import { createResource, createSignal, type Accessor } from "solid-js";
import * as sdk from "../../sdk";
import type { Flare, Game, VoramClient } from "../../sdk";
import type { NewFlare } from "../../sdk/graphql/wrappers";
import { failureText } from "../../ui/failureText";
import { overLimit } from "../../ui/lengthLimit";
import { createLoad } from "../../ui/load";
import { isCount, isText, optional, shape, validItems } from "../../sdk/validate";

export const OPEN_LIMIT = 30;
export const SQUAD_SIZES = [2, 3, 4, 5, 10] as const;
export const BURN_HOURS = [1, 2, 4, 8] as const;
export const MAX_TITLE = 80;
export const MAX_DETAILS = 200;
const MIN_TITLE = 3;
const HOUR_MS = 3_600_000;

export type FlareGame = Pick<Game, "id" | "name" | "iconUrl" | "coverUrl">;
export type ListedFlare = Pick<
  Flare,
  | "id"
  | "creatorId"
  | "title"
  | "description"
  | "gameId"
  | "maxParticipants"
  | "currentParticipants"
  | "requiresMic"
  | "expiresAt"
>;

/** The service calls of the view, replaceable in tests. */
export interface FlaresApi {
  games(): Promise<FlareGame[]>;
  open(gameId: string | undefined): Promise<ListedFlare[]>;
  mine(): Promise<ListedFlare[]>;
  join(flareId: string): Promise<void>;
  leave(flareId: string): Promise<void>;
  create(flare: NewFlare): Promise<void>;
}

export function flaresApi(client: VoramClient): FlaresApi {
  const gql = client.graphql;
  return {
    games: async () => validItems(await sdk.games(gql), isGame, "game"),
    open: async (gameId) => validItems(await sdk.flareFeed(gql, gameId, OPEN_LIMIT, 0), isFlare, "flare"),
    mine: async () => validItems(await sdk.myFlares(gql), isFlare, "flare"),
    join: async (flareId) => void (await sdk.joinFlare(gql, flareId)),
    leave: (flareId) => sdk.leaveFlare(gql, flareId),
    create: async (flare) => void (await sdk.createFlare(gql, flare)),
  };
}

// Only the fields the list and the dialog read.
const text = optional(isText);
const isGame = shape<FlareGame>({ id: isText, name: isText, iconUrl: text, coverUrl: text });
const isFlare = shape<ListedFlare>({
  id: isText,
  creatorId: isText,
  title: isText,
  description: text,
  gameId: isText,
  maxParticipants: isCount,
  currentParticipants: isCount,
  expiresAt: text,
});

export type FlareTab = "open" | "mine";

export const gamePicture = (game: FlareGame) => game.iconUrl ?? game.coverUrl ?? undefined;

export function createFlaresStore(options: { api: FlaresApi; viewerId: Accessor<string | null> }) {
  const { api, viewerId } = options;
  const [tab, setTab] = createSignal<FlareTab>("open");
  const [gameFilter, setGameFilter] = createSignal<string>();
  const [acting, setActing] = createSignal<string>();
  const [joined, setJoined] = createSignal<ReadonlySet<string>>(new Set());
  // Loaded once; a failure leaves the view without games for its life.
  const [games] = createResource(() => api.games().catch((): FlareGame[] => []));
  // A reload drops the answer of the tab or filter before it.
  const flares = createLoad(() => (tab() === "mine" ? api.mine() : api.open(gameFilter())));
  const load = flares.reload;

  const chooseTab = (next: FlareTab) => {
    if (next === tab()) return;
    setTab(next);
    void load();
  };

  /** A game's chip: chooses it, or drops the filter when it is the chosen one. */
  const chooseGame = (gameId: string | undefined) => {
    setGameFilter((current) => (gameId === undefined || current === gameId ? undefined : gameId));
    void load();
  };

  const act = async (flareId: string, kind: "join" | "leave") => {
    if (acting() !== undefined) return;
    setActing(flareId);
    try {
      if (kind === "leave") await api.leave(flareId);
      else await api.join(flareId);
      setJoined((set) => {
        const next = new Set(set);
        if (kind === "leave") next.delete(flareId);
        else next.add(flareId);
        return next;
      });
      if (tab() === "mine") await load();
    } catch (error) {
      console.error("flare join/leave failed", error);
    } finally {
      setActing(undefined);
    }
  };

  const gameName = (gameId: string) => games()?.find((g) => g.id === gameId)?.name ?? "";

  void load();

  return {
    tab,
    gameFilter,
    list: flares.load,
    acting,
    games: () => games() ?? [],
    /** Reads the games, so that the section host waits until they have arrived. */
    awaitGames: () => (games(), true),
    chooseTab,
    chooseGame,
    reload: () => void load(),
    dropIn: (flareId: string) => act(flareId, "join"),
    leave: (flareId: string) => act(flareId, "leave"),
    isOwn: (flare: ListedFlare) => flare.creatorId === viewerId(),
    isJoined: (flare: ListedFlare) => joined().has(flare.id) || tab() === "mine",
    isFull: (flare: ListedFlare) => flare.currentParticipants >= flare.maxParticipants,
    gameName,
    /** After a flare was lit: the user's flares, loaded again. */
    created: () => {
      setTab("mine");
      void load();
    },
  };
}

export type FlaresStore = ReturnType<typeof createFlaresStore>;

/** "burns {m}m" under an hour, "burns {h}h" from then on, nothing once burnt out or unknown. */
export function burnLabel(
  expiresAt: string | null | undefined,
  now: number,
): { minutes: number } | { hours: number } | undefined {
  if (!expiresAt) return undefined;
  const at = Date.parse(expiresAt);
  if (Number.isNaN(at)) return undefined;
  const minutes = Math.round((at - now) / 60_000);
  if (minutes <= 0) return undefined;
  return minutes < 60 ? { minutes } : { hours: Math.round(minutes / 60) };
}

/** The dialog's form: it lives as long as the dialog, so every opening starts from the defaults. */
export function createFlareForm(options: {
  api: FlaresApi;
  onCreated: () => void;
  onClose: () => void;
  now?: () => number;
}) {
  const { api } = options;
  const now = options.now ?? Date.now;
  const [title, setTitle] = createSignal("");
  const [gameId, setGameId] = createSignal<string>();
  const [details, setDetails] = createSignal("");
  const [squadSize, setSquadSize] = createSignal<number>(5);
  const [burnHours, setBurnHours] = createSignal<number>(2);
  const [requiresMic, setRequiresMic] = createSignal(false);
  const [submitting, setSubmitting] = createSignal(false);
  const [error, setError] = createSignal<string>();

  const canSend = () =>
    !submitting() &&
    title().trim().length >= MIN_TITLE &&
    !overLimit(title(), MAX_TITLE) &&
    !overLimit(details(), MAX_DETAILS) &&
    gameId() !== undefined;

  const submit = async (fallbackError: string) => {
    const game = gameId();
    if (!canSend() || game === undefined) return;
    setSubmitting(true);
    setError(undefined);
    try {
      await api.create({
        title: title().trim(),
        description: details().trim() || undefined,
        gameId: game,
        maxParticipants: squadSize(),
        requiresMic: requiresMic(),
        expiresAt: new Date(now() + burnHours() * HOUR_MS).toISOString(),
      });
      options.onCreated();
      options.onClose();
    } catch (failure) {
      console.error("creating the flare failed", failure);
      setError(failureText(failure, fallbackError));
    } finally {
      setSubmitting(false);
    }
  };

  return {
    title,
    setTitle,
    gameId,
    setGameId,
    details,
    setDetails,
    squadSize,
    setSquadSize,
    burnHours,
    setBurnHours,
    requiresMic,
    setRequiresMic,
    submitting,
    error,
    canSend,
    submit,
  };
}

// The load state of anything fetched, one shape for every screen, and the two ways of fetching it:
// a single answer that can be asked for again, and cursor paging. In both, an answer overtaken by
// a later request is dropped, so a slow answer for a user, tab or filter left behind never lands.
import { batch, createSignal, type Accessor } from "solid-js";

/** Loading, failed (with the failure's own text where a screen shows it) or ready with its value. */
export type Load<T> = { state: "loading" } | { state: "failed"; text?: string } | { state: "ready"; value: T };

export const LOADING: Load<never> = { state: "loading" };

/** The value of a ready load, else undefined. */
export const readyValue = <T>(load: Load<T> | undefined): T | undefined =>
  load?.state === "ready" ? load.value : undefined;

/** A request's answer as a load state: a failure becomes a state, never a thrown render. */
export const settle = <T>(request: Promise<T>): Promise<Load<T>> =>
  request.then(
    (value) => ({ state: "ready" as const, value }),
    () => ({ state: "failed" as const }),
  );

/**
 * A value fetched on `reload()`. `keep` leaves the previous state on screen while a reload runs;
 * `failedText` turns a failure into the text the screen shows with it.
 */
export function createLoad<T>(
  fetch: () => Promise<T>,
  options: { keep?: boolean; failedText?: (error: unknown) => string } = {},
) {
  const [load, setLoad] = createSignal<Load<T>>(LOADING);
  let seq = 0;
  async function reload() {
    const mine = ++seq;
    if (!options.keep) setLoad(LOADING);
    try {
      const value = await fetch();
      if (mine === seq) setLoad({ state: "ready", value });
    } catch (error) {
      if (mine === seq) setLoad({ state: "failed", text: options.failedText?.(error) });
    }
  }
  return { load, reload, set: setLoad };
}

/** One page of a cursor-paged list. */
export interface CursorPage<T> {
  items: T[];
  endCursor: string | null;
  hasNext: boolean;
}

/**
 * A cursor-paged list: `reload()` asks for the first page and forgets the rest, `loadMore()` the
 * next one (one at a time, only after the first page arrived). A failed next page is written to
 * the console as `moreFailed`; with `stopAfterFailure` the list then offers no further page.
 */
export function createCursorPager<T>(
  fetch: (after: string | null) => Promise<CursorPage<T>>,
  options: { moreFailed: string; stopAfterFailure?: boolean },
) {
  const [first, setFirst] = createSignal<Load<null>>(LOADING);
  const [items, setItems] = createSignal<T[]>([]);
  const [hasNext, setHasNext] = createSignal(false);
  const [loadingMore, setLoadingMore] = createSignal(false);
  let cursor: string | null = null;
  // Bumped on every first page: a page asked for before it is dropped.
  let generation = 0;

  const take = (page: CursorPage<T>) => {
    cursor = page.endCursor;
    setHasNext(page.hasNext);
  };

  async function reload() {
    const mine = ++generation;
    cursor = null;
    batch(() => {
      setItems([]);
      setHasNext(false);
      setLoadingMore(false);
      setFirst(LOADING);
    });
    try {
      const page = await fetch(null);
      if (mine !== generation) return;
      batch(() => {
        take(page);
        setItems(page.items);
        setFirst({ state: "ready", value: null });
      });
    } catch {
      if (mine === generation) setFirst({ state: "failed" });
    }
  }

  async function loadMore() {
    if (first().state !== "ready" || !hasNext() || cursor === null || loadingMore()) return;
    const mine = generation;
    setLoadingMore(true);
    try {
      const page = await fetch(cursor);
      if (mine !== generation) return;
      batch(() => {
        take(page);
        // Items already shown keep their identity, so their rows are not rebuilt.
        setItems((list) => [...list, ...page.items]);
      });
    } catch (error) {
      if (mine !== generation) return;
      console.error(options.moreFailed, error);
      if (options.stopAfterFailure) setHasNext(false);
    } finally {
      // A page of a list left behind must not release the current one's button.
      if (mine === generation) setLoadingMore(false);
    }
  }

  /** The items as a load: ready once the first page arrived. */
  const load: Accessor<Load<T[]>> = () => {
    const state = first();
    return state.state === "ready" ? { state: "ready", value: items() } : state;
  };
  return { load, items, hasNext, loadingMore, reload, loadMore };
}

export type CursorPager<T> = ReturnType<typeof createCursorPager<T>>;

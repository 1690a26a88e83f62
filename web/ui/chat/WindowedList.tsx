// A scrolling list that keeps only the rows in and near the view in the page, for conversations
// read back through thousands of messages. Rows differ in height: each is measured when drawn,
// and the view is held either at the bottom (following the newest row) or on the row under its
// top edge, so that rows measured, added or put in front never move what the reader looks at.
// Changes of the rows are drawn once per frame, however many arrive within it: measuring makes
// the engine lay the page out, which a burst of messages must not pay for each message.
import { createEffect, createMemo, createSignal, For, on, onCleanup, onMount, Show, type JSX } from "solid-js";
import { createFrameScheduler } from "../frameScheduler";
import { startsWith } from "./listPrefix";
import { RowWindow, type Anchor } from "./rowWindow";

/** Space above the first row and below the last. */
export const LIST_PADDING_PX = 12;
/** How far beyond the view rows are drawn, so a scroll rarely reaches an undrawn row. */
export const MARGIN_PX = 600;
/** How close to the bottom still counts as at the bottom. */
const BOTTOM_SLACK_PX = 2;

export interface WindowedListProps<T> {
  items: readonly T[];
  key: (item: T) => string;
  /** Class of the scrolling area. */
  class: string;
  /** Class of each row. */
  rowClass: string;
  /** Shown in the area when there are no rows. */
  fallback: JSX.Element;
  /** The area was scrolled to its very top. */
  onTop: () => void;
  children: (item: T, index: () => number) => JSX.Element;
  "data-testid"?: string;
}

interface View<T> {
  items: readonly T[];
  start: number;
  end: number;
}

export function WindowedList<T>(props: WindowedListProps<T>) {
  let area!: HTMLDivElement;
  let list: HTMLDivElement | undefined;
  const rows = new RowWindow();
  const [view, setView] = createSignal<View<T>>({ items: [], start: 0, end: 0 });
  // Following: the view sits at the bottom and stays there as rows come and go or grow.
  let following = true;
  let disposed = false;
  const frame = createFrameScheduler();
  // The items the row positions were worked out for, and the offset the list last scrolled itself
  // to (its own scroll, unlike the reader's, changes nothing to draw).
  let laidOut: readonly T[] = [];
  let placedAt: number | undefined;
  // The row the next frame keeps in place: taken once, from what is on screen, before any of the
  // changes waiting for that frame. A view following the newest row needs none, and reading the
  // scroll position makes the engine lay the page out, which a burst must not pay for each frame.
  let nextAnchor: Anchor | undefined;
  let anchorTaken = false;
  onCleanup(() => {
    disposed = true;
    frame.cancel();
  });

  const pad = LIST_PADDING_PX;
  const bottomOffset = () => Math.max(0, rows.total + 2 * pad - area.clientHeight);
  const anchorHere = () => rows.anchorAt(area.scrollTop - pad);

  /** Records the drawn rows' heights; true when any differs from what was assumed. */
  const measure = (drawn: View<T>): boolean => {
    if (!list || area.clientHeight === 0) return false; // not laid out (hidden): nothing to learn
    const heights = Array.from(list.children, (row) => row.getBoundingClientRect().height);
    let changed = false;
    heights.forEach((height, i) => {
      if (rows.measure(drawn.start + i, height)) changed = true;
    });
    return changed;
  };

  /**
   * Draws the rows for the view's target (the bottom when following, else the anchor's row where it
   * was) and measures them; newly measured heights move the target, so it goes again until the
   * heights hold (a few passes at most: each pass measures the rows the next one draws).
   */
  const settle = (anchor: Anchor | undefined) => {
    if (disposed) return;
    // Whatever waited for the next frame is drawn now.
    frame.cancel();
    const items = props.items;
    if (items !== laidOut) {
      // Rows added at the end (the usual change: new messages) are keyed alone.
      if (startsWith(items, laidOut)) rows.addKeys(items.slice(laidOut.length).map(props.key));
      else rows.setKeys(items.map(props.key));
      laidOut = items;
    }
    for (let pass = 0; ; pass++) {
      const viewport = area.clientHeight;
      const wanted = following
        ? bottomOffset()
        : anchor
          ? pad + (rows.offsetFor(anchor) ?? area.scrollTop - pad)
          : area.scrollTop;
      const y = Math.max(0, Math.min(wanted, bottomOffset()));
      const [start, end] = rows.range(y - pad, viewport, MARGIN_PX);
      const drawn = { items, start, end };
      setView(drawn);
      if (Math.abs(area.scrollTop - y) >= 0.5) {
        area.scrollTop = y;
        placedAt = area.scrollTop;
      }
      if (pass === 4 || !measure(drawn)) break;
    }
  };

  // Rows put in front (older history the reader scrolled up to) keep the view on the row it showed;
  // any other change of the number of rows brings the view to the newest one.
  createEffect(
    on(
      () => props.items,
      (items, previous) => {
        const key = (item: T | undefined) => (item === undefined ? undefined : props.key(item));
        const prepended =
          previous !== undefined &&
          previous.length > 0 &&
          items.length > previous.length &&
          key(items.at(-1)) === key(previous.at(-1)) &&
          key(items[0]) !== key(previous[0]);
        if (prepended) following = false;
        else if (items.length !== previous?.length) following = true;
        if (!frame.pending) {
          nextAnchor = undefined;
          anchorTaken = false;
          frame.request(() => settle(nextAnchor));
        }
        if (!following && !anchorTaken) {
          nextAnchor = anchorHere();
          anchorTaken = true;
        }
      },
    ),
  );

  onMount(() => {
    let width = area.clientWidth;
    const observer = new ResizeObserver(() => {
      const anchor = anchorHere();
      if (area.clientWidth !== width) {
        width = area.clientWidth;
        rows.forgetHeights();
      }
      settle(anchor);
    });
    observer.observe(area);
    onCleanup(() => observer.disconnect());
  });

  const onScroll = () => {
    const own = placedAt !== undefined && Math.abs(area.scrollTop - placedAt) < 0.5;
    placedAt = undefined;
    // The list's own placement says nothing of where the reader wants to be. The view may also have
    // shrunk since (a header above it grown): a view following the newest row still follows it.
    if (!own) {
      following = area.scrollTop >= area.scrollHeight - area.clientHeight - BOTTOM_SLACK_PX;
      settle(anchorHere());
    }
    // Asked only once rows still waiting to be drawn are in: a page of older rows that arrived after
    // the reader reached the top moves the view down from it, and must not fetch the next page.
    if (area.scrollTop === 0) props.onTop();
  };

  const shown = createMemo(() => {
    const { items, start, end } = view();
    return items.slice(start, end);
  });

  // A stop of its own: the keyboard scrolls the history when the rows hold nothing to focus.
  return (
    <div class={props.class} ref={area} onScroll={onScroll} tabIndex={0} data-testid={props["data-testid"]}>
      <Show when={view().items.length > 0} fallback={props.fallback}>
        <div
          ref={list}
          role="list"
          style={{
            "padding-top": `${pad + rows.top(view().start)}px`,
            "padding-bottom": `${pad + rows.total - rows.top(view().end)}px`,
          }}
        >
          <For each={shown()}>
            {(item, i) => {
              const index = () => view().start + i();
              return (
                <div
                  class={props.rowClass}
                  role="listitem"
                  aria-posinset={index() + 1}
                  aria-setsize={view().items.length}
                >
                  {props.children(item, index)}
                </div>
              );
            }}
          </For>
        </div>
      </Show>
    </div>
  );
}

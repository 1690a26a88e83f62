import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FRAME_FALLBACK_MS } from "../frameScheduler";
import { LIST_PADDING_PX, MARGIN_PX, WindowedList } from "./WindowedList";
import { stubResizeObserver } from "../testing/resizeObserver";

// jsdom lays nothing out, so the test lays the list out itself: each row is as high as its item
// says, the list is its paddings plus its rows, and the area shows VIEWPORT pixels of it.
const VIEWPORT = 300;
type Row = { id: string; height: number };
const rowsOf = (prefix: string, n: number, height = (i: number) => 20 + (i % 5) * 17): Row[] =>
  Array.from({ length: n }, (_, i) => ({ id: `${prefix}${i}`, height: height(i) }));

const heightOf = (row: Element) => Number(row.querySelector("[data-h]")?.getAttribute("data-h") ?? 0);
const px = (value: string) => Number.parseFloat(value || "0");

let viewport = VIEWPORT;

function layout() {
  viewport = VIEWPORT;
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.dataset.testid === "area" ? viewport : 0;
  });
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(400);
  vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockImplementation(function (this: HTMLElement) {
    const list = this.querySelector<HTMLElement>("[role=list]");
    if (!list) return 0;
    return (
      px(list.style.paddingTop) +
      px(list.style.paddingBottom) +
      [...list.children].reduce((sum, row) => sum + heightOf(row), 0)
    );
  });
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    return { height: heightOf(this) } as DOMRect;
  });
  stubResizeObserver();
}

let dispose = () => {};
beforeEach(layout);
afterEach(() => {
  vi.useRealTimers();
  dispose();
  document.body.innerHTML = "";
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

/**
 * Frames (and the timer standing in for one) run only when the test says: the callbacks of the
 * frames asked for meanwhile.
 */
function holdFrames(): FrameRequestCallback[] {
  const frames: FrameRequestCallback[] = [];
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  return frames;
}
/** A task of its own, after any the current one queued (not a timer, which the test may hold). */
const nextTask = () => new Promise((resolve) => setImmediate(resolve));

/** Changes of the rows are drawn in the next animation frame. */
const settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

async function mount(initial: Row[]) {
  const [items, setItems] = createSignal(initial);
  const onTop = vi.fn();
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(
    () => (
      <WindowedList
        items={items()}
        key={(row) => row.id}
        class=""
        rowClass=""
        fallback={<p>empty</p>}
        onTop={onTop}
        data-testid="area"
      >
        {(row) => <span data-h={row.height}>{row.id}</span>}
      </WindowedList>
    ),
    host,
  );
  const area = host.querySelector<HTMLElement>("[data-testid=area]")!;
  await settled();
  /** The drawn rows with where each sits relative to the top of the view. */
  const drawn = () => {
    const list = area.querySelector<HTMLElement>("[role=list]")!;
    let y = px(list.style.paddingTop) - area.scrollTop;
    return [...list.children].map((row) => {
      const at = { id: row.textContent!, top: y, bottom: y + heightOf(row), row };
      y = at.bottom;
      return at;
    });
  };
  const scrollTo = async (y: number) => {
    area.scrollTop = y;
    area.dispatchEvent(new Event("scroll"));
    await settled();
  };
  const atBottom = () => Math.abs(area.scrollTop - (area.scrollHeight - viewport)) < 0.5;
  return { area, items, setItems, onTop, drawn, scrollTo, atBottom };
}

describe("WindowedList", () => {
  it("draws only the rows in and near the view, for any scroll position", async () => {
    const list = await mount(rowsOf("m", 2000));
    for (const y of [null, 0, 15_000, 40_000, 3_333]) {
      if (y !== null) await list.scrollTo(y);
      const rows = list.drawn();
      expect(rows.length).toBeLessThan(100);
      // The drawn rows reach the margin beyond both edges of the view, unless the list ends first.
      expect(rows[0]!.top <= -MARGIN_PX || rows[0]!.id === "m0").toBe(true);
      expect(rows.at(-1)!.bottom >= VIEWPORT + MARGIN_PX || rows.at(-1)!.id === "m1999").toBe(true);
      // One unbroken run of rows, each numbered for assistive technology by its place in the whole list.
      const first = Number(rows[0]!.id.slice(1));
      expect(rows.map((r) => r.id)).toEqual(rows.map((_, i) => `m${first + i}`));
      expect(rows.map((r) => r.row.getAttribute("aria-posinset"))).toEqual(rows.map((_, i) => String(first + i + 1)));
    }
    expect(list.drawn().at(-1)!.row.getAttribute("aria-setsize")).toBe("2000");
  });

  it("keeps the row the reader looked at in place when older rows are put in front", async () => {
    const list = await mount(rowsOf("m", 60));
    await list.scrollTo(0);
    expect(list.onTop).toHaveBeenCalledTimes(1);
    const before = list.drawn()[0]!;
    // Older rows of heights nothing has measured yet, unlike the ones the list knows.
    list.setItems([...rowsOf("old", 50, (i) => 90 + (i % 3) * 40), ...list.items()]);
    await settled();
    const after = list.drawn().find((r) => r.id === before.id)!;
    expect(after.top).toBeCloseTo(before.top, 5);
    expect(list.area.scrollTop).toBeGreaterThan(0);
    expect(list.onTop).toHaveBeenCalledTimes(1);
  });

  it("asks for older rows once when a scroll at the top is handled before the rows put in front are drawn", async () => {
    const list = await mount(rowsOf("m", 60));
    await list.scrollTo(0);
    expect(list.onTop).toHaveBeenCalledTimes(1);
    holdFrames();
    list.setItems([...rowsOf("old", 50), ...list.items()]);
    // The scroll event of the reader's last move to the top, which the engine runs before the frame.
    list.area.dispatchEvent(new Event("scroll"));
    expect(list.area.scrollTop).toBeGreaterThan(0);
    expect(list.onTop).toHaveBeenCalledTimes(1);
  });

  it("brings the view to the newest row when the count changes, and otherwise keeps it", async () => {
    const list = await mount(rowsOf("m", 500));
    expect(list.atBottom()).toBe(true);
    for (const scrolledUp of [false, true]) {
      if (scrolledUp) await list.scrollTo(1_000);
      const id = `new${scrolledUp}`;
      list.setItems([...list.items(), { id, height: 140 }]);
      await settled();
      expect(list.atBottom()).toBe(true);
      expect(list.drawn().at(-1)!.id).toBe(id);
    }

    await list.scrollTo(2_000);
    const before = list.drawn().find((r) => r.top <= 0 && r.bottom > 0)!;
    // Same count, a row above the view grown (an edit): the row in view stays put.
    const index = list.items().findIndex((r) => r.id === before.id);
    list.setItems(list.items().map((row, i) => (i === index - 1 ? { ...row, height: row.height + 55 } : row)));
    await settled();
    expect(list.atBottom()).toBe(false);
    expect(list.drawn().find((r) => r.id === before.id)!.top).toBeCloseTo(before.top, 5);
  });

  it("draws new rows arriving one task after another once, in the next frame, following to the newest", async () => {
    const list = await mount(rowsOf("m", 500));
    const frames = holdFrames();
    const measured = vi.mocked(Element.prototype.getBoundingClientRect);
    measured.mockClear();
    // Reading the scroll position lays the page out: a view following the newest row has no need to.
    const scrollRead = vi.spyOn(list.area, "scrollTop", "get");
    for (let i = 0; i < 20; i++) {
      list.setItems([...list.items(), { id: `burst${i}`, height: 30 + i }]);
      await nextTask();
    }
    expect(measured).not.toHaveBeenCalled();
    expect(scrollRead).not.toHaveBeenCalled();
    scrollRead.mockRestore();
    expect(frames).toHaveLength(1);
    frames.shift()!(performance.now());
    expect(list.atBottom()).toBe(true);
    expect(list.drawn().at(-1)!.id).toBe("burst19");
    expect(list.drawn().at(-1)!.row.getAttribute("aria-setsize")).toBe("520");
  });

  it("goes on following the newest row when the view shrinks before the engine reports the list's own scroll", async () => {
    let resized = () => {};
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(report: () => void) {
          resized = report;
        }
        observe() {}
        disconnect() {}
      },
    );
    const list = await mount(rowsOf("m", 500));
    expect(list.atBottom()).toBe(true);
    // A header above the history grows; the scroll event of the list's own placement comes after.
    viewport = VIEWPORT - 36;
    list.area.dispatchEvent(new Event("scroll"));
    resized();
    expect(list.atBottom()).toBe(true);
  });

  it("draws its changes all the same when the engine holds frames back", async () => {
    const list = await mount(rowsOf("m", 50));
    holdFrames();
    list.setItems([...list.items(), { id: "late", height: 40 }]);
    vi.advanceTimersByTime(FRAME_FALLBACK_MS - 1);
    expect(list.drawn().at(-1)!.id).toBe("m49");
    vi.advanceTimersByTime(1);
    expect(list.drawn().at(-1)!.id).toBe("late");
    expect(list.atBottom()).toBe(true);
  });

  it("a reader's scroll before the next frame is not undone by the changes drawn in it", async () => {
    const list = await mount(rowsOf("m", 500));
    await list.scrollTo(3_000);
    list.setItems([...rowsOf("old", 50), ...list.items()]);
    // The reader scrolls on before the frame: the older rows are drawn where the reader now is.
    list.area.scrollTop = 2_000;
    list.area.dispatchEvent(new Event("scroll"));
    const before = list.drawn().find((r) => r.top <= 0 && r.bottom > 0)!;
    await settled();
    expect(list.drawn().find((r) => r.id === before.id)!.top).toBeCloseTo(before.top, 5);
  });

  it("shows its fallback while there are no rows", async () => {
    const list = await mount([]);
    expect(list.area.textContent).toBe("empty");
    list.setItems(rowsOf("m", 3));
    await settled();
    expect(list.drawn().map((r) => r.id)).toEqual(["m0", "m1", "m2"]);
  });
});

import { describe, expect, it, vi } from "vitest";
import { createEffect, createRoot } from "solid-js";
import { drag, dragPoint, setDropHandler, startRailDrag, zoneAt } from "./dragDock";

describe("zoneAt", () => {
  // Points on a 1000 by 600 panel, as fractions of its size.
  it.each([
    [200 / 1000, 300 / 600, "left"],
    [290 / 1000, 300 / 600, "center"],
    [280 / 1000, 300 / 600, "left"], // exactly on the band still docks
    [0.1, 0.1, "left"], // left wins a tie with top
    [0.9, 0.9, "right"], // right wins a tie with bottom
    [0.5, 0.05, "top"],
    [0.5, 0.95, "bottom"],
    [0.5, 0.5, "center"],
  ])("(%f, %f) is %s", (fx, fy, zone) => {
    expect(zoneAt(fx, fy)).toBe(zone);
  });
});

describe("startRailDrag", () => {
  const pointer = (type: string, x: number, y: number) =>
    new MouseEvent(type, { clientX: x, clientY: y, cancelable: true }) as PointerEvent;

  it.each([
    [4, "a click"],
    [5, "a drag"],
  ])("a press moved %i px is %s", (distance, kind) => {
    const drops: unknown[] = [];
    setDropHandler((...args) => drops.push(args));
    document.elementFromPoint = () => null; // released over no panel
    let clicks = 0;
    startRailDrag("flare", pointer("pointerdown", 100, 100), () => clicks++);
    window.dispatchEvent(pointer("pointermove", 100 + distance, 100));
    expect(drag() !== null).toBe(kind === "a drag");
    window.dispatchEvent(pointer("pointerup", 100 + distance, 100));
    expect(clicks).toBe(kind === "a click" ? 1 : 0);
    expect(drag()).toBeNull();
    expect(drops).toEqual([]);
  });

  it.each([0, 20])(
    "a press cancelled after moving %i px ends there: the next release anywhere is neither a click nor a drop",
    (distance) => {
      const drops: unknown[] = [];
      setDropHandler((...args) => drops.push(args));
      const panel = Object.assign(document.createElement("section"), {
        getBoundingClientRect: () => new DOMRect(0, 0, 1000, 600),
      });
      panel.dataset.leafId = "leaf-1";
      document.elementFromPoint = () => panel; // every point is over a panel
      let clicks = 0;
      startRailDrag("flare", pointer("pointerdown", 100, 100), () => clicks++);
      if (distance) window.dispatchEvent(pointer("pointermove", 100 + distance, 100));
      window.dispatchEvent(pointer("pointercancel", 100 + distance, 100));
      expect(drag()).toBeNull();
      window.dispatchEvent(pointer("pointermove", 500, 300));
      window.dispatchEvent(pointer("pointerup", 500, 300));
      expect([clicks, drops, drag()]).toEqual([0, [], null]);
    },
  );
});

describe("a drag's movements", () => {
  it("hit-test once a frame at the latest point, and wake the panels only when the target changes", () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    const runFrame = () => frames.splice(0).forEach((callback) => callback(0));
    const panel = Object.assign(document.createElement("section"), {
      getBoundingClientRect: () => new DOMRect(0, 0, 1000, 600),
    });
    panel.dataset.leafId = "leaf-1";
    const tested: number[] = [];
    document.elementFromPoint = (x) => (tested.push(x), panel);
    const pointer = (type: string, x: number) => new MouseEvent(type, { clientX: x, clientY: 300 }) as PointerEvent;
    const { targets, stop } = createRoot((dispose) => {
      const seen: unknown[] = [];
      createEffect(() => seen.push(drag()?.target?.zone));
      return { targets: seen, stop: dispose };
    });

    startRailDrag("flare", pointer("pointerdown", 400), () => {});
    window.dispatchEvent(pointer("pointermove", 450)); // starts the drag at once
    for (const x of [460, 470, 480]) window.dispatchEvent(pointer("pointermove", x));
    expect(tested).toEqual([450]);
    runFrame();
    expect([tested, dragPoint().x]).toEqual([[450, 480], 480]);
    window.dispatchEvent(pointer("pointermove", 900));
    runFrame();
    window.dispatchEvent(pointer("pointerup", 900));
    stop();
    vi.unstubAllGlobals();
    expect(targets).toEqual([undefined, "center", "right", undefined]);
  });
});

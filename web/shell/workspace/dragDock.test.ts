import { describe, expect, it } from "vitest";
import { drag, setDropHandler, startRailDrag, zoneAt } from "./dragDock";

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

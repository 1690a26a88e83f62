import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, describe, expect, it, vi } from "vitest";
import { arcPath, segmentState, SvgRing } from "./SvgRing";

afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe("SVG ring", () => {
  it.each([
    // Four quarters, each 81 degrees long with 4.5 degrees cut at both ends.
    [0, 4, "M 117.22 18.28 A 92 92 0 0 1 201.72 102.78"],
    [1, 4, "M 201.72 117.22 A 92 92 0 0 1 117.22 201.72"],
    [3, 4, "M 18.28 102.78 A 92 92 0 0 1 102.78 18.28"],
    // One segment spans 351 degrees: the large-arc flag is set.
    [0, 1, "M 117.22 18.28 A 92 92 0 1 1 102.78 18.28"],
  ])("segment %i of %i is %s", (i, total, path) => {
    expect(arcPath(i, total)).toBe(path);
  });

  it("lights the segments below the completed count and arms the next", () => {
    expect([0, 1, 2, 3].map((i) => segmentState(i, 1))).toEqual(["done", "armed", "pending", "pending"]);
    expect([0, 1, 2, 3].map((i) => segmentState(i, 4))).toEqual(["done", "done", "done", "done"]);
  });

  it("locks in once each time a segment fills, never when one empties", () => {
    vi.useFakeTimers();
    const [completed, setCompleted] = createSignal(0);
    const host = document.body.appendChild(document.createElement("div"));
    const dispose = render(() => <SvgRing total={4} completed={completed()} step={completed()} />, host);
    const box = host.firstElementChild as HTMLElement;
    const states = () => [...host.querySelectorAll("path[data-state]")].map((p) => p.getAttribute("data-state"));
    expect(states()).toEqual(["armed", "pending", "pending", "pending"]);
    expect(box.hasAttribute("data-locking")).toBe(false);

    setCompleted(1);
    vi.advanceTimersToNextFrame();
    expect(states()).toEqual(["done", "armed", "pending", "pending"]);
    expect(box.hasAttribute("data-locking")).toBe(true);
    vi.advanceTimersByTime(900);
    expect(box.hasAttribute("data-locking")).toBe(false);

    setCompleted(0);
    vi.advanceTimersByTime(1000);
    expect(box.hasAttribute("data-locking")).toBe(false);
    dispose();
  });
});

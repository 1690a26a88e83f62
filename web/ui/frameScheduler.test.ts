import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFrameScheduler, FRAME_FALLBACK_MS } from "./frameScheduler";

// Frames, and the timer standing in for one, run only when the test says.
let frames: Map<number, FrameRequestCallback>;
const runFrame = () => {
  const due = [...frames.values()];
  frames.clear();
  due.forEach((callback) => callback(0));
};
beforeEach(() => {
  frames = new Map();
  let last = 0;
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => (frames.set(++last, callback), last));
  vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("a frame scheduler", () => {
  it("runs only the latest request, once, at the next frame; work run there may ask for the next", () => {
    const scheduler = createFrameScheduler();
    const ran: string[] = [];
    for (const name of ["a", "b", "c"]) scheduler.request(() => ran.push(name));
    expect([ran, frames.size, scheduler.pending]).toEqual([[], 1, true]);
    runFrame();
    vi.advanceTimersByTime(FRAME_FALLBACK_MS);
    expect([ran, scheduler.pending]).toEqual([["c"], false]);

    scheduler.request(() => {
      ran.push("d");
      scheduler.request(() => ran.push("e"));
    });
    runFrame();
    expect([ran, scheduler.pending]).toEqual([["c", "d"], true]);
    runFrame();
    expect(ran).toEqual(["c", "d", "e"]);
  });

  it("runs the work after the fallback time when the engine holds frames back, and not again at the frame", () => {
    const scheduler = createFrameScheduler();
    const work = vi.fn();
    scheduler.request(work);
    vi.advanceTimersByTime(FRAME_FALLBACK_MS - 1);
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(work).toHaveBeenCalledOnce();
    runFrame();
    expect(work).toHaveBeenCalledOnce();
  });

  it.each([
    ["flush", ["now"]],
    ["cancel", []],
  ] as const)("%s settles the waiting work: neither the frame nor the timer runs it later", (how, expected) => {
    const scheduler = createFrameScheduler();
    const ran: string[] = [];
    scheduler.request(() => ran.push("now"));
    scheduler[how]();
    scheduler[how](); // nothing waits any more
    runFrame();
    vi.advanceTimersByTime(FRAME_FALLBACK_MS);
    expect([ran, scheduler.pending]).toEqual([expected, false]);
  });
});

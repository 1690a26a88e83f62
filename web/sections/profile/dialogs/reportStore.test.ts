import { createRoot } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createReportStore, REPORT_CLOSE_DELAY_MS, REPORT_REASONS } from "./reportStore";

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function setup(answers: Array<"ok" | Error>) {
  const sent: number[] = [];
  const onClose = vi.fn();
  const report = async (_userId: string, reason: number) => {
    sent.push(reason);
    const answer = answers.shift() ?? "ok";
    if (answer !== "ok") throw answer;
  };
  const { store, dispose } = createRoot((dispose) => ({
    store: createReportStore({ report, userId: "u-orbit", onClose }),
    dispose,
  }));
  return { store, sent, onClose, dispose };
}

describe("reporting a user", () => {
  it("offers four reasons, sent as their numbers", () => {
    expect(REPORT_REASONS.map((r) => [r.value, r.label()])).toEqual([
      [0, "Spam"],
      [1, "Harassment"],
      [2, "Inappropriate content"],
      [6, "Something else"],
    ]);
  });

  it("retries after a failure with another reason, then closes 1,400 ms after it is sent", async () => {
    const refusal = new Error("refused");
    const { store, sent, onClose } = setup([refusal, "ok"]);
    await store.submit(0);
    expect(store.failed()).toBe(true);
    expect(store.sent()).toBe(false);
    expect(console.error).toHaveBeenCalledWith("submitting the report failed", refusal);

    await store.submit(6);
    expect(store.failed()).toBe(false);
    expect(store.sent()).toBe(true);
    // Nothing more goes out once the report is sent.
    await store.submit(1);
    expect(sent).toEqual([0, 6]);

    vi.advanceTimersByTime(REPORT_CLOSE_DELAY_MS - 1);
    expect(onClose).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("sends one report at a time, and a dialog gone before the delay closes nothing", async () => {
    const { store, sent, onClose, dispose } = setup(["ok"]);
    const first = store.submit(2);
    expect(store.sending()).toBe(true);
    await store.submit(1);
    await first;
    expect(sent).toEqual([2]);
    expect(store.sending()).toBe(false);
    dispose();
    vi.advanceTimersByTime(REPORT_CLOSE_DELAY_MS);
    expect(onClose).not.toHaveBeenCalled();
  });
});

import { createRoot, createSignal } from "solid-js";
import { render } from "solid-js/web";
import { describe, expect, it, vi } from "vitest";
import { createCursorPager, createLoad, type Load } from "./load";
import { LoadView } from "./LoadView";

const flush = () => new Promise((r) => setTimeout(r, 0));
/** A request the test answers by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe("createLoad", () => {
  it("drops an answer overtaken by a later reload, and `keep` leaves the last state shown meanwhile", async () => {
    const answers = [deferred<string>(), deferred<string>(), deferred<string>()] as const;
    let call = 0;
    const { kept, plain } = createRoot(() => ({
      plain: createLoad(() => answers[call++]!.promise, { failedText: (e) => String(e) }),
      kept: createLoad(async () => "kept", { keep: true }),
    }));
    void plain.reload();
    const second = plain.reload();
    answers[1].resolve("new");
    await second;
    answers[0].resolve("old");
    await flush();
    expect(plain.load()).toEqual({ state: "ready", value: "new" });
    void plain.reload();
    answers[2].reject("down");
    await flush();
    expect(plain.load()).toEqual({ state: "failed", text: "down" });

    await kept.reload();
    void kept.reload();
    expect(kept.load()).toEqual({ state: "ready", value: "kept" });
  });
});

describe("createCursorPager", () => {
  it("asks for one next page at a time, only after the first, and a reload drops a page still on its way", async () => {
    const next = deferred<{ items: string[]; endCursor: string | null; hasNext: boolean }>();
    const fetch = vi.fn(async (after: string | null) =>
      after ? next.promise : { items: ["a"], endCursor: "c1", hasNext: true },
    );
    const pager = createRoot(() => createCursorPager(fetch, { moreFailed: "next page failed" }));
    void pager.loadMore();
    expect(fetch).not.toHaveBeenCalled();
    await pager.reload();
    void pager.loadMore();
    void pager.loadMore();
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(pager.loadingMore()).toBe(true);
    await pager.reload();
    next.resolve({ items: ["stale"], endCursor: null, hasNext: false });
    await flush();
    expect(pager.load()).toEqual({ state: "ready", value: ["a"] });
    expect([pager.hasNext(), pager.loadingMore()]).toEqual([true, false]);
  });

  it.each([
    [false, true],
    [true, false],
  ])(
    "a failed next page is logged; with stopAfterFailure=%s the list offers more: %s",
    async (stopAfterFailure, more) => {
      const error = vi.spyOn(console, "error").mockImplementation(() => {});
      const fetch = async (after: string | null) => {
        if (after) throw new Error("down");
        return { items: [1], endCursor: "c", hasNext: true };
      };
      const pager = createRoot(() => createCursorPager(fetch, { moreFailed: "next page failed", stopAfterFailure }));
      await pager.reload();
      await pager.loadMore();
      expect(pager.hasNext()).toBe(more);
      expect(error).toHaveBeenCalledWith("next page failed", expect.any(Error));
      error.mockRestore();
    },
  );
});

describe("LoadView", () => {
  it.each<[Load<string[]>, string]>([
    [{ state: "loading" }, "Loading"],
    [{ state: "failed", text: "why" }, "Failed|why|Try again"],
    [{ state: "ready", value: [] }, "Nothing"],
    [{ state: "ready", value: ["x", "y"] }, "x,y"],
  ])("shows %o as %s; Try again retries", (load, shown) => {
    // Clicks reach handlers through the document.
    const host = document.body.appendChild(document.createElement("div"));
    const retry = vi.fn();
    const [current] = createSignal(load);
    const dispose = render(
      () => (
        <LoadView
          load={current()}
          loading="Loading"
          failed="Failed"
          empty="Nothing"
          isEmpty={(items) => items.length === 0}
          detail={(text) => <span>{text}</span>}
          retry={retry}
        >
          {(items) => <span>{items().join(",")}</span>}
        </LoadView>
      ),
      host,
    );
    const texts = [...host.querySelectorAll("p, span, button")].map((e) => e.textContent);
    expect(texts.join("|")).toBe(shown);
    host.querySelector("button")?.click();
    expect(retry).toHaveBeenCalledTimes(load.state === "failed" ? 1 : 0);
    dispose();
    host.remove();
  });
});

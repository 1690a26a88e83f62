import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emitTo, listen } from "./events";
import { invoke } from "./ipc";
import { getCurrentWindow, LogicalSize } from "./window";
import { installFakeBridge, removeFakeBridge } from "./testing/fakeBridge";

function fakeBridge(answers: Record<string, (args: unknown) => unknown> = {}) {
  return installFakeBridge({ label: "panel-home__1", answers });
}

describe("web platform layer", () => {
  beforeEach(() => {
    delete window.__VORAM_IPC__;
  });
  afterEach(removeFakeBridge);

  it("registers a listener natively and removes it once", async () => {
    const bridge = fakeBridge();
    const seen: unknown[] = [];
    const unlisten = await listen<number>("layout:changed", (e) => seen.push(e.payload));
    bridge.dispatch("layout:changed", 3);
    unlisten();
    unlisten();
    bridge.dispatch("layout:changed", 4);
    expect(seen).toEqual([3]);
    expect(bridge.calls).toEqual([
      ["plugin:event|listen", { event: "layout:changed" }],
      ["plugin:event|unlisten", { event: "layout:changed" }],
    ]);
  });

  it("drops the page listener when native registration is refused", async () => {
    const bridge = fakeBridge({
      "plugin:event|listen": () => {
        throw "plugin:event|listen not allowed";
      },
    });
    await expect(listen("x", () => {})).rejects.toBe("plugin:event|listen not allowed");
    expect(bridge.listeners.size).toBe(0);
  });

  it("sends window operations with their units and targets", async () => {
    const bridge = fakeBridge();
    const win = getCurrentWindow();
    expect(win.label).toBe("panel-home__1");
    await win.setSize(new LogicalSize(1280, 800));
    await emitTo("main", "panel:redock", { instanceId: "1" });
    expect(bridge.calls).toEqual([
      ["plugin:window|set_size", { value: { type: "Logical", width: 1280, height: 800 } }],
      ["plugin:event|emit_to", { target: "main", event: "panel:redock", payload: { instanceId: "1" } }],
    ]);
  });

  it("destroys the window after a close request unless a handler prevents it", async () => {
    const bridge = fakeBridge();
    let keep = true;
    await getCurrentWindow().onCloseRequested((e) => {
      if (keep) e.preventDefault();
    });
    bridge.dispatch("window://close-requested", null);
    await Promise.resolve();
    keep = false;
    bridge.dispatch("window://close-requested", null);
    await new Promise((r) => setTimeout(r, 0));
    expect(bridge.calls.filter(([cmd]) => cmd === "plugin:window|destroy")).toHaveLength(1);
  });

  it("answers a rejected promise, not a throw, when the page has no bridge", async () => {
    let call: Promise<unknown> | undefined;
    expect(() => (call = invoke("layout_get"))).not.toThrow();
    await expect(call).rejects.toThrow("native IPC is not available in this page");
    await expect(getCurrentWindow().show()).rejects.toThrow("native IPC is not available in this page");
  });

  it.each([
    [
      "a handler that throws",
      () => {
        throw new Error("bug");
      },
      {},
      "close request handler failed",
    ],
    [
      "a handler that rejects",
      async () => {
        throw new Error("bug");
      },
      {},
      "close request handler failed",
    ],
    [
      "a destroy that fails",
      () => {},
      {
        "plugin:window|destroy": () => {
          throw "window is gone";
        },
      },
      "destroying the window failed",
    ],
  ])("handles a close request with %s without an unhandled rejection", async (_name, handler, answers, logged) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const bridge = fakeBridge(answers);
    await getCurrentWindow().onCloseRequested(handler);
    const [handling] = bridge.dispatch("window://close-requested", null);
    await expect(handling).resolves.toBeUndefined();
    expect(bridge.calls.filter(([cmd]) => cmd === "plugin:window|destroy")).toHaveLength(1);
    expect(errors).toHaveBeenCalledWith(logged, expect.anything());
    errors.mockRestore();
  });
});

import { createRoot, createSignal, Show } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../platform/testing/fakeBridge";
import { trackIdleClasses } from "./idleClasses";
import { INTRO_MS, INTRO_REDUCED_MS, INTRO_VOLUME, IntroOverlay, sparkPlacement } from "./IntroOverlay";
import { keepReturningFlag, readReturningFlag } from "./returningFlag";
import { windowRole } from "./windowRole";
import { applyWindowMode, canvasModeFor } from "./windowMode";

let bridge: FakeBridge;
const root = document.documentElement;

beforeEach(() => {
  bridge = installFakeBridge();
  root.className = "";
  localStorage.clear();
});
afterEach(() => {
  removeFakeBridge();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("window role", () => {
  it.each([
    ["panel-home__3f2a", { kind: "panel", instance: { id: "3f2a", section: "home" } }],
    ["panel-messages__a-b-c", { kind: "panel", instance: { id: "a-b-c", section: "messages" } }],
    ["main", { kind: "main" }],
    ["panel-home", { kind: "unknown" }],
    ["panel-home__a__b", { kind: "unknown" }],
    ["panel-settings__3f2a", { kind: "unknown" }],
    ["panel-home__", { kind: "unknown" }],
  ])("%s is %j", (label, role) => expect(windowRole(label)).toEqual(role));
});

describe("window mode", () => {
  it.each([
    ["checking", false, true],
    ["checking", true, false],
    ["signedOut", true, true],
    ["onboarding", true, true],
    ["unavailable", false, true],
    ["ready", false, false],
  ] as const)("%s with returning %s is the canvas: %s", (phase, returning, canvas) =>
    expect(canvasModeFor(phase, returning)).toBe(canvas),
  );

  const monitor = { name: "X", position: { x: 10, y: 20 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 };

  it("spans the monitor for the canvas and centres the decorated window, showing it last", async () => {
    bridge.answer("plugin:window|current_monitor", () => monitor);
    const switching = applyWindowMode(true);
    expect(root.classList.contains("login-canvas")).toBe(true);
    await switching;
    await applyWindowMode(false);
    expect(root.classList.contains("login-canvas")).toBe(false);
    expect(bridge.calls).toEqual([
      ["plugin:window|current_monitor", {}],
      ["plugin:window|set_decorations", { value: false }],
      ["plugin:window|set_shadow", { value: false }],
      ["plugin:window|set_position", { value: { type: "Physical", x: 10, y: 20 } }],
      ["plugin:window|set_size", { value: { type: "Physical", width: 1920, height: 1080 } }],
      ["set_window_opaque", { opaque: false }],
      ["plugin:window|show", {}],
      ["plugin:window|set_size", { value: { type: "Logical", width: 1280, height: 800 } }],
      ["plugin:window|center", {}],
      ["plugin:window|set_decorations", { value: true }],
      ["plugin:window|set_shadow", { value: true }],
      ["set_window_opaque", { opaque: true }],
      ["plugin:window|show", {}],
    ]);
  });

  it("never interleaves two switches, so the last phase wins", async () => {
    let release!: () => void;
    bridge.answer("plugin:window|current_monitor", () => new Promise((r) => (release = () => r(monitor))));
    const first = applyWindowMode(true);
    const second = applyWindowMode(false);
    await new Promise((r) => setTimeout(r, 0));
    expect(bridge.calls.map(([c]) => c)).toEqual(["plugin:window|current_monitor"]);
    release();
    await Promise.all([first, second]);
    const opaque = bridge.callsOf("set_window_opaque");
    expect(opaque).toEqual([{ opaque: false }, { opaque: true }]);
    expect(bridge.calls.at(-1)![0]).toBe("plugin:window|show");
  });

  it("stops at a failing operation with a warning, and keeps position and size without a monitor", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await applyWindowMode(true);
    expect(bridge.calls.map(([c]) => c)).toEqual([
      "plugin:window|current_monitor",
      "plugin:window|set_decorations",
      "plugin:window|set_shadow",
      "set_window_opaque",
      "plugin:window|show",
    ]);
    bridge.answer("plugin:window|center", () => {
      throw "no such window";
    });
    await applyWindowMode(false);
    expect(warn).toHaveBeenCalledWith("window mode toggle failed", "no such window");
    expect(bridge.calls.at(-1)![0]).toBe("plugin:window|center");
  });
});

describe("returning flag", () => {
  it("is stored by ready, removed by sign-out, and read as false when storage fails", () => {
    expect(readReturningFlag()).toBe(false);
    keepReturningFlag("ready");
    expect(readReturningFlag()).toBe(true);
    keepReturningFlag("onboarding");
    expect(readReturningFlag()).toBe(true);
    keepReturningFlag("signedOut");
    expect(localStorage.getItem("voram:returning")).toBeNull();
    localStorage.setItem("voram:returning", "true");
    expect(readReturningFlag()).toBe(false);
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(readReturningFlag()).toBe(false);
  });
});

describe("idle classes", () => {
  it("sets nothing until an event, then follows focus and visibility, and stops at unmount", async () => {
    let visibility: DocumentVisibilityState = "visible";
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
    const dispose = createRoot((dispose) => {
      trackIdleClasses();
      return dispose;
    });
    await new Promise((r) => setTimeout(r, 0));
    expect(root.className).toBe("");
    bridge.dispatch("window://blur", null);
    expect(root.className).toBe("app-idle");
    bridge.dispatch("window://focus", null);
    expect(root.className).toBe("");
    visibility = "hidden";
    document.dispatchEvent(new Event("visibilitychange"));
    expect([...root.classList].sort()).toEqual(["app-hidden", "app-idle"]);
    dispose();
    visibility = "visible";
    document.dispatchEvent(new Event("visibilitychange"));
    bridge.dispatch("window://blur", null);
    expect([...root.classList].sort()).toEqual(["app-hidden", "app-idle"]);
    expect(bridge.listeners.size).toBe(0);
  });
});

describe("intro", () => {
  function mount(props: { silent: boolean; reducedMotion?: boolean }) {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue();
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => ({ blob: async () => "sound" })),
    );
    URL.createObjectURL = () => "blob:intro";
    URL.revokeObjectURL = () => {};
    const pause = vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    const onDone = vi.fn();
    const [shown, setShown] = createSignal(true);
    const host = document.createElement("div");
    document.body.append(host);
    const dispose = render(
      () => (
        <Show when={shown()}>
          <IntroOverlay {...props} onDone={() => (onDone(), setShown(false))} />
        </Show>
      ),
      host,
    );
    return { host, onDone, play, pause, dispose };
  }

  it("plays the sound at 0.55 for a new user and ends once at the first key or press", async () => {
    const { host, onDone, play, pause, dispose } = mount({ silent: false, reducedMotion: false });
    await vi.waitFor(() => expect(play).toHaveBeenCalledTimes(1));
    expect((play.mock.contexts[0] as HTMLAudioElement).volume).toBe(INTRO_VOLUME);
    expect(host.querySelectorAll("[data-intro] > div")).toHaveLength(6);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
    window.dispatchEvent(new PointerEvent("pointerdown"));
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(pause).toHaveBeenCalled();
    expect(host.querySelector("[data-intro]")).toBeNull();
    dispose();
  });

  it.each([
    [{ silent: true, reducedMotion: false }, INTRO_MS, 6],
    [{ silent: false, reducedMotion: true }, INTRO_REDUCED_MS, 1],
  ])("%j: no sound, ends by itself after %i ms, %i layers besides the wordmark", (props, duration, layers) => {
    vi.useFakeTimers();
    const { host, onDone, play, dispose } = mount(props);
    expect(play).not.toHaveBeenCalled();
    expect(host.querySelectorAll("[data-intro] > div")).toHaveLength(layers);
    // Two atomic classes of one property leave the winner to the style sheet's order: each layer
    // carries one, so the reduced wordmark shows at once instead of waiting for its entrance.
    for (const element of host.querySelectorAll("[data-intro], [data-intro] *")) {
      const properties = [...element.classList].map((name) => name.split("_")[0]);
      expect(properties, element.outerHTML).toEqual([...new Set(properties)]);
    }
    expect(host.querySelector("[data-intro] img")!.classList.contains("anim_none")).toBe(!!props.reducedMotion);
    vi.advanceTimersByTime(duration - 1);
    expect(onDone).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onDone).toHaveBeenCalledTimes(1);
    dispose();
  });

  it("places the twelve sparks round a circle with staggered delays", () => {
    expect([0, 3, 5, 11].map(sparkPlacement)).toEqual([
      { fx: "55.0vmax", fy: "0.0vmax", delay: "0.30s" },
      { fx: "0.0vmax", fy: "55.0vmax", delay: "0.66s" },
      { fx: "-47.6vmax", fy: "27.5vmax", delay: "0.42s" },
      { fx: "47.6vmax", fy: "-27.5vmax", delay: "0.66s" },
    ]);
  });
});

// The charge ring's stepping and life cycle, with its WebGL renderer replaced: jsdom has no WebGL.
import type { Mesh, MeshStandardMaterial, Object3D, TorusGeometry } from "three";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const renderer = vi.hoisted(() => ({
  scenes: [] as Object3D[],
  dispose: vi.fn(),
}));

vi.mock("./ringRenderer", () => ({
  createRingRenderer: () => ({
    canvas: document.createElement("canvas"),
    setSize() {},
    render(scene: Object3D) {
      renderer.scenes.push(scene);
    },
    dispose: renderer.dispose,
  }),
}));

const { createChargeRingScene } = await import("./charge-ring-3d");

const BASE = "12161d";

/** The four segment meshes, in segment order, from the last drawn frame. */
function segments(): Mesh<TorusGeometry, MeshStandardMaterial>[] {
  const found: Mesh<TorusGeometry, MeshStandardMaterial>[] = [];
  renderer.scenes.at(-1)?.traverse((object) => {
    const mesh = object as Mesh<TorusGeometry, MeshStandardMaterial>;
    if (mesh.geometry?.type === "TorusGeometry" && mesh.geometry.parameters.tube === 0.075) found.push(mesh);
  });
  return found;
}

const filled = () => segments().map((s) => s.material.color.getHexString() !== BASE);
const raised = () => segments().map((s) => s.position.z > 0.1);

let container: HTMLElement;

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      disconnect() {}
    },
  );
  vi.spyOn(console, "error").mockImplementation(() => {}); // jsdom's canvas has no 2D context
  container = document.body.appendChild(document.createElement("div"));
  renderer.scenes.length = 0;
  renderer.dispose.mockClear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  document.documentElement.classList.remove("app-idle");
  document.body.replaceChildren();
});

const make = (reducedMotion: boolean) =>
  createChargeRingScene(container, { total: 4, accentCss: "#22c55e", reducedMotion, iconSvgs: ["<svg/>", "<svg/>"] });

describe("charge ring", () => {
  it("fills towards the target, finishes at the end, and empties back from the top", () => {
    const ring = make(false);
    const seen: string[] = [];
    const watch = (ms: number) => {
      for (let t = 0; t < ms; t += 16) {
        vi.advanceTimersByTime(16);
        const state = filled()
          .map((f) => (f ? "x" : "."))
          .join("");
        if (seen.at(-1) !== state) seen.push(state);
      }
    };
    ring.setCompleted(7);
    watch(12_000);
    expect(seen).toEqual(["....", "x...", "xx..", "xxx.", "xxxx"]);
    ring.setCompleted(2);
    watch(8_000);
    expect(seen.slice(-3)).toEqual(["xxxx", "xxx.", "xx.."]);
    expect(raised()).toEqual([false, false, true, false]);
    ring.dispose();
  });

  it("with reduced motion starts in place and steps without tweens; only the pulse remains", () => {
    const ring = make(true);
    ring.setCompleted(1);
    vi.advanceTimersToNextFrame();
    expect(filled()).toEqual([true, false, false, false]);
    expect(raised()).toEqual([false, true, false, false]);
    ring.setCompleted(0);
    vi.advanceTimersToNextFrame();
    expect(filled()).toEqual([false, false, false, false]);
    expect(raised()).toEqual([true, false, false, false]);
    ring.dispose();
  });

  it("freezes while the window is idle and goes on where it was", () => {
    const ring = make(true);
    vi.advanceTimersToNextFrame();
    document.documentElement.classList.add("app-idle");
    const drawn = renderer.scenes.length;
    ring.setCompleted(2);
    vi.advanceTimersByTime(1000);
    expect(renderer.scenes.length).toBe(drawn);
    document.documentElement.classList.remove("app-idle");
    vi.advanceTimersToNextFrame();
    expect(filled()).toEqual([true, true, false, false]);
    ring.dispose();
  });

  it("frees the renderer and its context once, and takes its canvas away", () => {
    const ring = make(false);
    expect(container.querySelectorAll("canvas")).toHaveLength(1);
    ring.dispose();
    ring.dispose();
    expect(renderer.dispose).toHaveBeenCalledTimes(1);
    expect(container.querySelectorAll("canvas")).toHaveLength(0);
    const drawn = renderer.scenes.length;
    vi.advanceTimersByTime(1000);
    expect(renderer.scenes.length).toBe(drawn);
  });
});

// Which ring the wizard gets: jsdom has no WebGL, so the context and the 3D chunk are stood in for.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const scene = { setCompleted: vi.fn(), dispose: vi.fn() };
let consoleError: ReturnType<typeof vi.spyOn>;
let consoleWarn: ReturnType<typeof vi.spyOn>;

/** Animation frames that come every `ms` of a made-up clock, so the frame rate is the test's. */
function framesEvery(ms: number) {
  let now = 0;
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => {
    now += ms;
    return setTimeout(() => callback(now), 0) as unknown as number;
  });
}

beforeEach(() => {
  vi.resetModules();
  scene.setCompleted.mockClear();
  scene.dispose.mockClear();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
  // Loading Solid afresh for each test makes it warn about a second copy.
  consoleWarn = vi.spyOn(console, "warn").mockImplementation(() => {});
  framesEvery(16);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.doUnmock("./charge-ring-3d");
  document.body.replaceChildren();
});

function withWebGL(available: boolean) {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(((kind: string) =>
    available && kind.startsWith("webgl") ? ({} as RenderingContext) : null) as HTMLCanvasElement["getContext"]);
}

/** Each test loads the ring afresh (its chunk stand-in differs), with the Solid it renders with. */
async function mount(completed = 0) {
  const { ProgressRing } = await import("./ProgressRing");
  const { createSignal } = await import("solid-js");
  const { render } = await import("solid-js/web");
  const [count, setCount] = createSignal(completed);
  const host = document.body.appendChild(document.createElement("div"));
  const dispose = render(() => <ProgressRing total={4} completed={count()} step={count()} />, host);
  const ring = () => host.querySelector<HTMLElement>("[data-ring]")!.dataset.ring;
  return { dispose, setCount, ring };
}

const loggedOnce = (text: string) => consoleError.mock.calls.filter(([line]) => line === text).length === 1;

describe("ProgressRing", () => {
  it("draws the SVG ring without WebGL and never loads the 3D chunk", async () => {
    withWebGL(false);
    const create = vi.fn();
    vi.doMock("./charge-ring-3d", () => ({ createChargeRingScene: create }));
    const { ring } = await mount(1);
    await vi.waitFor(() => expect(ring()).toBe("svg"));
    expect(create).not.toHaveBeenCalled();
  });

  it("runs the scene with WebGL, passes every change on and frees it on unmount", async () => {
    withWebGL(true);
    const create = vi.fn(() => scene);
    vi.doMock("./charge-ring-3d", () => ({ createChargeRingScene: create }));
    const { ring, setCount, dispose } = await mount(2);
    await vi.waitFor(() => expect(ring()).toBe("3d"));
    expect(create).toHaveBeenCalledWith(
      expect.any(HTMLElement),
      expect.objectContaining({ total: 4, iconSvgs: expect.any(Array) }),
    );
    setCount(3);
    expect(scene.setCompleted.mock.calls).toEqual([[2], [3]]);
    dispose();
    expect(scene.dispose).toHaveBeenCalledTimes(1);
  });

  it("gives way to the SVG ring when the scene draws under 20 frames a second, freeing it once", async () => {
    withWebGL(true);
    framesEvery(250);
    const create = vi.fn(() => scene);
    vi.doMock("./charge-ring-3d", () => ({ createChargeRingScene: create }));
    const { ring, dispose } = await mount(1);
    await vi.waitFor(() => expect(ring()).toBe("svg"));
    expect(create).toHaveBeenCalledTimes(1);
    expect(scene.dispose).toHaveBeenCalledTimes(1);
    expect(consoleWarn).toHaveBeenCalledWith("charge-ring 3D draws 4.0 frames a second, using SVG fallback");
    dispose();
    expect(scene.dispose).toHaveBeenCalledTimes(1);
  });

  it("keeps the scene at 20 frames a second and more", async () => {
    withWebGL(true);
    framesEvery(50);
    vi.doMock("./charge-ring-3d", () => ({ createChargeRingScene: vi.fn(() => scene) }));
    const { ring } = await mount();
    await vi.waitFor(() => expect(ring()).toBe("3d"));
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(ring()).toBe("3d");
    expect(scene.dispose).not.toHaveBeenCalled();
  });

  it("makes no scene when the chunk arrives after unmount", async () => {
    withWebGL(true);
    const create = vi.fn(() => scene);
    vi.doMock("./charge-ring-3d", () => ({ createChargeRingScene: create }));
    const { dispose } = await mount();
    dispose();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(create).not.toHaveBeenCalled();
  });

  it.each([
    [
      "a scene that fails to start",
      () => ({
        createChargeRingScene: () => {
          throw new Error("no context");
        },
      }),
      "charge-ring 3D init failed, using SVG fallback",
    ],
    [
      "a chunk that fails to load",
      () => {
        throw new Error("offline");
      },
      "charge-ring 3D import failed, using SVG fallback",
    ],
  ])("falls back to the SVG ring on %s", async (_case, factory, line) => {
    withWebGL(true);
    vi.doMock("./charge-ring-3d", factory);
    const { ring } = await mount();
    await vi.waitFor(() => expect(ring()).toBe("svg"));
    expect(loggedOnce(line)).toBe(true);
  });
});

// The ring's renderer against a stand-in WebGL context that records its calls: jsdom has no WebGL.
import {
  AdditiveBlending,
  BoxGeometry,
  BufferGeometry,
  CanvasTexture,
  Line,
  LineBasicMaterial,
  Mesh,
  MeshBasicMaterial,
  MeshStandardMaterial,
  PerspectiveCamera,
  PlaneGeometry,
  PointLight,
  Scene,
  Vector3,
} from "three";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createRingRenderer, drawOrder } from "./ringRenderer";

interface Call {
  name: string;
  args: unknown[];
}

/** A WebGL context whose every method is recorded; `create*` hands out distinct objects. */
function recordingContext(kind: string) {
  const calls: Call[] = [];
  const loseContext = vi.fn();
  const answers: Record<string, (...args: unknown[]) => unknown> = {
    getExtension: (name) => (name === "WEBGL_lose_context" ? { loseContext } : {}),
    getProgramParameter: () => true,
    getUniformLocation: (_, name) => ({ name }),
    getAttribLocation: (_, name) => ["position", "normal", "uv"].indexOf(name as string),
    getParameter: () => 16,
  };
  const context = new Proxy(
    {},
    {
      get: (_, name: string) =>
        /^[A-Z_0-9]+$/.test(name)
          ? name
          : (...args: unknown[]) => {
              calls.push({ name, args });
              return name.startsWith("create") ? { made: name } : answers[name]?.(...args);
            },
    },
  );
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(((asked: string) =>
    asked === kind ? context : null) as HTMLCanvasElement["getContext"]);
  return { calls, loseContext };
}

afterEach(() => vi.restoreAllMocks());

function scene() {
  const scene = new Scene();
  const light = new PointLight(0xffffff, 14, 12, 2);
  light.position.set(0, 1, 3);
  const texture = new CanvasTexture(document.createElement("canvas"));
  const near = new Mesh(new BoxGeometry(), new MeshStandardMaterial({ emissiveMap: texture }));
  near.position.z = 1;
  const far = new Mesh(new BoxGeometry(), new MeshStandardMaterial());
  far.position.z = -1;
  const glow = new Mesh(
    new PlaneGeometry(),
    new MeshBasicMaterial({ map: texture, transparent: true, opacity: 0.5, blending: AdditiveBlending }),
  );
  glow.position.z = 0.5;
  const edge = new Line(
    new BufferGeometry().setFromPoints([new Vector3(0, 0, 0), new Vector3(1, 0, 0)]),
    new LineBasicMaterial({ transparent: true, opacity: 0.8 }),
  );
  edge.position.z = -0.5;
  const faded = new Mesh(new PlaneGeometry(), new MeshBasicMaterial({ transparent: true, opacity: 0 }));
  scene.add(light, near, far, glow, edge, faded);
  const camera = new PerspectiveCamera(48, 1, 0.1, 100);
  camera.position.set(0, 0, 5);
  return { scene, camera };
}

describe("ring renderer", () => {
  it("orders opaque objects near to far, then transparent ones far to near", () => {
    const item = (name: string, transparent: boolean, depth: number) => ({ name, material: { transparent }, depth });
    const order = drawOrder([
      item("glass near", true, 2),
      item("metal far", false, 9),
      item("glass far", true, 8),
      item("metal near", false, 1),
    ]).map((d) => d.name);
    expect(order).toEqual(["metal near", "metal far", "glass far", "glass near"]);
  });

  it.each(["webgl2", "webgl"])("draws every visible object once on %s, skipping fully faded ones", (kind) => {
    const { calls } = recordingContext(kind);
    const { scene: drawnScene, camera } = scene();
    const renderer = createRingRenderer(1);
    renderer.render(drawnScene, camera);
    const draws = calls.filter((c) => c.name === "drawElements" || c.name === "drawArrays");
    // The two opaque boxes, then the farther line and the nearer additive plane; the faded plane
    // is left out.
    expect(draws.map((c) => c.name)).toEqual(["drawElements", "drawElements", "drawArrays", "drawElements"]);
    const sources = calls.filter((c) => c.name === "shaderSource").map((c) => String(c.args[1]));
    expect(sources.every((s) => s.startsWith("#version 300 es"))).toBe(kind === "webgl2");
  });

  it("frees every buffer, program and texture it made and loses its context once, on dispose", () => {
    const { calls, loseContext } = recordingContext("webgl2");
    const { scene: drawnScene, camera } = scene();
    const renderer = createRingRenderer(2);
    renderer.render(drawnScene, camera);
    renderer.render(drawnScene, camera);
    renderer.dispose();
    const made = (what: string) => calls.filter((c) => c.name === `create${what}`).length;
    const freed = (what: string) => calls.filter((c) => c.name === `delete${what}`).length;
    for (const what of ["Buffer", "Program", "Texture"]) {
      expect(made(what), what).toBeGreaterThan(0);
      expect(freed(what), what).toBe(made(what));
    }
    expect(loseContext).toHaveBeenCalledTimes(1);
  });
});

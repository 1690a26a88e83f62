// The 3D charge ring, a chunk of its own: a tilted metal ring that turns each step's segment to the
// same place, fills it with a flash, pulls back, turns on and comes forward again, with the step's
// icon lit on the hub.
import {
  AdditiveBlending,
  AmbientLight,
  BoxGeometry,
  BufferGeometry,
  CanvasTexture,
  CircleGeometry,
  Color,
  CylinderGeometry,
  DoubleSide,
  Float32BufferAttribute,
  Group,
  Line,
  LineBasicMaterial,
  Mesh,
  MeshBasicMaterial,
  MeshStandardMaterial,
  PerspectiveCamera,
  PlaneGeometry,
  PointLight,
  Scene,
  SRGBColorSpace,
  TorusGeometry,
  Vector3,
  type Material,
} from "three";
import { createRingRenderer } from "./ringRenderer";

export interface ChargeRingOptions {
  total: number;
  accentCss: string;
  reducedMotion: boolean;
  iconSvgs: string[];
}

export interface ChargeRingHandle {
  setCompleted(count: number): void;
  dispose(): void;
}

const RING_RADIUS = 0.82;
const TUBE = 0.075;
const GAP = 0.16;
const ROTATE_S = 1;
const FILL_S = 0.34;
const LOCK_FLASH = 1.6;
const FORWARD_Z = 1.35;
const BACK_Z = -1.3;
const ENTRANCE_Z = -2.5;
const HUE_SHIFT = -0.04;
const SATURATION_SHIFT = 0.05;
const SEGMENT_Z = 0.04;
const ARMED_Z = 0.22;
const SEGMENT_BASE = new Color("#12161d");
const EDGE_RADIUS = 0.8575;
const RIBBON_OUTER = 0.925;
const EDGE_Z = 0.155;
const RIBBON_Z = 0.145;
const MAX_STEP_S = 0.05;
const DEFAULT_SIZE = { width: 380, height: 320 };

type Easing = (t: number) => number;
const cubicIn: Easing = (t) => t * t * t;
const cubicOut: Easing = (t) => 1 - (1 - t) ** 3;
const backOut: Easing = (t) => 1 + 2.70158 * (t - 1) ** 3 + 1.70158 * (t - 1) ** 2;

interface Tween {
  duration: number;
  elapsed: number;
  ease: Easing;
  apply: (p: number) => void;
  end?: () => void;
}

/** The CSS colour as painted on a canvas (white when it is not a colour), shifted a little in hue. */
function accentColour(css: string): Color {
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 1;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  const colour = new Color(1, 1, 1);
  if (context) {
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, 1, 1);
    context.fillStyle = css;
    context.fillRect(0, 0, 1, 1);
    const [r = 255, g = 255, b = 255] = context.getImageData(0, 0, 1, 1).data;
    colour.setRGB(r / 255, g / 255, b / 255, SRGBColorSpace);
  }
  return colour.offsetHSL(HUE_SHIFT, SATURATION_SHIFT, 0);
}

/** Points of an arc of the given radius from `start` over `sweep` radians, counter-clockwise. */
function arcPoints(radius: number, start: number, sweep: number, count: number): Vector3[] {
  return Array.from({ length: count }, (_, i) => {
    const a = start + (sweep * i) / (count - 1);
    return new Vector3(radius * Math.cos(a), radius * Math.sin(a), 0);
  });
}

/** A flat band between two radii over an arc; u runs along the arc, v from inner (0) to outer (1). */
function ribbonGeometry(inner: number, outer: number, start: number, sweep: number, steps: number): BufferGeometry {
  const positions: number[] = [];
  const uvs: number[] = [];
  const indices: number[] = [];
  for (let i = 0; i <= steps; i++) {
    const a = start + (sweep * i) / steps;
    const [c, s] = [Math.cos(a), Math.sin(a)];
    positions.push(inner * c, inner * s, 0, outer * c, outer * s, 0);
    uvs.push(i / steps, 0, i / steps, 1);
    if (i < steps) indices.push(2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2);
  }
  const geometry = new BufferGeometry();
  geometry.setAttribute("position", new Float32BufferAttribute(positions, 3));
  geometry.setAttribute("uv", new Float32BufferAttribute(uvs, 2));
  geometry.setIndex(indices);
  return geometry;
}

/** Bright at the ribbon's inner edge, gone at its outer edge. */
function gradientTexture(): CanvasTexture {
  const canvas = document.createElement("canvas");
  canvas.width = 2;
  canvas.height = 64;
  const context = canvas.getContext("2d");
  if (context) {
    // The canvas's bottom row is the texture's v = 0.
    const gradient = context.createLinearGradient(0, 64, 0, 0);
    gradient.addColorStop(0, "rgba(255,255,255,1)");
    gradient.addColorStop(0.3, "rgba(255,255,255,0.55)");
    gradient.addColorStop(1, "rgba(255,255,255,0)");
    context.fillStyle = gradient;
    context.fillRect(0, 0, 2, 64);
  }
  return new CanvasTexture(canvas);
}

function iconTexture(svg: string): CanvasTexture {
  const size = 256;
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = size;
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  texture.anisotropy = 8;
  const image = new Image();
  image.onload = () => {
    const inset = size * 0.2;
    canvas.getContext("2d")?.drawImage(image, inset, inset, size - 2 * inset, size - 2 * inset);
    texture.needsUpdate = true;
  };
  image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg.replaceAll("currentColor", "#ffffff"));
  return texture;
}

interface Segment {
  mesh: Mesh<TorusGeometry, MeshStandardMaterial>;
  edge: Line<BufferGeometry, LineBasicMaterial>;
  ribbon: Mesh<BufferGeometry, MeshBasicMaterial>;
}

export function createChargeRingScene(container: HTMLElement, options: ChargeRingOptions): ChargeRingHandle {
  const { total, reducedMotion } = options;
  const accent = accentColour(options.accentCss);
  const slot = (2 * Math.PI) / total;
  const arc = slot * (1 - GAP);

  const size = () => ({
    width: container.clientWidth || DEFAULT_SIZE.width,
    height: container.clientHeight || DEFAULT_SIZE.height,
  });
  const { width, height } = size();

  const renderer = createRingRenderer(Math.min(window.devicePixelRatio || 1, 2));
  renderer.setSize(width, height);
  const canvas = renderer.canvas;
  canvas.style.position = "absolute";
  canvas.style.inset = "0";
  container.appendChild(canvas);

  const scene = new Scene();
  const camera = new PerspectiveCamera(48, width / height, 0.1, 100);
  camera.position.set(0, 0.3, 4.6);
  camera.lookAt(0, -0.04, 0);
  scene.add(new AmbientLight(0xffffff, 0.16));
  const light = new PointLight(0xcdd6e6, 14, 12, 2);
  light.position.set(0.4, 1.2, 3.2);
  scene.add(light);

  const defaultMaterial = () => new MeshStandardMaterial({ color: 0x11151c, metalness: 0.18, roughness: 0.82 });

  const assembly = new Group();
  assembly.position.z = FORWARD_Z;
  assembly.rotation.x = -0.16;
  scene.add(assembly);
  const ring = new Group();
  assembly.add(ring);

  const plate = new Mesh(new CircleGeometry(0.76, 64), new MeshStandardMaterial({ color: 0x0c1016, roughness: 0.7 }));
  plate.position.z = -0.05;
  ring.add(plate);
  const rimMaterial = defaultMaterial();
  rimMaterial.roughness = 0.6;
  ring.add(new Mesh(new TorusGeometry(RING_RADIUS, 0.0525, 16, 96), rimMaterial));

  for (let e = 0; e < total; e++) {
    const a = Math.PI / 2 - e * slot;
    const spoke = new Mesh(new BoxGeometry(0.05, 0.54, 0.05), defaultMaterial());
    spoke.position.set(0.45 * Math.cos(a), 0.45 * Math.sin(a), 0);
    spoke.rotation.z = a - Math.PI / 2;
    ring.add(spoke);
  }

  const gradient = gradientTexture();
  const segments: Segment[] = Array.from({ length: total }, (_, e) => {
    // Segment e fills its slot clockwise from the top, between spoke e and spoke e + 1, with
    // the gap split evenly on both ends; geometry arcs run counter-clockwise, so from its far end.
    const end = Math.PI / 2 - e * slot - (slot - arc) / 2;
    const start = end - arc;
    const mesh = new Mesh(
      new TorusGeometry(RING_RADIUS, TUBE, 16, 72, arc),
      new MeshStandardMaterial({
        color: SEGMENT_BASE.clone(),
        emissive: accent,
        emissiveIntensity: 0,
        metalness: 0.15,
        roughness: 0.5,
      }),
    );
    mesh.rotation.z = start;
    mesh.position.z = SEGMENT_Z;
    const edge = new Line(
      new BufferGeometry().setFromPoints(arcPoints(EDGE_RADIUS, start, arc, 65)),
      new LineBasicMaterial({ color: accent, transparent: true, opacity: 0 }),
    );
    edge.position.z = EDGE_Z;
    const ribbon = new Mesh(
      ribbonGeometry(EDGE_RADIUS, RIBBON_OUTER, start, arc, 64),
      new MeshBasicMaterial({
        color: accent,
        map: gradient,
        transparent: true,
        opacity: 0,
        blending: AdditiveBlending,
        side: DoubleSide,
        depthWrite: false,
      }),
    );
    ribbon.position.z = RIBBON_Z;
    ring.add(mesh, edge, ribbon);
    return { mesh, edge, ribbon };
  });

  const hub = new Mesh(
    new CylinderGeometry(0.34, 0.37, 0.14, 56),
    new MeshStandardMaterial({ color: 0x0c1016, metalness: 0.4, roughness: 0.55 }),
  );
  hub.rotation.x = Math.PI / 2;
  assembly.add(hub);

  const icons = options.iconSvgs.map(iconTexture);
  const iconMaterial = new MeshStandardMaterial({
    color: 0x0a0e14,
    emissive: accent,
    emissiveIntensity: 0.95,
    emissiveMap: icons[0] ?? null,
    bumpMap: icons[0] ?? null,
    bumpScale: 6,
    alphaMap: icons[0] ?? null,
    transparent: true,
    metalness: 0.5,
    roughness: 0.4,
    depthWrite: false,
  });
  const iconPlate = new Mesh(new PlaneGeometry(0.42, 0.42), iconMaterial);
  iconPlate.position.z = 0.08;
  assembly.add(iconPlate);

  // Stepping state.
  let filled = 0;
  let current = 0;
  let shownIcon = 0;
  let target = 0;
  let started = false;
  let busy = false;
  let disposed = false;
  let tweens: Tween[] = [];
  let clock = 0;

  function tween(duration: number, ease: Easing, apply: (p: number) => void, end?: () => void): void {
    if (reducedMotion) {
      apply(ease(1));
      end?.();
      return;
    }
    tweens.push({ duration, elapsed: 0, ease, apply, end });
  }

  const segmentColour = (e: number, t: number) => segments[e]!.mesh.material.color.copy(SEGMENT_BASE).lerp(accent, t);

  function fill(e: number, then: () => void): void {
    const material = segments[e]!.mesh.material;
    const mesh = segments[e]!.mesh;
    tween(
      FILL_S,
      cubicOut,
      (t) => {
        segmentColour(e, t);
        material.emissiveIntensity = LOCK_FLASH * Math.sin(Math.PI * t);
        mesh.scale.setScalar(1 + 0.14 * Math.sin(Math.PI * t));
      },
      () => {
        segmentColour(e, 1);
        material.emissiveIntensity = 0;
        mesh.scale.setScalar(1);
        then();
      },
    );
  }

  function unfill(e: number, then: () => void): void {
    const mesh = segments[e]!.mesh;
    tween(
      FILL_S,
      cubicOut,
      (t) => {
        segmentColour(e, 1 - t);
        mesh.scale.setScalar(1 + 0.1 * Math.sin(Math.PI * t));
      },
      () => {
        segmentColour(e, 0);
        mesh.scale.setScalar(1);
        then();
      },
    );
  }

  function turnTo(e: number, then: () => void): void {
    const [fromAngle, fromZ] = [ring.rotation.z, assembly.position.z];
    const toAngle = e * slot;
    tween(
      ROTATE_S * 0.55,
      cubicIn,
      (t) => {
        ring.rotation.z = fromAngle + (toAngle - fromAngle) * t;
        assembly.position.z = fromZ + (BACK_Z - fromZ) * t;
      },
      then,
    );
  }

  function comeForward(then: () => void): void {
    const fromZ = assembly.position.z;
    tween(ROTATE_S * 0.6, backOut, (t) => (assembly.position.z = fromZ + (FORWARD_Z - fromZ) * t), then);
  }

  function finish(then: () => void): void {
    for (let e = 0; e < total; e++) segmentColour(e, 1);
    tween(
      0.8,
      backOut,
      (t) => (assembly.position.z = FORWARD_Z + 0.3 * Math.sin(Math.PI * t)),
      () => {
        assembly.position.z = FORWARD_Z;
        then();
      },
    );
  }

  function useIcon(i: number): void {
    const texture = icons[i] ?? null;
    iconMaterial.emissiveMap = iconMaterial.bumpMap = iconMaterial.alphaMap = texture;
    iconMaterial.needsUpdate = true;
  }

  function showIcon(step: number): void {
    const i = Math.min(step, icons.length - 1);
    if (i === shownIcon || i < 0) return;
    shownIcon = i;
    if (reducedMotion) {
      useIcon(i);
      return;
    }
    let swapped = false;
    tweens.push({
      duration: 0.42,
      elapsed: 0,
      ease: backOut,
      apply: (p) => {
        if (p < 0.5) {
          iconPlate.scale.setScalar(Math.max(1 - 2 * p, 0.01));
          return;
        }
        if (!swapped) {
          swapped = true;
          useIcon(i);
        }
        iconPlate.scale.setScalar(2 * p - 1);
      },
      end: () => iconPlate.scale.setScalar(1),
    });
  }

  function step(): void {
    if (!started || disposed) return;
    if (filled < target) {
      busy = true;
      fill(filled, () => {
        filled += 1;
        if (filled < total) {
          turnTo(filled, () =>
            comeForward(() => {
              current = filled;
              showIcon(current);
              step();
            }),
          );
        } else {
          finish(step);
        }
      });
    } else if (filled > target) {
      busy = true;
      const e = filled - 1;
      turnTo(e, () => {
        current = e;
        showIcon(e);
        unfill(e, () => {
          filled -= 1;
          comeForward(step);
        });
      });
    } else {
      busy = false;
    }
  }

  function entrance(): void {
    const begin = () => {
      started = true;
      step();
    };
    if (reducedMotion) {
      begin();
      return;
    }
    assembly.position.z = ENTRANCE_Z;
    ring.rotation.z = -1.5 * slot;
    tween(
      1.15,
      backOut,
      (t) => {
        assembly.position.z = ENTRANCE_Z + (FORWARD_Z - ENTRANCE_Z) * t;
        ring.rotation.z = -1.5 * slot * (1 - t);
      },
      begin,
    );
  }

  function pulse(): void {
    const armed = started && !busy && filled < total ? current : -1;
    const a = 0.75 + 0.25 * Math.sin(2.6 * clock);
    segments.forEach(({ mesh, edge, ribbon }, e) => {
      const z = e === armed ? ARMED_Z : SEGMENT_Z;
      mesh.position.z = z;
      edge.position.z = e === armed ? z + 0.115 : EDGE_Z;
      ribbon.position.z = e === armed ? z + 0.105 : RIBBON_Z;
      edge.material.opacity = e === armed ? a : 0;
      ribbon.material.opacity = e === armed ? 0.32 * a : 0;
    });
  }

  let frame = 0;
  let last = performance.now();
  function loop(now: number): void {
    frame = requestAnimationFrame(loop);
    const dt = Math.min(Math.max((now - last) / 1000, 0), MAX_STEP_S);
    last = now;
    // An unfocused or hidden window freezes the scene where it is.
    if (document.documentElement.classList.contains("app-idle")) return;
    clock += dt;
    for (const running of [...tweens].reverse()) {
      running.elapsed += dt;
      const progress = Math.min(running.elapsed / running.duration, 1);
      running.apply(running.ease(progress));
      if (progress >= 1) {
        tweens = tweens.filter((t) => t !== running);
        running.end?.();
      }
    }
    pulse();
    renderer.render(scene, camera);
  }

  const observer = new ResizeObserver(() => {
    const next = size();
    renderer.setSize(next.width, next.height);
    camera.aspect = next.width / next.height;
    camera.updateProjectionMatrix();
  });
  observer.observe(container);

  entrance();
  frame = requestAnimationFrame(loop);

  return {
    setCompleted(count: number) {
      target = Math.min(Math.max(count, 0), total);
      if (started && !busy) step();
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      cancelAnimationFrame(frame);
      observer.disconnect();
      tweens = [];
      scene.traverse((object) => {
        if (object instanceof Mesh || object instanceof Line) {
          object.geometry.dispose();
          const materials: Material[] = Array.isArray(object.material) ? object.material : [object.material];
          for (const material of materials) material.dispose();
        }
      });
      for (const texture of icons) texture.dispose();
      gradient.dispose();
      renderer.dispose();
      canvas.remove();
    },
  };
}

// Drag to dock: a section icon pressed on the navigation rail and dragged onto a docked panel
// lands there as a new panel, beside the panel or as its tab depending on where it is dropped.
import { batch, createSignal } from "solid-js";
import { createFrameScheduler } from "../../ui/frameScheduler";
import { setCursorOverride } from "../frame/cursor/cursorStore";
import type { DockZone } from "../layoutTree";
import type { SectionId } from "../sectionIds";

export interface DropTarget {
  leafId: string;
  zone: DockZone;
}

export interface DragState {
  section: SectionId;
  target: DropTarget | null;
}

export interface DragPoint {
  x: number;
  y: number;
}

export type DropHandler = (section: SectionId, leafId: string, zone: DockZone) => void;

/** A press becomes a drag once the pointer is this far (px) from where it went down. */
export const DRAG_THRESHOLD_PX = 5;
/** Within this share of a panel's width or height from an edge, a drop docks to that edge. */
export const DOCK_EDGE_BAND = 0.28;

const sameDrag = (a: DragState | null, b: DragState | null) =>
  a === b ||
  (a !== null &&
    b !== null &&
    a.section === b.section &&
    a.target?.leafId === b.target?.leafId &&
    a.target?.zone === b.target?.zone);

// What is dragged and where it would land changes only when the pointer crosses into another
// panel or zone; the point moves with every frame and only the ghost follows it.
const [drag, setDrag] = createSignal<DragState | null>(null, { equals: sameDrag });
const [dragPoint, setDragPoint] = createSignal<DragPoint>({ x: 0, y: 0 });
export { drag, dragPoint };

const noDrop: DropHandler = () => {};
let dropHandler = noDrop;

/** Makes `handler` receive the drops until the returned function removes it. */
export function setDropHandler(handler: DropHandler): () => void {
  dropHandler = handler;
  return () => {
    if (dropHandler === handler) dropHandler = noDrop;
  };
}

/** The zone of a point given as fractions of the panel's width and height. */
export function zoneAt(fx: number, fy: number): DockZone {
  const distances: [DockZone, number][] = [
    ["left", fx],
    ["right", 1 - fx],
    ["top", fy],
    ["bottom", 1 - fy],
  ];
  let [zone, nearest] = distances[0]!;
  for (const [edge, distance] of distances) {
    if (distance < nearest) [zone, nearest] = [edge, distance];
  }
  return nearest > DOCK_EDGE_BAND ? "center" : zone;
}

/** The docked panel under the client point, and the zone of the point within it. */
export function hitTest(x: number, y: number): DropTarget | null {
  const panel = document.elementFromPoint(x, y)?.closest<HTMLElement>("[data-leaf-id]");
  const leafId = panel?.dataset.leafId;
  if (!panel || !leafId) return null;
  const box = panel.getBoundingClientRect();
  return { leafId, zone: zoneAt((x - box.left) / box.width, (y - box.top) / box.height) };
}

/** Follows a press on a rail icon: a click runs `onClick`, a drag docks a new panel where it ends. */
export function startRailDrag(section: SectionId, down: PointerEvent, onClick: () => void): void {
  down.preventDefault();
  const startX = down.clientX;
  const startY = down.clientY;
  let started = false;
  let x = startX;
  let y = startY;
  // Pointer events come faster than frames: the hit test and the redraw run once a frame, at
  // the latest point.
  const frame = createFrameScheduler();
  const follow = () => {
    batch(() => {
      setDragPoint({ x, y });
      setDrag({ section, target: hitTest(x, y) });
    });
  };
  const move = (event: PointerEvent) => {
    if (!started && Math.hypot(event.clientX - startX, event.clientY - startY) < DRAG_THRESHOLD_PX) return;
    x = event.clientX;
    y = event.clientY;
    if (!started) {
      started = true;
      setCursorOverride("move");
      follow();
    } else {
      frame.request(follow);
    }
  };
  const end = () => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", up);
    window.removeEventListener("pointercancel", cancel);
    frame.cancel();
    if (!started) return;
    setCursorOverride(null);
    setDrag(null);
  };
  const up = (event: PointerEvent) => {
    const target = started ? hitTest(event.clientX, event.clientY) : null;
    const clicked = !started;
    end();
    if (clicked) onClick();
    else if (target) dropHandler(section, target.leafId, target.zone);
  };
  // A cancelled press is neither a click nor a drop.
  const cancel = () => end();
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", up);
  window.addEventListener("pointercancel", cancel);
}

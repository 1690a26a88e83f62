// What each sprite is: its hotspot in the 32 px cell, the animated ones, and the CSS cursor names
// the sprites stand for.
import { accent, base } from "virtual:cursor-sprites";

export const CURSOR_CELL_PX = 32;

export type AnimatedSprite = "busy" | "work";

export const cursorHotspots: Readonly<Record<string, readonly [number, number]>> = {
  pointer: [1, 1],
  link: [8, 1],
  text: [7, 10],
  help: [1, 1],
  cross: [11, 11],
  move: [14, 14],
  grabhand: [10, 8],
  unavailiable: [10, 10],
  horz: [14, 14],
  vert: [14, 15],
  dgn1: [14, 14],
  dgn2: [14, 14],
  add: [1, 1],
  alias: [6, 4],
  alternate: [9, 1],
  contextmenu: [6, 3],
  handwriting: [1, 1],
  zoomin: [15, 15],
  zoomout: [15, 15],
  colorpicker: [2, 29],
  pencil: [2, 29],
  draft: [3, 29],
  pin: [8, 1],
  person: [8, 1],
  ewbar: [23, 15],
  nsbar: [15, 8],
  nebar: [16, 16],
  nwbar: [16, 16],
  arrowup: [16, 4],
  arrowdown: [15, 21],
  arrowleft: [9, 15],
  arrowright: [23, 14],
  arrowne: [16, 16],
  arrownw: [16, 16],
  arrowse: [16, 16],
  arrowsw: [16, 16],
};

export const animatedSprites: Readonly<Record<AnimatedSprite, { frames: number; frameMs: number }>> = {
  busy: { frames: 29, frameMs: 90 },
  work: { frames: 12, frameMs: 90 },
};

const cssCursorSprites: Readonly<Record<string, string>> = {
  default: "pointer",
  auto: "pointer",
  "": "pointer",
  pointer: "link",
  text: "text",
  "vertical-text": "text",
  "not-allowed": "unavailiable",
  "no-drop": "unavailiable",
  help: "help",
  crosshair: "cross",
  cell: "handwriting",
  move: "move",
  "all-scroll": "move",
  grabbing: "move",
  dragging: "move",
  grab: "grabhand",
  "col-resize": "horz",
  "ew-resize": "horz",
  "e-resize": "horz",
  "w-resize": "horz",
  "row-resize": "vert",
  "ns-resize": "vert",
  "n-resize": "vert",
  "s-resize": "vert",
  "nwse-resize": "dgn1",
  "nw-resize": "dgn1",
  "se-resize": "dgn1",
  "nesw-resize": "dgn2",
  "ne-resize": "dgn2",
  "sw-resize": "dgn2",
  alias: "alias",
  wait: "busy",
  progress: "work",
  copy: "add",
  "zoom-in": "zoomin",
  "zoom-out": "zoomout",
  "context-menu": "contextmenu",
};

/** The image addresses of both sets, by sprite name. */
export const cursorImages = { base, accent };

const RESIZE_SPRITES = new Set(["horz", "vert", "dgn1", "dgn2"]);
/** The resize sprites are drawn larger than the others. */
export const RESIZE_SCALE = 1.45;

const has = (table: object, key: string) => Object.prototype.hasOwnProperty.call(table, key);

export const isAnimated = (sprite: string): sprite is AnimatedSprite => has(animatedSprites, sprite);
export const isResizeSprite = (sprite: string) => RESIZE_SPRITES.has(sprite);

/** A sprite name or a CSS cursor value to the sprite to draw; our own names go first. */
export function resolveCursorName(name: string | null | undefined): string {
  if (!name) return "pointer";
  if (has(base, name) || isAnimated(name)) return name;
  const first = name.split(",")[0]?.trim() ?? "";
  return has(cssCursorSprites, first) ? (cssCursorSprites[first] as string) : "pointer";
}

export function hotspotOf(sprite: string): readonly [number, number] {
  return cursorHotspots[sprite] ?? [1, 1];
}

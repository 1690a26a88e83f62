// Draws the branded cursor's sprites as SVG: the `base` pictures (light shapes, dark outline) and
// the `accent` masks (white where the accent colour shows). Run by the web build, nothing is stored.
const LIGHT = "#f5f5f7";
const DARK = "#17171c";
const RED = "#d8383f";

const path = (d) => `<path d="${d}"/>`;
const rect = (x, y, w, h, r = 0) => `<rect x="${x}" y="${y}" width="${w}" height="${h}" rx="${r}"/>`;
const circle = (cx, cy, r) => `<circle cx="${cx}" cy="${cy}" r="${r}"/>`;
const move = (dx, dy, parts) => `<g transform="translate(${dx} ${dy})">${parts.join("")}</g>`;
const turn = (deg, cx, cy, parts) => `<g transform="rotate(${deg} ${cx} ${cy})">${parts.join("")}</g>`;
const line = (d, width = 2) =>
  `<path d="${d}" fill="none" stroke="#fff" stroke-width="${width}" stroke-linecap="round"/>`;

// The shapes are outlined together (outline under, fill over) so overlapping parts read as one.
function picture(shapes, { fill = LIGHT, details = [] } = {}) {
  const body = shapes.join("");
  return (
    `<g fill="${DARK}" stroke="${DARK}" stroke-width="3" stroke-linejoin="round">${body}</g>` +
    `<g fill="${fill}">${body}</g>` +
    `<g fill="${DARK}">${details.join("")}</g>`
  );
}

const ARROW = "M1 1 L1 22 L6 17.5 L9.5 25.5 L13 24 L9.5 16 L16 16 Z";
const ARROW_TIP = "M2.6 4.6 L2.6 10.5 L7.2 8.6 Z";
const arrow = (dx = 0, dy = 0) => move(dx, dy, [path(ARROW)]);
const arrowTip = (dx = 0, dy = 0) => move(dx, dy, [`<path d="${ARROW_TIP}" fill="#fff"/>`]);
const badge = (cx, cy) => circle(cx, cy, 6.5);

// A double-headed arrow along x, centred at (cx, cy).
const doubleArrow = (cx, cy, half = 12) =>
  path(`M${cx - half} ${cy} l6 -6 v4 h${2 * half - 12} v-4 l6 6 l-6 6 v-4 h-${2 * half - 12} v4 Z`);
// A bold arrow pointing up with its tip at (cx, top).
const boldArrow = (cx, top) => path(`M${cx} ${top} l10 11 h-6 v13 h-8 v-13 h-6 Z`);
const arrowToBar = (tipX, cy) => [
  path(`M${tipX - 16} ${cy - 2} h10 v-5 l7 7 l-7 7 v-5 h-10 Z`),
  rect(tipX + 1, cy - 9, 3, 18, 1),
];

const hand = (closed) => {
  const fingers = closed
    ? [rect(8, 9, 4, 6, 2), rect(12, 8, 4, 7, 2), rect(16, 8, 4, 7, 2), rect(20, 9, 4, 7, 2)]
    : [rect(8, 3, 4, 13, 2), rect(12, 1.5, 4, 14, 2), rect(16, 2.5, 4, 13, 2), rect(20, 5, 4, 12, 2)];
  return [...fingers, path("M4 14 l4 -1 l0 4 Z"), rect(7, 12, 18, 15, 6), path("M2.5 15 l5 -1.5 l3 6 l-3 3 Z")];
};

// name -> [base shapes, accent parts, options]
const sprites = {
  pointer: [[arrow()], [arrowTip()]],
  link: [
    [
      rect(6, 1, 5, 16, 2.5),
      rect(11, 8, 4, 10, 2),
      rect(15, 9, 4, 9, 2),
      rect(19, 10, 4, 9, 2),
      path("M2 17 l4 -3 l3 5 Z"),
      rect(5, 14, 18, 13, 6),
    ],
    [],
  ],
  text: [
    [rect(6, 3, 2, 15), rect(3, 1, 8, 3, 1), rect(3, 17, 8, 3, 1)],
    [`<rect x="6.5" y="6" width="1" height="9" fill="#fff"/>`],
  ],
  help: [
    [arrow(), badge(23, 23)],
    [
      arrowTip(),
      line("M20.8 21 a2.3 2.3 0 1 1 3.2 2.1 c-.8 .4 -1 .9 -1 1.6", 1.8),
      `<circle cx="23" cy="27.3" r="1.1" fill="#fff"/>`,
    ],
  ],
  cross: [[rect(1, 10, 20, 2), rect(10, 1, 2, 20)], [`<circle cx="11" cy="11" r="2" fill="#fff"/>`]],
  move: [
    [doubleArrow(14, 14, 12), turn(90, 14, 14, [doubleArrow(14, 14, 12)])],
    [`<circle cx="14" cy="14" r="2" fill="#fff"/>`],
  ],
  grabhand: [hand(false), []],
  grabbing: [hand(true), []],
  unavailiable: [
    [circle(10, 9, 8), rect(6, 13, 8, 7, 2)],
    [],
    {
      fill: RED,
      details: [
        circle(7, 9, 2),
        circle(13, 9, 2),
        path("M10 11 l-1.2 2.4 h2.4 Z"),
        rect(8, 16, 1, 3),
        rect(11, 16, 1, 3),
      ],
    },
  ],
  horz: [[doubleArrow(14, 14, 11)], [`<rect x="11" y="13" width="6" height="2" fill="#fff"/>`]],
  vert: [[turn(90, 14, 15, [doubleArrow(14, 15, 11)])], [`<rect x="13" y="12" width="2" height="6" fill="#fff"/>`]],
  dgn1: [
    [turn(45, 14, 14, [doubleArrow(14, 14, 11)])],
    [turn(45, 14, 14, [`<rect x="11" y="13" width="6" height="2" fill="#fff"/>`])],
  ],
  dgn2: [
    [turn(-45, 14, 14, [doubleArrow(14, 14, 11)])],
    [turn(-45, 14, 14, [`<rect x="11" y="13" width="6" height="2" fill="#fff"/>`])],
  ],
  add: [[arrow(), badge(23, 23)], [line("M23 19.5 v7 M19.5 23 h7", 2)]],
  alias: [
    [arrow(5, 3), badge(24, 24)],
    [arrowTip(5, 3), line("M21 26 c0 -3 2 -5 5 -5 M24 19.5 l2.2 1.5 l-1.6 2.2", 1.6)],
  ],
  alternate: [[path("M9 1 l8 9 h-5 v15 h-6 v-15 h-5 Z")], [`<path d="M9 3.5 l4.5 5 h-9 Z" fill="#fff"/>`]],
  contextmenu: [
    [arrow(5, 2), rect(17, 16, 13, 14, 2)],
    [arrowTip(5, 2), line("M20 20 h7 M20 23 h7 M20 26 h7", 1.4)],
  ],
  handwriting: [[path("M1 1 L4 2.5 L24 22.5 L22.5 24 L2.5 4 Z")], [`<path d="M1 1 L4 2.5 L2.5 4 Z" fill="#fff"/>`]],
  zoomin: [[circle(15, 15, 9), path("M21 22 l2 -2 l8 8 l-3 3 Z")], [line("M15 11 v8 M11 15 h8", 2.2)], { details: [] }],
  zoomout: [[circle(15, 15, 9), path("M21 22 l2 -2 l8 8 l-3 3 Z")], [line("M11 15 h8", 2.2)]],
  colorpicker: [
    [path("M2 29 l2 -6 l13 -13 l4 4 l-13 13 Z"), turn(45, 23, 8, [rect(19, 4, 8, 9, 3)])],
    [turn(45, 23, 8, [`<rect x="19.5" y="4.5" width="7" height="5" rx="2.5" fill="#fff"/>`])],
  ],
  pencil: [
    [path("M2 29 l2.5 -7.5 l17 -17 l5 5 l-17 17 Z")],
    [`<path d="M2 29 l1.4 -4.2 l2.8 2.8 Z M19.5 6.5 l2 -2 l5 5 l-2 2 Z" fill="#fff"/>`],
  ],
  draft: [
    [path("M3 29 l4 -13 l9 -9 l9 9 l-9 9 Z")],
    [line("M3.5 28.5 l7 -7", 1.4), `<circle cx="11.5" cy="20.5" r="1.6" fill="#fff"/>`],
  ],
  pin: [
    [rect(7, 1, 2, 13, 1), path("M2 14 h12 l-2 -3 v-6 l2 -2 h-12 l2 2 v6 Z")].map((s) => turn(180, 8, 14.5, [s])),
    [turn(180, 8, 14.5, [`<rect x="4" y="5" width="8" height="5" fill="#fff"/>`])],
  ],
  person: [
    [arrow(7, 0), badge(24, 24)],
    [
      arrowTip(7, 0),
      `<circle cx="24" cy="21.8" r="2" fill="#fff"/>`,
      `<path d="M20.3 27.6 a3.7 3.2 0 0 1 7.4 0 Z" fill="#fff"/>`,
    ],
  ],
  ewbar: [arrowToBar(23, 15), [`<rect x="24" y="6.5" width="3" height="17" fill="#fff"/>`]],
  nsbar: [
    [turn(-90, 15, 8, arrowToBar(15, 8))],
    [turn(-90, 15, 8, [`<rect x="16" y="-0.5" width="3" height="17" fill="#fff"/>`])],
  ],
  nebar: [
    [turn(-45, 16, 16, arrowToBar(22, 16))],
    [turn(-45, 16, 16, [`<rect x="23" y="7.5" width="3" height="17" fill="#fff"/>`])],
  ],
  nwbar: [
    [turn(-135, 16, 16, arrowToBar(22, 16))],
    [turn(-135, 16, 16, [`<rect x="23" y="7.5" width="3" height="17" fill="#fff"/>`])],
  ],
  arrowup: [[boldArrow(16, 4)], [], { bold: true }],
  arrowdown: [[turn(180, 15.5, 12.5, [boldArrow(15.5, 4)])], [], { bold: true }],
  arrowleft: [[turn(-90, 16, 15, [boldArrow(16, 8)])], [], { bold: true }],
  arrowright: [[turn(90, 16, 14, [boldArrow(16, 5)])], [], { bold: true }],
  arrowne: [[turn(45, 16, 16, [boldArrow(16, 4)])], [], { bold: true }],
  arrownw: [[turn(-45, 16, 16, [boldArrow(16, 4)])], [], { bold: true }],
  arrowse: [[turn(135, 16, 16, [boldArrow(16, 4)])], [], { bold: true }],
  arrowsw: [[turn(-135, 16, 16, [boldArrow(16, 4)])], [], { bold: true }],
};

const svg = (width, height, body, viewWidth = width, viewHeight = height) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${viewWidth} ${viewHeight}">${body}</svg>`;

const hexagon = (cx, cy, r) =>
  path(
    Array.from({ length: 6 }, (_, i) => {
      const a = (Math.PI / 3) * i + Math.PI / 6;
      return `${i ? "L" : "M"}${(cx + r * Math.cos(a)).toFixed(2)} ${(cy + r * Math.sin(a)).toFixed(2)}`;
    }).join(" ") + " Z",
  );

// Busy: seven hexagons scattered at the ends, gathered into a flower half way through.
function busyFrame(i, frames) {
  const gather = 1 - Math.abs((2 * i) / (frames - 1) - 1);
  const spin = (i / frames) * Math.PI * 2;
  const cells = [[16, 16]];
  for (let k = 0; k < 6; k++) {
    const a = (Math.PI / 3) * k + spin * (1 - gather);
    const d = 7 + (1 - gather) * 6;
    cells.push([16 + d * Math.cos(a), 16 + d * Math.sin(a)]);
  }
  return cells.map(([x, y]) => hexagon(x, y, 3.4 + gather * 0.6));
}

// Work: the arrow, with its tip fading from light to the accent colour and back.
function workTipStrength(i, frames) {
  return (1 - Math.cos((i / frames) * Math.PI * 2)) / 2;
}

function sheet(frames, draw) {
  return svg(frames * 32, 32, Array.from({ length: frames }, (_, i) => move(i * 32, 0, [draw(i)])).join(""));
}

/** The two image sets, keyed by sprite name: SVG documents as text. */
export function cursorSprites() {
  const base = {};
  const accent = {};
  for (const [name, [shapes, accentParts, options = {}]] of Object.entries(sprites)) {
    const size = options.bold ? 64 : 32;
    base[name] = svg(size, size, picture(shapes, options), 32, 32);
    accent[name] = svg(size, size, `<g fill="#fff">${accentParts.join("")}</g>`, 32, 32);
  }
  base.anim_busy_sheet = sheet(29, (i) => picture(busyFrame(i, 29)));
  accent.anim_busy_sheet = sheet(29, (i) => `<g fill="#fff">${busyFrame(i, 29).join("")}</g>`);
  base.anim_work_sheet = sheet(12, () => picture([arrow()]));
  accent.anim_work_sheet = sheet(12, (i) => `<g opacity="${workTipStrength(i, 12).toFixed(3)}">${arrowTip()}</g>`);
  return { base, accent };
}

// The program from the keyboard alone, with real key presses: the sign-in screen, the workspace,
// a section dialog, the command palette, the settings and the user menu. Focus moves into each box
// as it opens, stays inside on Tab and Shift+Tab, and goes back to the opener when it closes; the
// focus ring is drawn (read from the window's pixels); every screen passes axe-core without a
// serious or critical violation.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startProgram, waitFor } from "./lib/driver.mjs";
import { expectAccessible } from "./lib/axe.mjs";
import { pngImage } from "./lib/png.mjs";
import { drag, find, keys, screenshot, waitUntil, withProgram } from "./lib/ui.mjs";
import { dismissIntro, startFakeOnBuildPorts, startInWorkspace, VIEWER_ID } from "./lib/session.mjs";

let fake;
before(async () => {
  fake = await startFakeOnBuildPorts();
});
after(() => fake?.close());

// What holds the focus: its accessible name (label, title or text) and whether it sits inside
// `within` (a selector), shown and reachable.
const FOCUSED = `const within = arguments[0], e = document.activeElement;
  const name = (e.getAttribute("aria-label") || e.title || e.innerText || e.getAttribute("placeholder") || "").replace(/\\s+/g, " ").trim();
  return { name, tag: e.localName, role: e.getAttribute("role"), inside: within ? !!e.closest(within) : null,
    shown: e === document.body || e.checkVisibility({ visibilityProperty: true }) };`;
const focused = (program, within = null) => program.execute(FOCUSED, within);

/** Presses `chord` and resolves what holds the focus then. */
async function press(program, chord, within) {
  await keys(program, chord);
  return focused(program, within);
}

/** Tab until the focus is on an element named `name` (at most `limit` presses); every stop on the way is shown. */
async function tabTo(program, name, { limit = 40, back = false } = {}) {
  const stops = [];
  for (let i = 0; i < limit; i++) {
    const now = await press(program, back ? "Shift+Tab" : "Tab");
    assert.ok(now.shown, `Tab stopped on something not shown: ${JSON.stringify(now)}`);
    stops.push(now.name);
    if (typeof name === "string" ? now.name === name : name.test(now.name)) return stops;
  }
  throw new Error(`Tab never reached ${name}; stops: ${stops.join(" | ")}`);
}

/** `count` presses of Tab (or Shift+Tab) all keep the focus inside `within`. */
async function staysInside(program, within, count, chord = "Tab") {
  for (let i = 0; i < count; i++) {
    const now = await press(program, chord, within);
    assert.ok(now.inside, `${chord} ${i + 1} left ${within}: ${JSON.stringify(now)}`);
  }
}

// The ring is the focused element's outline, in the focus colour. The window is read twice, the
// second time with its outline made transparent: the pixels of that colour the first read has
// over the second are the ring, whatever else on the screen (a glow) shares the colour. Both reads
// take a crop around the element wide enough for the page to be drawn off the layout it reports
// while the sign-in window settles.
const RING = `const e = arguments[0] ?? document.activeElement, r = e.getBoundingClientRect();
  const probe = document.body.appendChild(document.createElement("i")); probe.style.color = "var(--colors-focus)";
  const c = document.createElement("canvas").getContext("2d"); c.fillStyle = getComputedStyle(probe).color; c.fillRect(0, 0, 1, 1); probe.remove();
  const s = getComputedStyle(e), width = parseFloat(s.outlineWidth) || 0, out = (parseFloat(s.outlineOffset) || 0) + width;
  return { colour: [...c.getImageData(0, 0, 1, 1).data].slice(0, 3), scale: devicePixelRatio,
    rect: [r.x - out, r.y - out, r.width + 2 * out, r.height + 2 * out] };`;
// On the element itself: the ring's rule sits in a cascade layer, where !important outranks any
// rule of an unlayered style sheet.
const OUTLINE = `const e = arguments[0] ?? document.activeElement;
  if (arguments[1]) e.style.setProperty("outline-color", "transparent", "important"); else e.style.removeProperty("outline-color");
  return e;`;
const MARGIN = 24;
// The ring's width in CSS pixels, also for an element that has lost it.
const RING_WIDTH = 2;

/** Resolves once what `element` (else the focused one) lies in has stopped moving: two reads agree. */
async function settled(program, element) {
  await waitUntil(
    program,
    "return document.getAnimations().every((a) => a.playState === 'finished' || a.effect.getTiming().iterations === Infinity)",
    {
      wait: { what: "the screen's animations to end" },
    },
  );
  let last = null;
  return waitFor(
    async () => {
      const now = await program.execute(RING, element);
      const same = last && JSON.stringify(now) === JSON.stringify(last);
      last = now;
      return same && now;
    },
    { what: "the element to stay in place" },
  );
}

/** How many pixels of the focus colour lie around `rect` (scaled, with a margin) in the window now. */
async function colourCountNow(program, { colour, scale, rect: [x, y, w, h] }) {
  const image = pngImage(await screenshot(program));
  const near = (p) => p.every((v, i) => Math.abs(v - colour[i]) <= 40);
  let count = 0;
  const x0 = Math.max(0, Math.floor((x - MARGIN) * scale)),
    x1 = Math.min(image.width, Math.ceil((x + w + MARGIN) * scale));
  const y0 = Math.max(0, Math.floor((y - MARGIN) * scale)),
    y1 = Math.min(image.height, Math.ceil((y + h + MARGIN) * scale));
  for (let py = y0; py < y1; py++) for (let px = x0; px < x1; px++) if (near(image.pixel(px, py))) count++;
  return count;
}

/** The count once two screenshots agree: the window may show a change some frames after the page makes it. */
async function colourCount(program, ring, tolerance) {
  let last = -Infinity;
  return waitFor(
    async () => {
      const now = await colourCountNow(program, ring);
      const same = Math.abs(now - last) <= tolerance;
      last = now;
      return same && { now };
    },
    { interval: 150, what: "the window to show the same pixels twice" },
  ).then(({ now }) => now);
}

/** The ring's pixels around `element` (else the focused one), and how many a ring along `sides` would have. */
async function ringPixels(program, element = null, sides = 4) {
  const ring = await settled(program, element);
  const [, , w, h] = ring.rect;
  const expected = (sides === 4 ? 2 * (w + h) : 2 * Math.max(w, h)) * RING_WIDTH * ring.scale ** 2;
  const shown = await colourCount(program, ring, expected / 20);
  const target = await program.execute(OUTLINE, element, true);
  try {
    await settled(program, target);
    const without = await colourCount(program, ring, expected / 20);
    return { pixels: shown - without, expected };
  } finally {
    await program.execute(OUTLINE, target, false);
  }
}

/** The ring shows on every side of the focused element (`sides`: those not cut off by the window or a panel). */
async function assertRing(program, what, sides = 4) {
  const { pixels, expected } = await ringPixels(program, null, sides);
  assert.ok(pixels >= expected / 2, `the focus ring around ${what}: ${pixels} of about ${Math.round(expected)} pixels`);
  return pixels;
}

test("the sign-in screen: Passkey before Social, both ringed, and axe finds nothing serious", async (t) => {
  await withProgram(t, {}, async (program) => {
    await waitUntil(program, "return !!document.querySelector('[data-testid=provider-wheel]')", {
      wait: { what: "the sign-in screen", timeout: 60000 },
    });
    await keys(program, "Escape");
    await waitUntil(program, "return !document.querySelector('[data-intro]')", { wait: { what: "the intro to end" } });
    assert.equal(await program.execute("return document.documentElement.lang"), "en");
    await expectAccessible(program, "the sign-in screen");

    const stops = await tabTo(program, "Social");
    assert.ok(stops.includes("Continue with Passkey"), `Passkey is reached before Social: ${stops.join(" | ")}`);
    await assertRing(program, "Social");
    assert.equal((await press(program, "Shift+Tab")).name, "Continue with Passkey");
    const ringed = await assertRing(program, "Passkey");
    const passkey = await program.execute("return document.activeElement");
    await program.execute("document.activeElement.blur()");
    const { pixels } = await ringPixels(program, passkey);
    assert.ok(pixels < ringed / 10, `no ring without focus: ${pixels} pixels (${ringed} with it)`);
  });
});

test("the workspace from the keyboard: landmarks, split handle, panel controls, a dialog, the palette, the settings and the user menu", async (t) => {
  const program = await startInWorkspace({
    fake,
    settle: async (p) => {
      await dismissIntro(p);
      await waitUntil(p, "return !!document.querySelector('[data-leaf-id] [data-panel-controls]')", {
        wait: { what: "the workspace" },
      });
    },
  });
  try {
    assert.deepEqual(
      await program.execute(
        "return [document.querySelectorAll('main').length, document.querySelector('h1')?.textContent, [...document.querySelectorAll('aside')].map((a) => !!(a.getAttribute('aria-label') || a.getAttribute('aria-labelledby')))]",
      ),
      [1, "Home", [true]],
    );
    await expectAccessible(program, "the home feed");

    // The rail's first section, ringed; the panel's hidden controls are never a stop on the way.
    await tabTo(program, "Home");
    await assertRing(program, "the rail's Home button");

    // A second panel beside the first (docking is the pointer's); the split's handle resizes with
    // the arrows and the new share is saved.
    const panel = await program.execute(
      "const r = document.querySelector('[data-leaf-id]').getBoundingClientRect(); return { x: r.x + r.width * 0.9, y: r.y + r.height / 2 }",
    );
    await drag(program, await find(program, { role: "button", name: "Flare", selector: "aside button" }), panel);
    const handle = await waitUntil(program, "return document.querySelector('[role=separator]')", {
      wait: { what: "a split" },
    });
    const share = () => program.execute("return Number(arguments[0].getAttribute('aria-valuenow'))", handle);
    const before = await share();
    await program.execute("arguments[0].focus()", handle);
    const orientation = await program.execute("return arguments[0].getAttribute('aria-orientation')", handle);
    await keys(program, orientation === "vertical" ? "ArrowRight" : "ArrowDown");
    await keys(program, orientation === "vertical" ? "ArrowRight" : "ArrowDown");
    await waitFor(async () => (await share()) === before + 4, { what: "the handle to move by two steps" });
    // Its ring runs up and down the panels' whole height: only the long sides show.
    await assertRing(program, "the split handle", 2);
    await waitFor(
      async () => {
        const root = (await program.invoke("layout_get", { identity: VIEWER_ID })).ok?.tree?.value?.root;
        return (
          root?.kind === "split" && Math.round((100 * root.sizes[0]) / (root.sizes[0] + root.sizes[1])) === before + 4
        );
      },
      { what: "the resized split to be saved" },
    );

    // The flare panel's controls show once the focus is inside it.
    await tabTo(program, "Light one up");
    await waitUntil(
      program,
      "return getComputedStyle(document.activeElement.closest('[data-leaf-id]').querySelector('[data-panel-controls]')).visibility === 'visible'",
      {
        wait: { what: "the flare panel's controls to show" },
      },
    );
    await expectAccessible(program, "the flares");

    // A section dialog: focus in, kept, back on Escape.
    await keys(program, "Enter");
    await waitUntil(program, "return !!document.querySelector('[role=dialog]')", {
      wait: { what: "the flare dialog" },
    });
    assert.ok((await focused(program, "[role=dialog]")).inside, "the dialog took the focus");
    await expectAccessible(program, "the flare dialog");
    const dialogStops = await program.execute(
      "return document.querySelectorAll('[role=dialog] button:not([disabled]), [role=dialog] input, [role=dialog] textarea, [role=dialog] select').length",
    );
    await staysInside(program, "[role=dialog]", dialogStops + 1);
    await staysInside(program, "[role=dialog]", dialogStops + 1, "Shift+Tab");
    assert.equal((await press(program, "Escape")).name, "Light one up");
    assert.equal(await program.execute("return !!document.querySelector('[role=dialog]')"), false);

    // The palette keeps the focus in its field; Escape gives it back.
    await keys(program, "Control+k");
    await waitUntil(program, "return document.activeElement.getAttribute('role') === 'combobox'", {
      wait: { what: "the palette's field to take the focus" },
    });
    await expectAccessible(program, "the command palette");
    await staysInside(program, "[role=dialog]", 2);
    await staysInside(program, "[role=dialog]", 2, "Shift+Tab");
    assert.equal((await press(program, "Escape")).name, "Light one up");

    // The settings: Shift+Tab from the focus put inside wraps to the last control, not the page behind.
    await keys(program, "Control+,");
    await waitUntil(program, "return !!document.activeElement.closest('[aria-label=Settings]')", {
      wait: { what: "the settings to take the focus" },
    });
    await waitUntil(program, "return !!document.querySelector('[aria-label=Settings] h1')", {
      wait: { what: "the first page" },
    });
    await expectAccessible(program, "the settings");
    await staysInside(program, "[aria-label=Settings]", 12, "Shift+Tab");
    await assertRing(program, "a settings control");
    assert.equal((await press(program, "Escape")).name, "Light one up");

    // The user menu: its first item takes the focus, the arrows move, Escape and Tab close it back to "You".
    await tabTo(program, "You", { back: true });
    await keys(program, "Enter");
    const first = await waitUntil(
      program,
      "return document.activeElement.getAttribute('role') === 'menuitem' && document.activeElement.innerText",
      { wait: { what: "the menu's first item to take the focus" } },
    );
    assert.match(first, /online/i);
    await expectAccessible(program, "the user menu");
    assert.deepEqual(
      [
        (await press(program, "ArrowDown")).name,
        (await press(program, "End")).name,
        (await press(program, "Home")).name,
      ],
      ["Profile", "Sign out", "View your profile"],
    );
    await keys(program, "ArrowDown");
    await assertRing(program, "a menu item");
    assert.equal((await press(program, "Escape")).name, "You");
    await keys(program, "Enter");
    await waitUntil(program, "return document.activeElement.getAttribute('role') === 'menuitem'");
    assert.equal((await press(program, "Tab")).name, "You");
    assert.equal(await program.execute("return !!document.querySelector('[role=menu]')"), false);

    // A conversation's history is a stop of its own (the keyboard scrolls it), ringed inside the
    // panel it fills to the edges, which would cut off a ring standing out of it.
    await tabTo(program, "Messages", { back: true });
    await keys(program, "Enter");
    await tabTo(program, /^Nyx\b/, { back: true });
    await keys(program, "Enter");
    await waitUntil(program, "return !!document.querySelector('[data-testid=chat-messages] [data-message-id]')", {
      wait: { what: "the conversation" },
    });
    await tabTo(
      program,
      (await program.execute("return document.querySelector('[data-testid=chat-messages]').innerText"))
        .replace(/\s+/g, " ")
        .trim(),
      { limit: 10 },
    );
    assert.deepEqual(
      await program.execute(
        `const e = document.activeElement, s = getComputedStyle(e), out = parseFloat(s.outlineOffset) + parseFloat(s.outlineWidth);
        const r = e.getBoundingClientRect(), p = e.closest("[data-leaf-id]").getBoundingClientRect();
        return [e.dataset.testid, r.left - out >= p.left && r.top - out >= p.top && r.right + out <= p.right && r.bottom + out <= p.bottom];`,
      ),
      ["chat-messages", true],
    );
    await assertRing(program, "the conversation's history");
  } finally {
    await program.close();
  }
});

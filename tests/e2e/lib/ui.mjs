// Helpers the screen tests share. Each takes the program from startProgram() (driver.mjs) first
// and works in its current window, through W3C WebDriver: real pointer and keyboard input
// (actions), not events made up in the page.
//
// Finding elements; a query is an object whose given fields must all match, a text is a string
// (exact, whitespace collapsed) or a RegExp:
//   role      the ARIA role, given (role="…") or implied by the element (button, link, textbox,
//             checkbox, radio, heading, img, list, listitem, dialog, combobox, …)
//   name      the accessible name (aria-labelledby, aria-label, <label>, alt, title, then text)
//   text      the visible text; among nested matches only the innermost counts
//   selector  a CSS selector
// Only rendered elements match. An element is a WebDriver reference: pass it to the input helpers
// or as an argument to program.execute (the script receives the element).
//   find(program, query, { timeout })   waits for the first match; resolves the element
//   findAll(program, query)             the matches now, maybe none
//   describe(program, element)          { role, name, text, tag } of an element
//
// Input (the window must be shown: showWindow):
//   showWindow(program)                 shows the current window and waits until it is mapped
//   press(program, target, { button, holding })  pointer moved to the target, pressed, released;
//                                       the target is an element (its centre) or { x, y } in the
//                                       viewport; `holding` a key (as for keys) held through it
//   move(program, target)
//   drag(program, from, to, { steps })  pressed at `from`, moved in steps, released at `to`
//   type(program, text)                 each character pressed and released, to the focused element
//   keys(program, "Control+Shift+K")    one chord: the keys go down in order and up in reverse.
//                                       Names: Control, Shift, Alt, Meta, Enter, Tab, Escape,
//                                       Backspace, Delete, Space, Home, End, PageUp, PageDown,
//                                       ArrowUp/Down/Left/Right, F1…F12, or one character
//
// Waiting (conditions, never a guessed time):
//   waitForText(program, text, options) until the page's visible text contains `text`
//   waitUntil(program, script, ...args) until `script` (a function body run in the page) returns a
//                                       truthy value; resolves that value. Options of waitFor go
//                                       last as { wait: { timeout, what } }
//
// openPanelWindow(program, instanceId, section) opens a panel window from the main window and
// switches to it once its page has loaded.
//
// The window (each waits until it is mapped): windowRect(program) is { x, y, width, height };
// screenshot(program) a PNG Buffer of the viewport; pixel(program, x, y) its [r, g, b] at (x, y).
//
// Evidence of a failing test: withProgram(t, options, body) starts the program with `options`,
// runs body(program), and when it throws saves the screenshot (of a shown window), the pages'
// console lines (program.consoleLines()) and the driver's log into a folder (under
// $VORAM_E2E_FAILURES, else the temporary folder), prints its path, and rethrows; the program is
// closed either way. saveFailure(program, name) does the saving for a test that manages its
// program itself, and resolves the folder.
import { mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startProgram, waitFor } from "./driver.mjs";
import { pngPixel } from "./png.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

// RegExps do not survive JSON: they travel as { source, flags }.
const wire = (text) => (text instanceof RegExp ? { source: text.source, flags: text.flags } : text);

// The page side of findAll and describe: arguments are the query (or null) and an element (or null).
const FIND_SCRIPT = `
const [query, one] = arguments;
const clean = (s) => (s ?? "").replace(/\\s+/g, " ").trim();
const matches = (want, have) => want === undefined || (typeof want === "string" ? clean(have) === want
  : new RegExp(want.source, want.flags).test(clean(have)));
const rendered = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
const implicit = (e) => {
  const tag = e.localName, type = (e.getAttribute("type") ?? "text").toLowerCase();
  if (tag === "input") return { button: "button", submit: "button", reset: "button", image: "button",
    checkbox: "checkbox", radio: "radio", range: "slider", number: "spinbutton", search: "searchbox",
    hidden: "" }[type] ?? "textbox";
  if (/^h[1-6]$/.test(tag)) return "heading";
  if (tag === "a" || tag === "area") return e.hasAttribute("href") ? "link" : "";
  if (tag === "img") return e.getAttribute("alt") === "" ? "presentation" : "img";
  if (tag === "select") return e.multiple || e.size > 1 ? "listbox" : "combobox";
  return { button: "button", textarea: "textbox", ul: "list", ol: "list", li: "listitem", dialog: "dialog",
    nav: "navigation", main: "main", form: "form", article: "article", table: "table", tr: "row", td: "cell",
    th: "columnheader", option: "option", progress: "progressbar", hr: "separator", fieldset: "group",
    aside: "complementary", section: "region", header: "banner", footer: "contentinfo", summary: "button" }[tag] ?? "";
};
const role = (e) => (e.getAttribute("role") ?? "").trim().split(/\\s+/)[0] || implicit(e);
const text = (e) => clean(e.innerText ?? e.textContent);
const name = (e) => {
  const labelledBy = e.getAttribute("aria-labelledby");
  if (labelledBy) return clean(labelledBy.split(/\\s+/).map((id) => document.getElementById(id)?.textContent ?? "").join(" "));
  if (clean(e.getAttribute("aria-label"))) return clean(e.getAttribute("aria-label"));
  if (e.labels?.length) return clean([...e.labels].map((l) => l.innerText).join(" "));
  if (e.localName === "input" && /^(button|submit|reset)$/.test(e.type)) return clean(e.value);
  if (e.localName === "img" || (e.localName === "input" && e.type === "image")) return clean(e.getAttribute("alt") ?? e.title);
  if (e.hasAttribute("title") && !text(e)) return clean(e.title);
  return ["button", "link", "heading", "checkbox", "radio", "tab", "menuitem", "option", "cell", "columnheader",
    "listitem", "switch", "treeitem"].includes(role(e)) ? text(e) : clean(e.title);
};
if (one) return { role: role(one), name: name(one), text: text(one), tag: one.localName };
const all = [...document.querySelectorAll(query.selector ?? "*")].filter((e) => rendered(e)
  && (query.role === undefined || role(e) === query.role) && matches(query.name, name(e)) && matches(query.text, text(e)));
return query.text === undefined ? all : all.filter((e) => !all.some((inner) => inner !== e && e.contains(inner)));`;

export async function findAll(program, { role, name, text, selector } = {}) {
  // An element the page removes while WebDriver hands the matches over comes back stale; the page
  // has moved on, so ask again.
  for (let attempt = 1; ; attempt++) {
    try {
      return await program.execute(FIND_SCRIPT, { role, name: wire(name), text: wire(text), selector }, null);
    } catch (error) {
      if (attempt === 5 || !/stale element/.test(error.message)) throw error;
    }
  }
}

export function find(program, query, { timeout } = {}) {
  return waitFor(async () => (await findAll(program, query))[0], {
    timeout,
    what: `an element ${JSON.stringify(query, (k, v) => (v instanceof RegExp ? String(v) : v))}`,
  });
}

export function describe(program, element) {
  return program.execute(FIND_SCRIPT, null, element);
}

export function waitUntil(program, script, ...args) {
  const last = args.at(-1);
  const options = last && typeof last === "object" && !(ELEMENT in last) && "wait" in last ? args.pop().wait : {};
  return waitFor(() => program.execute(script, ...args), { what: `the page condition ${script}`, ...options });
}

export function waitForText(program, text, options = {}) {
  return waitFor(
    () =>
      program.execute(
        "const [want] = arguments; const have = document.body.innerText.replace(/\\s+/g, ' ');" +
          "return typeof want === 'string' ? have.includes(want.replace(/\\s+/g, ' ')) : new RegExp(want.source, want.flags).test(have);",
        wire(text),
      ),
    { what: `the text ${text}`, ...options },
  );
}

// The page's visibility follows its window's map state. A screenshot of a window that is not
// mapped never comes back, and its rectangle is not yet the one on screen.
const mapped = (program) => program.execute("return document.visibilityState === 'visible'");
const whenMapped = (program) => waitFor(() => mapped(program), { what: "the window to be mapped (shown)" });

export async function showWindow(program) {
  const shown = await program.invoke("plugin:window|show", {});
  if (shown.error) throw new Error(`showing the window failed: ${shown.error}`);
  await whenMapped(program);
}

export async function openPanelWindow(program, instanceId, section) {
  const main = await program.windowHandle();
  const opened = await program.invoke("open_panel_window", { instanceId, section });
  if (opened.error) throw new Error(`opening a panel window failed: ${opened.error}`);
  await program.switchTo(
    await waitFor(async () => (await program.windowHandles()).find((h) => h !== main), {
      what: "the panel window",
      timeout: 15000,
    }),
  );
  await program.pageLoaded();
}

export async function windowRect(program) {
  await whenMapped(program);
  return program.session("GET", "/window/rect");
}

export async function screenshot(program) {
  await whenMapped(program);
  return Buffer.from(await program.session("GET", "/screenshot"), "base64");
}

export async function pixel(program, x, y) {
  return pngPixel(await screenshot(program), x, y);
}

// A pointerMove to an element's centre or to viewport coordinates.
const moveTo = (target, duration = 0) =>
  ELEMENT in target
    ? { type: "pointerMove", origin: target, x: 0, y: 0, duration }
    : { type: "pointerMove", origin: "viewport", x: Math.round(target.x), y: Math.round(target.y), duration };

async function perform(program, actions) {
  try {
    await program.session("POST", "/actions", { actions });
  } finally {
    // Nothing stays pressed for the next step, even after a failure.
    await program.session("DELETE", "/actions").catch(() => {});
  }
}

const pointer = (steps) => [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: steps }];

export function move(program, target) {
  return perform(program, pointer([moveTo(target)]));
}

export function press(program, target, { button = 0, holding } = {}) {
  const steps = [moveTo(target), { type: "pointerDown", button }, { type: "pointerUp", button }];
  if (!holding) return perform(program, pointer(steps));
  const value = keyValue(holding);
  return perform(program, [
    ...keyboard([{ type: "keyDown", value }, ...steps.map(() => ({ type: "pause" })), { type: "keyUp", value }]),
    ...pointer([{ type: "pause" }, ...steps, { type: "pause" }]),
  ]);
}

// Waits until `element` has stopped moving and is what the pointer meets at its centre (the sign-in
// ring's buttons fly out from its centre when a mode opens), then presses it. Nothing on it or
// around it may still be animating, nor waiting for its delay to start: a box that merely sat still
// between two looks is no proof. The engine applies animations to the layout only when it draws a
// frame, and a loaded machine draws few, so each look is taken in a frame. Endless animations (a
// pulse) are not movements that end, and do not count. Frames may be seconds apart while the page
// starts, hence the long wait.
const AT_REST = `const [b, done] = arguments;
  requestAnimationFrame(() => {
    const r = b.getBoundingClientRect(), at = [r.x, r.y, r.width, r.height].join();
    const seen = (window.__lastRects ??= new WeakMap()), resting = seen.get(b) === at; seen.set(b, at);
    let moving = false;
    for (let e = b; e && !moving; e = e.parentElement)
      moving = e.getAnimations().some((a) => a.playState === "running" && a.effect?.getComputedTiming().endTime !== Infinity);
    done(resting && !moving && b.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)));
  });`;
export async function pressAtRest(program, element) {
  await waitFor(() => program.executeAsync(AT_REST, element), { timeout: 30000, what: "the element to come to rest" });
  await press(program, element);
}

// `from` and `to` as for press; element targets are taken at their centres when the drag starts.
export async function drag(program, from, to, { steps = 5, button = 0 } = {}) {
  const centre = (target) =>
    ELEMENT in target
      ? program.execute(
          "const r = arguments[0].getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }",
          target,
        )
      : target;
  const [a, b] = [await centre(from), await centre(to)];
  const path = Array.from({ length: steps }, (_, i) =>
    moveTo({ x: a.x + ((b.x - a.x) * (i + 1)) / steps, y: a.y + ((b.y - a.y) * (i + 1)) / steps }, 20),
  );
  return perform(
    program,
    pointer([moveTo(a), { type: "pointerDown", button }, ...path, { type: "pointerUp", button }]),
  );
}

const KEYS = {
  Control: "\uE009",
  Shift: "\uE008",
  Alt: "\uE00A",
  Meta: "\uE03D",
  Enter: "\uE007",
  Tab: "\uE004",
  Escape: "\uE00C",
  Backspace: "\uE003",
  Delete: "\uE017",
  Space: " ",
  Home: "\uE011",
  End: "\uE010",
  PageUp: "\uE00E",
  PageDown: "\uE00F",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xe031 + i)])),
};

function keyValue(name) {
  if (name in KEYS) return KEYS[name];
  if ([...name].length === 1) return name;
  throw new Error(`unknown key ${name}`);
}

const keyboard = (steps) => [{ type: "key", id: "keyboard", actions: steps }];

export function type(program, text) {
  return perform(
    program,
    keyboard(
      [...text].flatMap((c) => [
        { type: "keyDown", value: c },
        { type: "keyUp", value: c },
      ]),
    ),
  );
}

export function keys(program, chord) {
  const values = chord.split(/\+(?!$)/).map(keyValue);
  return perform(
    program,
    keyboard([
      ...values.map((value) => ({ type: "keyDown", value })),
      ...values.reverse().map((value) => ({ type: "keyUp", value })),
    ]),
  );
}

export async function saveFailure(program, name) {
  const folder = join(
    process.env.VORAM_E2E_FAILURES ?? join(tmpdir(), "voram-e2e-failures"),
    `${name.replace(/[^\w.-]+/g, "-").slice(0, 80)}-${Date.now()}`,
  );
  mkdirSync(folder, { recursive: true });
  try {
    if (await mapped(program)) writeFileSync(join(folder, "screenshot.png"), await screenshot(program));
    else writeFileSync(join(folder, "screenshot-none.txt"), "the window was not shown\n");
  } catch (error) {
    writeFileSync(join(folder, "screenshot-none.txt"), `${error.message}\n`);
  }
  writeFileSync(join(folder, "console.txt"), program.consoleLines().join("\n") + "\n");
  writeFileSync(join(folder, "driver.txt"), program.driverLog());
  return folder;
}

export async function withProgram(t, options, body) {
  const program = await startProgram(options);
  try {
    return await body(program);
  } catch (error) {
    const folder = await saveFailure(program, t.name);
    t.diagnostic(`failure evidence: ${folder}`);
    console.error(`failure evidence of "${t.name}": ${folder}`);
    throw error;
  } finally {
    await program.close();
  }
}

// The shared screen-test helpers (lib/ui.mjs) against the real program: a probe page laid over the
// current one, found by role, name and text, driven by real pointer and keyboard input.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { waitFor } from "./lib/driver.mjs";
import {
  describe,
  drag,
  find,
  findAll,
  keys,
  pixel,
  press,
  pressAtRest,
  showWindow,
  type,
  waitForText,
  waitUntil,
  windowRect,
  withProgram,
} from "./lib/ui.mjs";

// The program's own page is hidden under the probe, whatever it shows now or adds later, so that
// only the probe's elements can be found.
const PROBE = `
  document.getElementById("probe")?.remove();
  document.getElementById("probe-only")?.remove();
  document.head.insertAdjacentHTML("beforeend", "<style id='probe-only'>body > :not(#probe) { display: none !important }</style>");
  const probe = document.createElement("div");
  probe.id = "probe";
  probe.style.cssText = "position:fixed;inset:0;z-index:2147483647;background:rgb(200,40,90);font:16px sans-serif";
  probe.innerHTML = \`
    <h1>Probe</h1>
    <button id="close" aria-label="Close dialog">x</button>
    <label for="user">User name</label><input id="user">
    <a href="#more">Read more</a>
    <div id="send" role="button" aria-labelledby="send-label"><span id="send-label">Send</span></div>
    <p id="hello">Hello <b>world</b></p>
    <div style="display:none"><button>Hidden</button></div>
    <div id="from" style="position:absolute;left:300px;top:300px;width:40px;height:40px;background:blue"></div>
    <div id="to" style="position:absolute;left:500px;top:360px;width:40px;height:40px;background:green"></div>\`;
  document.body.append(probe);
  window.__events = [];
  for (const type of ["pointerdown", "pointermove", "pointerup", "click", "keydown"]) {
    document.addEventListener(type, (e) => window.__events.push({ type, trusted: e.isTrusted, x: e.clientX, y: e.clientY,
      buttons: e.buttons, key: e.key, ctrl: e.ctrlKey, target: e.target.id }), true);
  }`;

const events = (program, type) =>
  program.execute("return window.__events.filter((e) => e.type === arguments[0])", type);
const centre = (program, id) =>
  program.execute(
    "const r = document.getElementById(arguments[0]).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]",
    id,
  );

test("elements are found by role, accessible name and text, and find waits for them", (t) =>
  withProgram(t, {}, async (program) => {
    await program.execute(PROBE);
    const id = async (query) =>
      (await describe(program, await find(program, query))).tag +
      "#" +
      (await program.execute("return arguments[0].id", await find(program, query)));
    assert.equal(await id({ role: "button", name: "Close dialog" }), "button#close");
    assert.equal(await id({ role: "textbox", name: "User name" }), "input#user");
    assert.equal(await id({ role: "link", name: /^read/i }), "a#");
    assert.equal(await id({ role: "button", name: "Send" }), "div#send");
    assert.equal(await id({ text: "Hello world" }), "p#hello");
    assert.deepEqual(await describe(program, await find(program, { role: "heading" })), {
      role: "heading",
      name: "Probe",
      text: "Probe",
      tag: "h1",
    });
    // Not rendered, so not found.
    assert.deepEqual(await findAll(program, { name: "Hidden" }), []);
    await assert.rejects(
      find(program, { role: "dialog" }, { timeout: 300 }),
      /timed out waiting for an element {"role":"dialog"}/,
    );
    // Found once the page adds it.
    await program.execute(
      "setTimeout(() => document.getElementById('probe').insertAdjacentHTML('beforeend', '<dialog open>Later</dialog>'), 300)",
    );
    assert.equal((await describe(program, await find(program, { role: "dialog" }))).text, "Later");
    await program.execute("setTimeout(() => document.getElementById('hello').textContent = 'Goodbye', 300)");
    await waitForText(program, "Goodbye");
    await program.execute("setTimeout(() => (window.__answer = 42), 300)");
    assert.equal(await waitUntil(program, "return window.__answer === arguments[0] && 'yes'", 42), "yes");
  }));

test("presses, typing, chords and drags arrive as real input", (t) =>
  withProgram(t, {}, async (program) => {
    await showWindow(program);
    await program.execute(PROBE);
    await press(program, await find(program, { role: "button", name: "Close dialog" }));
    const [x, y] = await centre(program, "close");
    const clicks = await waitFor(() => events(program, "click").then((e) => e.length > 0 && e), { what: "the click" });
    assert.deepEqual(
      clicks.map((e) => [e.target, e.trusted]),
      [["close", true]],
    );
    assert.ok(Math.abs(clicks[0].x - x) <= 1 && Math.abs(clicks[0].y - y) <= 1, JSON.stringify([clicks[0], x, y]));

    const user = await find(program, { role: "textbox", name: "User name" });
    await press(program, user);
    await type(program, "Hi there");
    await waitUntil(program, "return arguments[0].value === 'Hi there'", user);
    await keys(program, "Control+a");
    await type(program, "é!");
    await waitUntil(program, "return arguments[0].value === 'é!'", user);
    assert.ok((await events(program, "keydown")).some((e) => e.key === "a" && e.ctrl && e.trusted));
    await keys(program, "Backspace");
    await waitUntil(program, "return arguments[0].value === 'é'", user);

    await drag(program, await find(program, { selector: "#from" }), await find(program, { selector: "#to" }));
    const [from, to] = [await centre(program, "from"), await centre(program, "to")];
    const up = await waitFor(() => events(program, "pointerup").then((e) => e.find((u) => u.x === Math.round(to[0]))), {
      what: "the drop",
    });
    const down = (await events(program, "pointerdown")).at(-1);
    assert.deepEqual(
      [down.target, down.x, down.y, up.y],
      ["from", Math.round(from[0]), Math.round(from[1]), Math.round(to[1])],
    );
    assert.ok((await events(program, "pointermove")).filter((e) => e.buttons === 1).length >= 2);
  }));

test("a press at rest waits until the button has flown in, however long it first sits still", (t) =>
  withProgram(t, {}, async (program) => {
    await showWindow(program);
    await program.execute(PROBE);
    await program.execute(
      `document.getElementById("probe").insertAdjacentHTML("beforeend",
         "<style>@keyframes flyIn { from { transform: translateX(-240px) } }</style>" +
         "<button id='late' style='position:absolute;left:400px;top:200px;width:60px;height:60px;animation:flyIn 0.4s 3s both'>Late</button>");
       const late = document.getElementById("late");
       late.addEventListener("click", () =>
         (window.__landed = late.getAnimations().every((a) => a.playState === "finished") ? "at rest" : "moving"));`,
    );
    await pressAtRest(program, await find(program, { role: "button", name: "Late" }));
    assert.equal(await waitUntil(program, "return window.__landed"), "at rest");
  }));

test("the window's rectangle and a pixel of the screenshot", (t) =>
  withProgram(t, {}, async (program) => {
    await showWindow(program);
    await program.execute(PROBE);
    // Shown here before the page has switched to the login canvas, the window still has its first
    // size for a moment: the rectangle is read once the page sees the whole screen.
    const outer = await waitUntil(
      program,
      "return window.outerWidth === screen.width && window.outerHeight === screen.height && [window.outerWidth, window.outerHeight]",
      { wait: { what: "the login canvas to fill the screen" } },
    );
    const rect = await windowRect(program);
    assert.deepEqual([rect.width, rect.height], outer);
    await waitFor(async () => JSON.stringify(await pixel(program, 2, 2)) === "[200,40,90]", {
      what: "the probe's colour",
    }).catch(async () => assert.deepEqual(await pixel(program, 2, 2), [200, 40, 90]));
  }));

test("a failing test leaves its screenshot, console lines and driver log in the folder it names", async () => {
  const folder = mkdtempSync(join(tmpdir(), "voram-e2e-evidence-"));
  const saved = process.env.VORAM_E2E_FAILURES;
  process.env.VORAM_E2E_FAILURES = folder;
  try {
    const said = [];
    const probe = { name: "evidence probe", diagnostic: (line) => said.push(line) };
    await assert.rejects(
      withProgram(probe, {}, async (program) => {
        await showWindow(program);
        await program.execute("console.error('probe went wrong', 7)");
        await waitFor(() => program.consoleLines().some((line) => line.includes("probe went wrong 7")), {
          what: "the console line",
        });
        throw new Error("the probe fails");
      }),
      /the probe fails/,
    );
    const [kept] = readdirSync(folder);
    assert.deepEqual(said, [`failure evidence: ${join(folder, kept)}`]);
    assert.match(kept, /^evidence-probe-\d+$/);
    const png = readFileSync(join(folder, kept, "screenshot.png"));
    assert.equal(png.subarray(1, 4).toString(), "PNG");
    assert.match(readFileSync(join(folder, kept, "console.txt"), "utf8"), /^CONSOLE ERROR probe went wrong 7$/m);
    assert.ok(existsSync(join(folder, kept, "driver.txt")));
  } finally {
    if (saved === undefined) delete process.env.VORAM_E2E_FAILURES;
    else process.env.VORAM_E2E_FAILURES = saved;
    rmSync(folder, { recursive: true, force: true });
  }
});

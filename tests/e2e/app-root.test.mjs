// The app root in the real program under Xvfb (1920 x 1080): a new user's first show is the login
// canvas over the whole screen, a returning user's the decorated 1280 x 800 window in the middle
// with the dark background; the intro plays its sound and ends on a key press; sign-out returns
// to the canvas; a panel window mounts its shell only.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { startProgram, waitFor } from "./lib/driver.mjs";
import { pngContrast, pngPixel } from "./lib/png.mjs";
import { screenshot } from "./lib/ui.mjs";
import { dismissIntro, startFakeOnBuildPorts, startSignedIn, waitForPhase } from "./lib/session.mjs";

let fake;
before(async () => {
  fake = await startFakeOnBuildPorts();
});
after(() => fake?.close());

const SCREEN = { x: 0, y: 0, width: 1920, height: 1080 };
const DECORATED = { x: 320, y: 140, width: 1280, height: 800 };

async function geometry(program) {
  const position = (await program.invoke("plugin:window|outer_position", {})).ok;
  const size = (await program.invoke("plugin:window|inner_size", {})).ok;
  return { x: position.x, y: position.y, width: size.width, height: size.height };
}

/**
 * Watches the main window from the page's load: resolves the size at the first moment it is seen
 * visible, which must already be the one its first switch gives, and then the settled geometry
 * (the server may place the window a moment after it maps).
 */
async function firstShow(program, expected) {
  const first = await waitFor(
    async () => (await program.invoke("plugin:window|is_visible", {})).ok === true && geometry(program),
    {
      what: "the main window's first show",
      interval: 20,
    },
  );
  assert.deepEqual([first.width, first.height], [expected.width, expected.height]);
  return waitFor(
    async () => {
      const settled = await geometry(program);
      return JSON.stringify(settled) === JSON.stringify(expected) && settled;
    },
    { what: `the geometry ${JSON.stringify(expected)}` },
  ).catch(async () => geometry(program));
}

// The X window of the main window: its depth and its Motif decoration hint.
function xWindow(expected) {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  for (const [, id] of tree.matchAll(/^\s+(0x[0-9a-f]+) "Voram":/gm)) {
    const info = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
    const size = `Width: ${expected.width}\n`;
    if (!/Map State: IsViewable/.test(info) || !info.includes(size)) continue;
    const hints = execFileSync("xprop", ["-id", id, "_MOTIF_WM_HINTS"], { encoding: "utf8" });
    return { depth: Number(info.match(/Depth: (\d+)/)[1]), hints: hints.trim() };
  }
  return null;
}

const rootState = (program) =>
  program.execute(`return {
    canvas: document.documentElement.classList.contains("login-canvas"),
    background: getComputedStyle(document.documentElement).backgroundColor,
    intro: !!document.querySelector("[data-intro]"),
    sound: !!document.querySelector("[data-intro] audio"),
    // A declaration the engine cannot read is dropped whole, and the intro would end without its fade.
    fade: (({ animationName, animationDuration, animationDelay, animationFillMode }) => [animationName, animationDuration, animationDelay, animationFillMode].join(" "))(
      getComputedStyle(document.querySelector("[data-intro]") ?? document.body),
    ),
  }`);

describe("window modes and the intro", () => {
  it("shows a new user the login canvas over the whole screen, with the intro's sound until a key", async () => {
    const program = await startProgram();
    try {
      assert.deepEqual(await firstShow(program, SCREEN), SCREEN);
      // The intro runs 4.5 s from the page's start; a reload starts it again with the test watching.
      await program.session("POST", "/refresh", {});
      // The sound element joins the intro once its file has been read.
      const state = await waitFor(
        async () => {
          const seen = await rootState(program);
          return seen.sound && seen;
        },
        { what: "the intro's sound element" },
      ).catch(() => rootState(program));
      assert.equal(state.canvas, true);
      assert.equal(state.background, "rgba(0, 0, 0, 0)");
      assert.equal(state.sound, true, "a new user hears the intro");
      assert.equal(state.fade, "introOut 0.55s 4s both");
      const played = await waitFor(
        () =>
          program.execute(
            "const a = document.querySelector('[data-intro] audio'); return a && a.currentTime > 0 && [a.currentTime, a.volume]",
          ),
        { what: "the intro sound to play", timeout: 4000 },
      );
      assert.ok(Math.abs(played[1] - 0.55) < 1e-6, `volume ${played[1]}`);
      await dismissIntro(program);
      await waitForPhase(program, "signedOut");
      const x = xWindow(SCREEN);
      assert.equal(x.depth, 32, "a visual with alpha");
      assert.match(x.hints, /= 0x2, 0x\d+, 0x0\b/, "no decorations");
      assert.deepEqual(await geometry(program), SCREEN);
    } finally {
      await program.close();
    }
  });

  it("shows a returning user the decorated window at once, silent, and the canvas again after sign-out", async () => {
    const first = await startSignedIn({ fake });
    const home = first.program.home;
    // An orderly end, so that local storage (the returning flag) reaches the disk.
    await first.program.execute("setTimeout(() => window.__VORAM_IPC__.invoke('plugin:window|close', {}), 100)");
    await waitFor(() => !first.program.alive(), { what: "the program to end" });
    await first.program.close({ keepHome: true });
    const program = await startProgram({ home });
    try {
      assert.deepEqual(await firstShow(program, DECORATED), DECORATED);
      assert.equal((await rootState(program)).sound, false);
      await dismissIntro(program);
      await waitForPhase(program, "ready");
      assert.deepEqual(await geometry(program), DECORATED);
      assert.doesNotMatch(xWindow(DECORATED).hints, /= 0x2, 0x\d+, 0x0\b/);
      // What shows under a clear page is the window's own background.
      await program.execute(
        "for (const e of [document.documentElement, document.body, ...document.querySelectorAll('#root, #root > *')]) e.style.background = 'transparent'",
      );
      // The cleared page is painted a frame or more later.
      const cornerPixel = async () =>
        pngPixel(Buffer.from(await program.session("GET", "/screenshot"), "base64"), 2, 2);
      const pixel = await waitFor(
        async () => {
          const seen = await cornerPixel();
          return seen.join() === "16,16,20" && seen;
        },
        { what: "the window's own background" },
      ).catch(cornerPixel);
      assert.deepEqual(pixel, [16, 16, 20]);

      await program.executeAsync("__voramAuth.signOut().then(arguments[0])");
      await waitForPhase(program, "signedOut");
      await waitFor(async () => JSON.stringify(await geometry(program)) === JSON.stringify(SCREEN), {
        what: "the canvas again",
      });
      assert.equal((await rootState(program)).canvas, true);
      assert.equal(await program.execute("return localStorage.getItem('voram:returning')"), null);
    } finally {
      await program.close();
      rmSync(home.home, { recursive: true, force: true, maxRetries: 10 });
    }
  });

  it('keeps "Loading…" readable over the canvas while the start outlasts the intro', async () => {
    // The availability check is held unanswered: the start stays in "checking".
    const stalled = await fetch(`${fake.urls.rest}/__test/failures`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ service: "rest", method: "GET", path: "/v1/availability", stall: true }),
    });
    assert.ok(stalled.ok);
    const program = await startProgram();
    try {
      await waitForPhase(program, "checking");
      await dismissIntro(program);
      const text =
        await program.execute(`const p = [...document.querySelectorAll("main p")].find((e) => e.textContent === "Loading…");
        const r = p.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }`);
      assert.equal(await program.execute("return document.documentElement.dataset.phase"), "checking");
      assert.equal((await rootState(program)).canvas, true);
      const contrast = pngContrast(await screenshot(program), text);
      assert.ok(contrast >= 3, `contrast ${contrast.toFixed(2)}:1`);
    } finally {
      await program.close();
      await fetch(`${fake.urls.rest}/__test/reset`, { method: "POST" });
    }
  });

  it("mounts only the panel shell in a panel window", async () => {
    const { program } = await startSignedIn({ fake });
    try {
      const main = await program.windowHandle();
      assert.deepEqual(await program.invoke("open_panel_window", { instanceId: "p-1", section: "home" }), { ok: null });
      const panel = await waitFor(async () => (await program.windowHandles()).find((h) => h !== main), {
        what: "the panel window",
      });
      await program.switchTo(panel);
      await program.pageLoaded();
      await waitFor(() => program.execute("return __voramAuth.phase() === 'ready'"), { what: "the panel's token" });
      const state = await program.execute(`return {
        intro: !!document.querySelector("[data-intro]"),
        phase: document.documentElement.dataset.phase ?? null,
        canvas: document.documentElement.classList.contains("login-canvas"),
        // Besides the branded cursor, which every window has, the root holds the shell alone.
        shell: document.querySelectorAll("#root > :not([data-cursor-sprite])").length,
      }`);
      assert.deepEqual(state, { intro: false, phase: null, canvas: false, shell: 1 });
      // No browser context menu here either.
      assert.equal(
        await program.execute(
          "const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true }); return document.body.dispatchEvent(e)",
        ),
        false,
      );
    } finally {
      await program.close();
    }
  });
});

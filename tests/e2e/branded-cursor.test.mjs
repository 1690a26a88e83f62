// The branded cursor in the real program, signed in against tools/fake-service, with real pointer
// movement: the system cursor is hidden, the drawn sprite sits at the pointer less its hotspot and
// changes with what is under the pointer, the drag to dock shows "move", and a panel window follows
// a mode change made in the main window.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startProgram, waitFor } from "./lib/driver.mjs";
import { find, move, pixel, press, waitUntil } from "./lib/ui.mjs";
import { dismissIntro, fakeSession, startFakeOnBuildPorts, waitForPhase } from "./lib/session.mjs";

let fake;
before(async () => {
  fake = await startFakeOnBuildPorts();
});
after(() => fake?.close());

/** Signed in with the branded cursor chosen before the page loads. */
async function brandedProgram() {
  const program = await startProgram();
  try {
    await program.execute("localStorage.setItem('voram:desktop:cursor-mode', 'branded')");
    const session = await fakeSession(fake);
    const saved = await program.invoke("session_save", {
      refreshToken: session.refresh_token,
      deviceId: session.device_id,
    });
    if (saved.error) throw new Error(`session_save failed: ${saved.error}`);
    await program.session("POST", "/refresh", {});
    await program.pageLoaded();
    await waitForPhase(program, "ready");
    await dismissIntro(program);
    return program;
  } catch (error) {
    await program.close();
    throw error;
  }
}

const SPRITE = "[data-cursor-sprite]";
const spriteState = (program) =>
  program.execute(`const e = document.querySelector('${SPRITE}'); const r = e.getBoundingClientRect();
    return { sprite: e.dataset.cursorSprite, hidden: e.hidden, x: r.x, y: r.y, width: r.width };`);

/** Moves the real pointer to (x, y) and waits until the sprite shows `sprite`. */
async function pointAt(program, x, y, sprite) {
  await move(program, { x, y });
  return waitFor(
    async () => {
      const state = await spriteState(program);
      return !state.hidden && state.sprite === sprite && Math.abs(state.x - x) < 60 && state;
    },
    { what: `the sprite ${sprite} at (${x}, ${y})` },
  );
}

test("in branded mode the drawn cursor replaces the system cursor and follows what is under the pointer", async () => {
  const program = await brandedProgram();
  try {
    assert.equal(await program.execute("return document.documentElement.classList.contains('native-cursor')"), false);
    await program.execute(`document.body.insertAdjacentHTML('beforeend',
      '<div id="probe" style="position:fixed;left:300px;top:200px;z-index:9999;display:flex;gap:40px;background:#202020;padding:40px">' +
      '<button id="probe-button" style="width:120px;height:60px">Go</button>' +
      '<input id="probe-text" type="text" style="width:160px;height:40px">' +
      '<div id="probe-resize" data-cursor="ew-resize" style="width:100px;height:60px"></div>' +
      '<div id="probe-plain" style="width:100px;height:60px"></div></div>')`);
    const centre = (id) =>
      program.execute(
        `const r = document.getElementById('${id}').getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }`,
      );
    // The system cursor is asked to hide everywhere, controls included.
    assert.deepEqual(
      await program.execute(
        "return ['probe-button', 'probe-text'].map((id) => getComputedStyle(document.getElementById(id)).cursor)",
      ),
      ["none", "none"],
    );

    const cases = [
      ["probe-plain", "pointer", 1, 1, 1],
      ["probe-button", "link", 8, 1, 1],
      ["probe-text", "text", 7, 10, 1],
      ["probe-resize", "horz", 14, 14, 1.45],
    ];
    for (const [id, sprite, hx, hy, scale] of cases) {
      const at = await centre(id);
      const state = await pointAt(program, at.x, at.y, sprite);
      assert.ok(Math.abs(state.x - (at.x - hx * scale)) < 0.01, `${sprite}: left ${state.x} for pointer ${at.x}`);
      assert.ok(Math.abs(state.y - (at.y - hy * scale)) < 0.01, `${sprite}: top ${state.y} for pointer ${at.y}`);
      assert.ok(Math.abs(state.width - 32 * scale) < 0.01, `${sprite}: width ${state.width}`);
    }

    // The arrow is really drawn: light inside its body, just below and right of the tip.
    const plain = await centre("probe-plain");
    await pointAt(program, plain.x, plain.y, "pointer");
    await waitFor(
      async () => {
        const [r, g, b] = await pixel(program, plain.x + 3, plain.y + 12);
        return r > 180 && g > 180 && b > 180;
      },
      { what: "the light arrow on screen" },
    );

    // Near the window's edge the drawn cursor gives way.
    await move(program, { x: 5, y: 300 });
    await waitUntil(program, `return document.querySelector('${SPRITE}').hidden`);
  } finally {
    await program.close();
  }
});

test("dragging a rail icon shows the move sprite wherever the pointer is, and the hovered sprite after the drop", async () => {
  const program = await brandedProgram();
  try {
    const rail = await find(program, { role: "button", name: "Flare", selector: "aside button" });
    const from = await program.execute(
      "const r = arguments[0].getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }",
      rail,
    );
    await pointAt(program, from.x, from.y, "grabhand");
    const pointer = (steps) =>
      program.session("POST", "/actions", {
        actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: steps }],
      });
    try {
      await pointer([
        { type: "pointerMove", origin: "viewport", x: from.x, y: from.y },
        { type: "pointerDown", button: 0 },
        { type: "pointerMove", origin: "viewport", x: from.x + 200, y: from.y, duration: 50 },
        { type: "pointerMove", origin: "viewport", x: from.x + 400, y: from.y + 100, duration: 50 },
      ]);
      // The sprite turns to "move" as the drag starts, a frame or more before it reaches the last point.
      const during = await waitFor(
        async () => {
          const state = await spriteState(program);
          return state.sprite === "move" && Math.abs(state.x - (from.x + 400 - 14)) < 0.01 && state;
        },
        { what: "the move sprite at the pointer during the drag" },
      ).catch(() => spriteState(program));
      assert.equal(during.sprite, "move");
      assert.ok(Math.abs(during.x - (from.x + 400 - 14)) < 0.01, `sprite at ${during.x}`);
      // Escape the drop onto a panel: release over the rail, where nothing docks.
      await pointer([
        { type: "pointerMove", origin: "viewport", x: from.x, y: from.y + 2, duration: 50 },
        { type: "pointerUp", button: 0 },
      ]);
    } finally {
      await program.session("DELETE", "/actions").catch(() => {});
    }
    await move(program, { x: from.x, y: from.y + 1 });
    await waitUntil(program, `return document.querySelector('${SPRITE}').dataset.cursorSprite === 'grabhand'`);
  } finally {
    await program.close();
  }
});

test("a mode change in the main window reaches a panel window at once", async () => {
  const program = await brandedProgram();
  try {
    const main = await program.windowHandle();
    const leaf = await program.execute(
      "const r = document.querySelector('[data-leaf-id]').getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }",
    );
    await move(program, leaf);
    await press(
      program,
      await find(program, { role: "button", name: "Pop out to window", selector: "[data-leaf-id] button" }),
    );
    const panel = await waitFor(async () => (await program.windowHandles()).find((h) => h !== main), {
      what: "the panel window",
    });
    await program.switchTo(panel);
    await program.pageLoaded();
    const nativeRoot = "return document.documentElement.classList.contains('native-cursor')";
    assert.equal(await program.execute(nativeRoot), false);

    await program.switchTo(main);
    await program.execute("localStorage.setItem('voram:desktop:cursor-mode', 'native')");
    await program.switchTo(panel);
    await waitUntil(program, nativeRoot);
    assert.equal(await program.execute(`return document.querySelector('${SPRITE}').hidden`), true);
  } finally {
    await program.close();
  }
});

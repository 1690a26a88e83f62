// Panel windows and window opacity in the real program: the windows as the X server sees them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { startProgram, waitFor } from "./lib/driver.mjs";
import { pngPixel } from "./lib/png.mjs";

// The main window's X ids, left out of the panel windows below.
let mainWindowIds = new Set();

// The program's mapped top-level windows titled "Voram", each with its xwininfo text.
function mappedWindows() {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+) "Voram": \("voram" "Voram"\)/gm)].map((m) => m[1]);
  return ids
    .map((id) => ({ id, info: execFileSync("xwininfo", ["-id", id], { encoding: "utf8" }) }))
    .filter(({ id, info }) => !mainWindowIds.has(id) && /Map State: IsViewable/.test(info));
}

// "WxH+X+Y" of each mapped window, sorted.
function panelGeometries() {
  return mappedWindows()
    .map(({ info }) => {
      const [, x, y] = info.match(/Absolute upper-left X:\s+(-?\d+)[\s\S]*Absolute upper-left Y:\s+(-?\d+)/);
      const [, w, h] = info.match(/Width:\s+(\d+)[\s\S]*Height:\s+(\d+)/);
      return `${w}x${h}+${x}+${y}`;
    })
    .sort();
}

const settle = (expected) =>
  waitFor(() => JSON.stringify(panelGeometries()) === JSON.stringify(expected) && expected, {
    what: `the windows ${JSON.stringify(expected)} (have ${JSON.stringify(panelGeometries())})`,
  }).catch(() => assert.deepEqual(panelGeometries(), expected));

test("panel windows open once per label, close and focus by instance id", async () => {
  const program = await startProgram();
  try {
    // The web application shows the main window at its first mode switch.
    await waitFor(async () => (await program.invoke("plugin:window|is_visible", {})).ok === true, {
      what: "the main window's first show",
    });
    const main = await waitFor(() => mappedWindows().length === 1 && mappedWindows(), {
      what: "the main window mapped",
    });
    mainWindowIds = new Set(main.map(({ id }) => id));
    const open = (args) => program.invoke("open_panel_window", args);
    assert.deepEqual(await open({ instanceId: "a1", section: "home" }), { ok: null });
    await settle(["480x680+0+0"]);
    // A transparent window (a visual with alpha) that cannot be made smaller than 360 by 420.
    const [{ id, info }] = mappedWindows();
    assert.match(info, /^\s+Depth: 32$/m);
    assert.match(
      execFileSync("xprop", ["-id", id, "WM_NORMAL_HINTS"], { encoding: "utf8" }),
      /minimum size: 360 by 420$/m,
    );
    // Opening again focuses the window; another size or place is ignored.
    assert.deepEqual(await open({ instanceId: "a1", section: "home", width: 900, height: 900, x: 5, y: 5 }), {
      ok: null,
    });
    assert.deepEqual(await open({ instanceId: "a1", section: "messages", x: 30, y: 40, width: 500 }), { ok: null });
    assert.deepEqual(await open({ instanceId: "b2", section: "home", x: 300 }), { ok: null });
    await settle(["480x680+0+0", "480x680+0+0", "500x680+30+40"].sort());

    assert.deepEqual(await program.invoke("focus_panel_window", { instanceId: "a1" }), { ok: null });
    assert.deepEqual(await program.invoke("close_panel_window", { instanceId: "a1" }), { ok: null });
    await settle(["480x680+0+0"]);
    for (const command of ["close_panel_window", "focus_panel_window"]) {
      assert.deepEqual(await program.invoke(command, { instanceId: "none" }), { ok: null });
    }
    assert.deepEqual(await open({ instanceId: "bad id", section: "home" }), {
      error:
        "window label `panel-home__bad id` is invalid: only letters, digits and the characters - / : _ are allowed",
    });
    await settle(["480x680+0+0"]);
    assert.equal(program.alive(), true);
  } finally {
    await program.close();
  }
});

test("set_window_opaque paints the calling window and gives its transparency back", async () => {
  const program = await startProgram();
  try {
    // In a panel window, which the web application never switches between modes as it does the
    // main window. With the page's own background and content out of the way, what shows is the
    // web view's.
    const main = await program.windowHandle();
    assert.deepEqual(await program.invoke("open_panel_window", { instanceId: "o1", section: "home" }), { ok: null });
    await program.switchTo(
      await waitFor(async () => (await program.windowHandles()).find((h) => h !== main), { what: "the panel window" }),
    );
    await program.pageLoaded();
    await program.execute(
      "for (const e of [document.documentElement, document.body]) e.style.background = 'transparent'; document.getElementById('root').style.display = 'none'",
    );
    const corner = async () => pngPixel(Buffer.from(await program.session("GET", "/screenshot"), "base64"), 2, 2);
    // The screenshot has no alpha channel: a clear web view comes out black.
    for (const [opaque, expected] of [
      [true, [16, 16, 20]],
      [false, [0, 0, 0]],
      [true, [16, 16, 20]],
    ]) {
      assert.deepEqual(await program.invoke("set_window_opaque", { opaque }), { ok: null });
      await waitFor(async () => JSON.stringify(await corner()) === JSON.stringify(expected), {
        what: `the colour ${expected} with opaque ${opaque}`,
      }).catch(async () => assert.deepEqual(await corner(), expected));
    }
    const wrong = await program.invoke("set_window_opaque", { opaque: 1 });
    assert.match(wrong.error, /^invalid args `opaque` for command `set_window_opaque`: invalid type: /);
  } finally {
    await program.close();
  }
});

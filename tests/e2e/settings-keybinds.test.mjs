// The settings dialog, the command palette and the keybinds in the real program, signed in
// against tools/fake-service, with real key presses and pointer input: the palette opens with its
// keybind and jumps to a section found by its tagline; a keybind changed by capture works at once
// and after a restart; the language page switches to German; sign-out from the account page.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { expectAccessible } from "./lib/axe.mjs";
import { waitFor } from "./lib/driver.mjs";
import { find, keys, press, showWindow, type } from "./lib/ui.mjs";
import { dismissIntro, startFakeOnBuildPorts, startInWorkspace, VIEWER_ID, waitForPhase } from "./lib/session.mjs";

let fake;
before(async () => {
  fake = await startFakeOnBuildPorts();
});
after(() => fake?.close());

/** The program in the workspace, the intro gone, the window shown for input. */
function signedIn({ home } = {}) {
  return startInWorkspace({ fake, home, settle: inWorkspace });
}

async function inWorkspace(program) {
  await dismissIntro(program);
  await showWindow(program);
  await waitFor(() => program.execute("return !!document.querySelector('[data-leaf-id]')"), { what: "the workspace" });
}

const focusedSection = (program) =>
  program.execute(
    "return document.querySelector('aside button[data-cursor=grabhand][aria-current=page]')?.getAttribute('aria-label') ?? null",
  );
const waitForFocused = (program, label) =>
  waitFor(async () => (await focusedSection(program)) === label, { what: `the section ${label} in front` });
const isOpen = (program, selector) => program.execute("return !!document.querySelector(arguments[0])", selector);

/** Opens the settings from the user menu and shows the given page. */
async function settingsPage(program, page, entry = "Settings") {
  await press(program, await find(program, { selector: "button[aria-haspopup=menu]" }));
  const item = await find(program, { role: "menuitem", name: entry });
  // The menu opens with a view transition; the pointer reaches the entry once that has ended.
  await waitFor(
    () =>
      program.execute(
        "const r = arguments[0].getBoundingClientRect(); return arguments[0].contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)) && !document.getAnimations().some((a) => a.playState === 'running' && String(a.effect?.pseudoElement).startsWith('::view-transition'))",
        item,
      ),
    { what: "the menu's transition to end" },
  );
  await press(program, item);
  await find(program, { role: "dialog", name: "Settings" });
  await press(program, await find(program, { role: "button", name: page }));
  await find(program, { role: "heading", name: page });
  await expectAccessible(program, `the settings page ${page}`);
}

test("the palette opens with its keybind, finds a section by its tagline and opens it", async () => {
  const program = await signedIn();
  try {
    await keys(program, "Control+k");
    const field = await find(program, { role: "combobox" });
    assert.equal(await program.execute("return document.activeElement === arguments[0]", field), true);
    await type(program, "dms");
    await waitFor(
      () =>
        program.execute(
          "const f = document.querySelector('[role=combobox]'); const id = f.getAttribute('aria-activedescendant');" +
            "const row = id && document.getElementById(id); return !!row && row.getAttribute('aria-selected') === 'true' && row.textContent.startsWith('Messages');",
        ),
      { what: "Messages selected as the active descendant" },
    );
    await keys(program, "Enter");
    await waitFor(async () => !(await isOpen(program, "[role=combobox]")), { what: "the palette to close" });
    await waitForFocused(program, "Messages");

    // Reopened: the command just run heads the recent commands.
    await keys(program, "Control+k");
    await find(program, { role: "combobox" });
    const first = await program.execute("return document.querySelector('[role=option]').id");
    assert.equal(first, "cmd-go:messages");
    await keys(program, "Escape");
    await waitFor(async () => !(await isOpen(program, "[role=combobox]")), { what: "Escape to close the palette" });
  } finally {
    await program.close();
  }
});

test("a keybind changed by capture works at once and after a restart", async () => {
  let program = await signedIn();
  try {
    await settingsPage(program, "Keybinds");
    await press(program, await find(program, { selector: "[data-keybind='nav:flare']" }));
    await find(program, { text: "Press keys… · Esc cancels" });
    // Taken by another keybind: refused, still waiting.
    await keys(program, "Control+k");
    await find(program, { text: "In use by Command palette, try another" });
    await keys(program, "8");
    await find(program, { role: "button", name: "Reset" });
    assert.deepEqual(JSON.parse(await program.execute("return localStorage.getItem('voram:keybinds')")), {
      "nav:flare": "8",
    });
    await keys(program, "Escape");
    await waitFor(async () => !(await isOpen(program, "[role=dialog][aria-label=Settings]")), {
      what: "the settings to close",
    });

    await keys(program, "1");
    await waitForFocused(program, "Home");
    await keys(program, "8");
    await waitForFocused(program, "Flare");
    await keys(program, "1");
    await waitForFocused(program, "Home");
    await keys(program, "2");
    await keys(program, "Control+,");
    await find(program, { role: "dialog", name: "Settings" });
    assert.equal(await focusedSection(program), "Home", "the old digit no longer opens Flare");
    await keys(program, "Escape");

    const home = program.home;
    await program.close({ keepHome: true });
    program = await signedIn({ home });
    await keys(program, "1");
    await waitForFocused(program, "Home");
    await keys(program, "8");
    await waitForFocused(program, "Flare");
  } finally {
    await program.close();
  }
});

test("the language page switches to German and back, the page reloading in each and its language following", async () => {
  const program = await signedIn();
  try {
    assert.equal(await program.execute("return document.documentElement.lang"), "en");
    /** Presses the language's button and resolves once the page has come back from the reload. */
    const switchTo = async (language) => {
      await program.execute("window.__beforeReload = true");
      await press(program, await find(program, { role: "button", name: language }));
      await waitFor(() => program.execute("return window.__beforeReload === undefined"), {
        what: "the page to reload",
      });
      await program.pageLoaded();
      await waitForPhase(program, "ready");
      await inWorkspace(program);
    };
    await settingsPage(program, "Language");
    await switchTo("Deutsch");
    assert.equal(await program.execute("return localStorage.getItem('voram:locale')"), "de");
    assert.equal(await program.execute("return document.documentElement.lang"), "de");
    await settingsPage(program, "Language", "Einstellungen");
    const pressed = await find(program, { role: "button", name: "Deutsch" });
    assert.equal(await program.execute("return arguments[0].getAttribute('aria-pressed')", pressed), "true");
    // The chrome stays English in German, and says so to a screen reader; each language's own name
    // is spoken in that language.
    const languages = await program.execute(`
      const of = (selector) => document.querySelector(selector)?.closest("[lang]")?.lang;
      return [of("header h1"), of("aside[aria-label=Sections] button"), of("[role=dialog][aria-label=Settings] h1"),
        of("[data-panel-controls] button"), of("[role=dialog] button[lang=de]")];`);
    assert.deepEqual(languages, ["en", "en", "en", "en", "de"]);
    await switchTo("English");
    assert.equal(await program.execute("return document.documentElement.lang"), "en");
    await settingsPage(program, "Language");
  } finally {
    await program.close();
  }
});

test("sign-out from the account page reaches the sign-in screen", async () => {
  const program = await signedIn();
  try {
    await settingsPage(program, "Account");
    await find(program, { text: VIEWER_ID });
    await press(program, await find(program, { role: "button", name: "Sign out", selector: "section button" }));
    await waitForPhase(program, "signedOut");
    assert.equal(await isOpen(program, "[role=dialog][aria-label=Settings]"), false);
  } finally {
    await program.close();
  }
});

// The messages and circles sections in a panel window of its default size (480 by 680): the list
// and the open conversation or circle show one at a time, reached and left with the keyboard,
// and nothing in them scrolls sideways.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { expectAccessible } from "./lib/axe.mjs";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startSignedIn } from "./lib/session.mjs";
import { keys, openPanelWindow } from "./lib/ui.mjs";

let fake;
let program;
let main;

before(async () => {
  ({ program, fake } = await startSignedIn());
  await dismissIntro(program);
  main = await program.windowHandle();
});

after(async () => {
  await program?.close();
  await fake?.close();
});

const exists = (selector) => program.execute("return !!document.querySelector(arguments[0])", selector);
/** Whether the element is drawn (not inside anything hidden) and how wide it is. */
const box = (selector) =>
  program.execute(
    "const el = document.querySelector(arguments[0]); if (!el) return null; const r = el.getBoundingClientRect(); return { shown: el.getClientRects().length > 0, width: Math.round(r.width) }",
    selector,
  );
/** Elements of the section that scroll sideways (wider content than their own box). */
const sideways = () =>
  program.execute(
    "return [...document.querySelectorAll('#root *')].filter((el) => { const s = getComputedStyle(el); return (s.overflowX === 'auto' || s.overflowX === 'scroll') && el.scrollWidth > el.clientWidth + 1; }).length",
  );
const focused = () =>
  program.execute("const el = document.activeElement; return el ? el.outerHTML.slice(0, 80) : null");

async function openSection(section, row) {
  await program.switchTo(main);
  await openPanelWindow(program, `narrow-${section}`, section);
  await waitFor(() => exists(row), { what: `the ${section} list`, timeout: 20000 });
}

/** Tabs forward until the element matching the selector has the focus. */
async function tabTo(selector) {
  await waitFor(
    async () => {
      if (await program.execute("return !!document.activeElement?.matches(arguments[0])", selector)) return true;
      await keys(program, "Tab");
      return false;
    },
    { what: `the focus on ${selector}`, timeout: 20000 },
  );
}

describe("narrow panels", () => {
  for (const [section, row, pane] of [
    ["messages", "[data-conversation-id]", "[data-testid=chat-messages]"],
    ["circles", "[data-circle-id]", "[role=tablist]"],
  ]) {
    it(`${section}: the list, then the opened item alone with a way back, by keyboard`, async () => {
      await openSection(section, row);
      await waitFor(async () => (await box(row))?.shown, { what: "the list drawn" });
      assert.equal(await exists("[data-list-back]"), false);
      assert.equal(await sideways(), 0, "nothing scrolls sideways");
      await expectAccessible(program, `the ${section} list in a narrow panel`);

      await tabTo(row);
      const opener = await focused();
      await keys(program, "Enter");
      await waitFor(async () => (await box(pane))?.shown, { what: "the opened item" });
      assert.equal((await box(row)).shown, false, "the list makes way");
      // The whole panel's width, not what a 340 px list column would leave.
      assert.ok((await box(pane)).width > 400, `the opened item is ${(await box(pane)).width} px wide`);
      assert.match(await focused(), /data-list-back/);
      assert.equal(await sideways(), 0, "nothing scrolls sideways");
      await expectAccessible(program, `an opened ${section} item in a narrow panel`);

      await keys(program, "Enter");
      await waitFor(async () => (await box(row))?.shown, { what: "the list again" });
      assert.equal(await focused(), opener, "the focus is back on the row it left");
      await program.switchTo(main);
      await program.invoke("close_panel_window", { instanceId: `narrow-${section}` });
      await waitFor(async () => (await program.windowHandles()).length === 1, { what: "the panel window to close" });
    });
  }
});

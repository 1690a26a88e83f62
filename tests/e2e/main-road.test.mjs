// The main road in the real program against tools/fake-service, as one user lives it: a newcomer
// signs in through the browser (the desktop and the stand-in browser the run command sets up: the
// fake's consent page sends the browser back to the program through a second launch), walks the
// onboarding, reaches the workspace, opens every section of the rail, answers a scripted user's
// message request and writes to them, tears a panel off and quits. The next start is a returning
// user's: the decorated window, the session restored with a rotated refresh token in the keyring,
// the layout and the floating panel back; signing out from the user menu closes the panel window
// and removes the keyring entry. Every step a user would take is real pointer and keyboard input.
// VORAM_E2E_SCREENSHOTS=<folder> keeps the workspace's and the returning user's screenshots.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { chatPeer } from "./lib/chatPeer.mjs";
import { startProgram, waitFor } from "./lib/driver.mjs";
import { dismissIntro, startFakeOnBuildPorts, waitForPhase } from "./lib/session.mjs";
import { find, keys, press, pressAtRest, saveFailure, screenshot, type, waitForText, waitUntil } from "./lib/ui.mjs";

const NYX = "aaaaaaaa-0000-4000-8000-000000000002";
const EMAIL = "wren.road@example.test";

let fake;
let program;
let home;
let nyx;
// What the first run leaves for the returning user's checks.
const first = {};

before(async () => {
  fake = await startFakeOnBuildPorts();
});

after(async () => {
  nyx?.close();
  await program?.close({ keepHome: true });
  await fake?.close();
  if (home) rmSync(home.home, { recursive: true, force: true, maxRetries: 10 });
});

/** Runs a step; a failure leaves the window's evidence behind. */
async function step(t, body) {
  try {
    await body();
  } catch (error) {
    if (program?.alive()) t.diagnostic(`failure evidence: ${await saveFailure(program, t.name)}`);
    throw error;
  }
}

async function keepScreenshot(name) {
  const folder = process.env.VORAM_E2E_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, name), await screenshot(program));
}

const pressButton = async (name, selector) =>
  press(program, await find(program, { role: "button", name, selector }, { timeout: 15000 }));
const showsStep = (title) => find(program, { role: "heading", name: title }, { timeout: 15000 });

/** Clicks the field, selects what it holds and types over it. */
async function fill(name, text) {
  await press(program, await find(program, { role: "textbox", name }));
  await keys(program, "Control+a");
  await keys(program, "Backspace");
  await type(program, text);
}

const identity = () => program.execute("return __voramAuth.identityId()");
const stored = async () => (await program.invoke("session_load", {})).ok;
const storedTree = async () => (await program.invoke("layout_get", { identity: await identity() })).ok.tree;
const refreshes = () => fake.world.control.requests().filter((r) => r.path === "/v1/token/refresh").length;
const railSelector = "aside button[aria-label][data-cursor=grabhand]";

describe("the main road", () => {
  it("takes a newcomer from the browser sign-in through onboarding into the workspace", (t) =>
    step(t, async () => {
      program = await startProgram({ desktop: "run" });
      home = program.home;
      await waitForPhase(program, "signedOut");
      await find(program, { selector: "[data-testid=provider-wheel]" }, { timeout: 15000 });
      await keys(program, "Escape");
      await waitUntil(program, "return !document.querySelector('[data-intro]')", {
        wait: { what: "the intro to end" },
      });

      // Steam shares no e-mail: the program asks for one, which makes this a new account.
      // The ring's buttons fly out from its centre: each is pressed once it has come to rest.
      for (const name of ["Social", "Continue with Steam"])
        await pressAtRest(program, await find(program, { role: "button", name }));
      await waitForText(program, "Steam doesn't share an email");
      await press(program, await find(program, { selector: "[data-testid=sign-in-status] input" }));
      await type(program, EMAIL);
      await keys(program, "Enter");

      await waitForPhase(program, "onboarding");
      assert.ok(
        program
          .driverLog()
          .includes(`stand-in browser: ${fake.urls.rest}/oauth/authorize sent the browser to voram://oauth/callback`),
      );
      const account = fake.world.store.users.find((u) => u.email === EMAIL);
      assert.ok(account, "the fake made the new account");
      assert.equal(await identity(), account.id);
      assert.equal(typeof (await stored())?.refresh_token, "string", "the session is in the keyring");

      await showsStep("Lock in your username");
      await fill("your_tag", "wren_road");
      await pressButton(/^lock in$/i);
      await showsStep("Show them who you are");
      await fill("Display name", "Wren");
      await pressButton(/^next$/i);
      await showsStep("When did you spawn?");
      // The focus moves from day to month to year by itself as each field fills.
      await press(program, await find(program, { role: "textbox", name: "Day" }));
      await type(program, `1503${new Date().getFullYear() - 25}`);
      await waitUntil(
        program,
        "return document.querySelector('[role=status]')?.textContent === 'Age 25 · cleared to drop'",
        {
          wait: { what: "the age line" },
        },
      );
      await pressButton(/^next$/i);
      await showsStep("Got a waitlist code?");
      await fill("Code", "voram-beta-0001");
      await pressButton(/^drop in$/i);

      await waitForPhase(program, "ready");
      assert.equal(account.onboardingCompleted, true);
      assert.equal(account.username, "wren_road");
      first.identity = account.id;
    }));

  it("opens every section of the rail and writes to a scripted user who asked to talk", (t) =>
    step(t, async () => {
      await find(program, { selector: railSelector }, { timeout: 15000 });
      const sections = await program.execute(
        `return [...document.querySelectorAll("${railSelector}")].map((b) => b.getAttribute("aria-label"))`,
      );
      assert.ok(sections.includes("Messages"), `the rail: ${sections}`);
      for (const label of sections) {
        await pressButton(label, `${railSelector}[aria-label="${label}"]`);
        // The rail marks the focused panel's section, and the title bar names it.
        await waitUntil(
          program,
          "return document.querySelector(arguments[0])?.getAttribute('aria-current') === 'page'" +
            " && document.querySelector('header')?.innerText.trim().split('\\n')[0] === arguments[1]",
          `${railSelector}[aria-label="${label}"]`,
          label,
          { wait: { what: `the ${label} section to open` } },
        );
      }
      await keepScreenshot("workspace.png");

      // Nyx asks to talk; the newcomer accepts in Messages and answers.
      nyx = await chatPeer(fake.urls, NYX);
      await pressButton("Messages", `${railSelector}[aria-label="Messages"]`);
      const response = await fetch(`${fake.urls.rest}/__test/gateway`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({
          action: "dm-request",
          requesterId: NYX,
          recipientId: first.identity,
          content: "gg, duo later?",
        }),
      });
      assert.ok(response.ok, `the message request: ${response.status}`);
      const { request_id: requestId } = await response.json();
      await find(
        program,
        { selector: `[data-request-id="${requestId}"]`, text: /gg, duo later\?/ },
        { timeout: 15000 },
      );
      await press(program, await find(program, { selector: `[data-request-id="${requestId}"] button:first-of-type` }));
      await nyx.event("DM_APPROVED", (d) => d.request_id === requestId);
      await press(program, await find(program, { selector: "[data-conversation-id]" }, { timeout: 15000 }));
      await press(program, await find(program, { selector: "section[aria-label] form textarea" }));
      await type(program, "on my way");
      await keys(program, "Enter");
      const heard = await nyx.event("MESSAGE_CREATE", (d) => d.message.content === "on my way");
      assert.equal(heard.message.sender_id, first.identity);
      await waitFor(
        () =>
          program.execute(
            "return [...document.querySelectorAll('[data-message-id]')].some((m) => m.textContent === 'on my way')",
          ),
        {
          what: "the own message in the thread",
        },
      );
    }));

  it("tears the messages panel off into its own window and quits", (t) =>
    step(t, async () => {
      const main = await program.windowHandle();
      await pressButton("Pop out to window", "[data-leaf-id] button");
      const torn = await waitFor(
        async () => {
          const tree = await storedTree();
          return tree.value?.floating?.length === 1 && tree;
        },
        { what: "the floating panel" },
      );
      assert.equal(torn.value.floating[0].section, "messages");
      const panel = await waitFor(async () => (await program.windowHandles()).find((h) => h !== main), {
        what: "the panel window",
      });
      await program.switchTo(panel);
      await program.pageLoaded();
      assert.equal(
        await program.execute("return window.__VORAM_WINDOW__.label"),
        `panel-messages__${torn.value.floating[0].id}`,
      );
      await program.switchTo(main);
      first.tree = torn;
      first.session = await stored();
      first.refreshes = refreshes();

      // An orderly end, as closing the window gives: the program writes its state on the way out.
      await program.execute("setTimeout(() => window.__VORAM_IPC__.invoke('plugin:window|close', {}), 100)");
      await waitFor(() => !program.alive(), { what: "the program to end", timeout: 20000 });
      await program.close({ keepHome: true });
      program = undefined;
    }));

  it("brings the returning user back: decorated window, rotated session, layout and floating panel; sign-out ends it", (t) =>
    step(t, async () => {
      assert.ok(first.tree, "the first run reached its end");
      program = await startProgram({ home });
      await waitForPhase(program, "ready");
      const main = await program.windowHandle();
      const size = (await program.invoke("plugin:window|inner_size", {})).ok;
      assert.deepEqual(
        { width: size.width, height: size.height },
        { width: 1280, height: 800 },
        "the decorated window",
      );
      assert.equal(await program.execute("return document.documentElement.classList.contains('login-canvas')"), false);

      assert.equal(refreshes(), first.refreshes + 1, "one refresh at start");
      assert.equal(await identity(), first.identity);
      const held = await program.execute("return __voramAuth.sdk.getRefreshToken()");
      assert.notEqual(held, first.session.refresh_token);
      await waitFor(async () => (await stored())?.refresh_token === held, { what: "the rotated token in the keyring" });
      assert.equal((await stored()).device_id, first.session.device_id);

      assert.deepEqual((await storedTree()).value, first.tree.value, "the layout as it was left");
      // Messages was the one docked panel: the emptied main window shows home beside it.
      assert.equal(first.tree.value.root, null);
      await waitUntil(
        program,
        "return document.querySelectorAll('[data-leaf-id]').length === 1" +
          " && document.querySelector('header')?.innerText.trim().split('\\n')[0] === 'Home'",
        { wait: { what: "home in the main window" } },
      );
      const panel = await waitFor(async () => (await program.windowHandles()).find((h) => h !== main), {
        what: "the panel window again",
      });
      await program.switchTo(panel);
      await program.pageLoaded();
      assert.equal(
        await program.execute("return window.__VORAM_WINDOW__.label"),
        `panel-messages__${first.tree.value.floating[0].id}`,
      );
      await program.switchTo(main);
      await dismissIntro(program);
      await keepScreenshot("returning.png");

      await press(program, await find(program, { selector: "button[aria-haspopup=menu]" }));
      const signOut = await find(program, { role: "menuitem", name: "Sign out" });
      // The menu opens with a view transition; the item takes the pointer once it has ended.
      await waitUntil(
        program,
        "const r = arguments[0].getBoundingClientRect();" +
          " return arguments[0].contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2))",
        signOut,
        { wait: { what: "the sign-out item to take the pointer" } },
      );
      await press(program, signOut);
      await waitForPhase(program, "signedOut");
      await waitFor(async () => (await program.windowHandles()).length === 1, { what: "the panel window to close" });
      assert.equal(await stored(), null, "the keyring entry is gone");
    }));
});

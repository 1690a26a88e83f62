// The provider buttons as the run command sets them up: the program's addresses go to the desktop,
// which hands web addresses to the stand-in browser (tools/stand-in-browser) and voram:// links
// back to the program through a second launch. Nothing in the test plays the browser: it presses
// the buttons and types, and the program, the desktop and the fake's consent page do the rest.
import { after, afterEach, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startProgram, waitFor } from "./lib/driver.mjs";
import { dismissIntro, startFakeOnBuildPorts, waitForPhase } from "./lib/session.mjs";
import { find, keys, press, saveFailure, type, waitUntil } from "./lib/ui.mjs";

let fake;
let program;

before(async () => {
  fake = await startFakeOnBuildPorts();
});
after(() => fake?.close());
afterEach(async () => {
  fake.world.resetWorld();
  // The keyring outlives the program: the next test starts signed out.
  await program?.invoke("session_clear", {});
  await program?.close();
  program = undefined;
});

/** Runs the test on a program with the run command's desktop, on the sign-in screen's social ring. */
async function onSocialRing(t, body) {
  program = await startProgram({ desktop: "run" });
  try {
    await waitForPhase(program, "signedOut");
    await dismissIntro(program);
    await pressButton("Social");
    await body();
  } catch (error) {
    await saveFailure(program, t.name);
    throw error;
  }
}

// The ring's buttons fly out from its centre: a press waits until the button is at rest where the
// pointer meets it.
const AT_REST = `const b = arguments[0], r = b.getBoundingClientRect(), at = [r.x, r.y, r.width, r.height].join();
  const seen = (window.__lastRects ??= new WeakMap()), resting = seen.get(b) === at; seen.set(b, at);
  return resting && b.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2));`;

async function pressButton(name) {
  const button = await find(program, { role: "button", name });
  await waitUntil(program, AT_REST, button, { wait: { what: `the button ${name} to come to rest` } });
  await press(program, button);
}

/** Clicks the field and types over what it holds. */
async function fill(name, text) {
  await press(program, await find(program, { role: "textbox", name }));
  await keys(program, "Control+a");
  await type(program, text);
}

const heading = (title) => find(program, { role: "heading", name: title }, { timeout: 30000 });
const workspace = () =>
  waitFor(() => program.execute("return !!document.querySelector('[data-leaf-id] [data-panel-controls]')"), { what: "the workspace", timeout: 60000 });
const browserSaid = (line) => waitFor(() => program.driverLog().includes(`stand-in browser: ${line}`), { what: `the stand-in browser to say ${line}` });

describe("the run command's sign-in through a provider", () => {
  it("takes a new Steam account through the consent page, the wizard and into the workspace", (t) =>
    onSocialRing(t, async () => {
      await pressButton("Continue with Steam");
      await press(program, await find(program, { selector: "[data-testid=sign-in-status] input" }));
      await type(program, "newcomer.run@example.test");
      await keys(program, "Enter");

      await waitForPhase(program, "onboarding");
      await browserSaid(`${fake.urls.rest}/oauth/authorize sent the browser to voram://oauth/callback`);
      await heading("Lock in your username");
      await fill("your_tag", "run_road");
      await pressButton(/^Lock in$/i);
      await heading("Show them who you are");
      await fill("Display name", "Run Road");
      await pressButton(/^Next$/i);
      await heading("When did you spawn?");
      await press(program, await find(program, { role: "textbox", name: "Day" }));
      await type(program, `0102${new Date().getFullYear() - 30}`);
      await pressButton(/^Next$/i);
      await heading("Got a waitlist code?");
      await pressButton(/^Drop in$/i);

      await waitForPhase(program, "ready");
      await workspace();
      const account = fake.world.store.users.find((u) => u.email === "newcomer.run@example.test");
      assert.equal(account?.onboardingCompleted, true);
      assert.deepEqual((await program.invoke("session_load", {})).ok?.device_id, fake.world.store.devices.at(-1).id);
    }));

  it("signs Google in as the seeded user, and only prints the other addresses the program opens", (t) =>
    onSocialRing(t, async () => {
      await pressButton("Continue with Google");
      await waitForPhase(program, "ready");
      await workspace();
      assert.equal(await program.execute("return document.documentElement.dataset.phase"), "ready");
      const [device] = fake.world.store.devices.slice(-1);
      assert.equal(device.user_id, "aaaaaaaa-0000-4000-8000-000000000001");

      for (const address of ["https://voram.test/premium", "mailto:ada@example.test"]) {
        assert.deepEqual(await program.invoke("plugin:opener|open_url", { url: address }), { ok: null });
        await browserSaid(`would open ${address}`);
      }
    }));
});

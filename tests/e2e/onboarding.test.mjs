// The onboarding wizard in the real program against tools/fake-service: the fake's newcomer signs
// in from a stored session, walks the four steps with real keyboard and pointer input, and lands
// in the workspace phase; refusals show their lines; the charge ring starts on WebGL, gives way to
// the SVG ring where it draws too slowly (software rendering, as under Xvfb) or without WebGL, and
// its WebGL context is freed either way.
import { after, afterEach, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { dismissIntro, NEWCOMER_ID, startFakeOnBuildPorts, startSignedIn, waitForPhase } from "./lib/session.mjs";
import { expectAccessible } from "./lib/axe.mjs";
import { find, keys, press, saveFailure, type, waitForText, waitUntil } from "./lib/ui.mjs";

let fake;
let program;

before(async () => {
  fake = await startFakeOnBuildPorts();
});
after(() => fake?.close());
afterEach(async () => {
  fake.world.resetWorld();
  // The keyring outlives the program: a session left there would be restored, and refused, by the
  // next test's first page load while that test stores its own.
  await program?.invoke("session_clear", {});
  await program?.close();
  program = undefined;
});

/** Runs the test on the program signed in as the fake's newcomer, on the wizard's first step. */
async function asNewcomer(t, env, body) {
  ({ program } = await startSignedIn({ userId: NEWCOMER_ID, fake, env }));
  try {
    await dismissIntro(program);
    await showsStep("Lock in your username");
    await body();
  } catch (error) {
    await saveFailure(program, t.name);
    throw error;
  }
}

const showsStep = (title) => find(program, { role: "heading", name: title }, { timeout: 15000 });

/** Clicks the field, selects what it holds and types over it. */
async function fill(name, text) {
  await press(program, await find(program, { role: "textbox", name }));
  await keys(program, "Control+a");
  await keys(program, "Backspace");
  await type(program, text);
}

async function pressButton(label) {
  await press(program, await find(program, { role: "button", name: new RegExp(`^${label}$`, "i") }));
}

const ageLine = (line) =>
  waitUntil(program, "return document.querySelector('[role=status]')?.textContent === arguments[0]", line);
const ring = () => program.execute("return document.querySelector('[data-ring]')?.dataset.ring ?? null");
const saves = () => fake.world.control.requests().filter((r) => r.operationName === "CompleteOnboarding");

describe("onboarding wizard", () => {
  it("takes the newcomer through the four steps into the workspace phase, freeing the 3D ring", (t) =>
    asNewcomer(t, {}, async () => {
      // The scene's canvas is watched from the moment it is there: on a slow renderer it is gone
      // again about a second later.
      await waitUntil(
        program,
        `const canvases = document.querySelectorAll('[data-ring] canvas');
        if (document.querySelector('[data-ring]')?.dataset.ring !== '3d' || canvases.length !== 1) return false;
        canvases[0].addEventListener('webglcontextlost', () => (window.__ringContextLost = true));
        return true;`,
      );

      await expectAccessible(program, "the wizard's username step");
      await fill("your_tag", "  nova_e2e  ");
      await pressButton("Lock in");
      await showsStep("Show them who you are");
      await expectAccessible(program, "the wizard's profile step");
      await fill("Display name", " Nova ");
      await fill("One-liner about you", "Support main.");
      await pressButton("Next");
      await showsStep("When did you spawn?");
      // The focus moves from day to month to year by itself as each field fills.
      const year = new Date().getFullYear() - 30;
      await press(program, await find(program, { role: "textbox", name: "Day" }));
      await type(program, `0102${year}`);
      await ageLine("Age 30 · cleared to drop");
      // The wheels above the fields are their picture: hidden from assistive technology, answering
      // no input, their faded neighbours no choice to read.
      await expectAccessible(program, "the wizard's birth-date step", { decorative: ["[data-birth-wheels]"] });
      await pressButton("Next");
      await showsStep("Got a waitlist code?");
      await expectAccessible(program, "the wizard's code step");
      await fill("Code", "voram-beta-0001");
      await pressButton("Drop in");

      await waitForPhase(program, "ready");
      await waitUntil(program, "return window.__ringContextLost === true", {
        wait: { what: "the ring's WebGL context to be freed" },
      });
      assert.equal(await program.execute("return document.querySelector('[data-ring]')"), null);

      assert.equal(saves().length, 1);
      assert.deepEqual(saves()[0].body.variables, {
        userId: NEWCOMER_ID,
        input: { username: "nova_e2e", birthDate: `${year}-02-01`, displayName: "Nova", bio: "Support main." },
      });
      assert.equal(fake.world.store.users.find((u) => u.id === NEWCOMER_ID).onboardingCompleted, true);
      assert.equal(fake.world.store.claimCodes.get("VORAM-BETA-0001").redeemedBy, NEWCOMER_ID);
    }));

  it("refuses a taken name and an under-age birth date with their lines", (t) =>
    asNewcomer(t, {}, async () => {
      await fill("your_tag", "ada");
      await pressButton("Lock in");
      await waitForText(program, "Taken. Try another one.");
      await showsStep("Lock in your username");

      await fill("your_tag", "nova_e2e");
      await pressButton("Lock in");
      await showsStep("Show them who you are");
      await pressButton("Next");
      await showsStep("When did you spawn?");
      const tenYearsAgo = new Date();
      tenYearsAgo.setFullYear(tenYearsAgo.getFullYear() - 10);
      const two = (n) => String(n).padStart(2, "0");
      await press(program, await find(program, { role: "textbox", name: "Day" }));
      await type(program, two(tenYearsAgo.getDate()) + two(tenYearsAgo.getMonth() + 1) + tenYearsAgo.getFullYear());
      await ageLine("Age 10 · too young for Voram");
      await pressButton("Next");
      await waitUntil(
        program,
        "return document.querySelector('main [role=alert]')?.textContent === 'Age 10 · too young for Voram'",
      );
      await showsStep("When did you spawn?");
      assert.equal(saves().length, 0);
    }));

  it("draws the SVG ring where WebGL is unavailable", (t) =>
    asNewcomer(t, { VORAM_TEST_DISABLE_WEBGL: "1" }, async () => {
      await waitUntil(program, "return document.querySelector('[data-ring]')?.dataset.ring === 'svg'");
      assert.equal(await program.execute("return document.querySelectorAll('[data-ring] path[data-state]').length"), 4);
      assert.equal(await program.execute("return document.querySelectorAll('canvas').length"), 0);
      await fill("your_tag", "nova_e2e");
      await pressButton("Lock in");
      await showsStep("Show them who you are");
      const states = await program.execute(
        "return [...document.querySelectorAll('[data-ring] path[data-state]')].map((p) => p.dataset.state)",
      );
      assert.deepEqual(states, ["done", "armed", "pending", "pending"]);
      assert.equal(await ring(), "svg");
    }));
});

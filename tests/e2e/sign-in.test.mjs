// The sign-in and region screens in the real program against tools/fake-service: a browser
// sign-in (the browser's part played by the test: the link the program hands to the desktop is
// fetched from the fake, whose consent page answers with the callback link, and a second launch
// hands that back), a passkey sign-in with the e-mail code step, the invite gate filled from a
// voram://invite/ link, the service's refusals, the region screen's interest form and German.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { expectAccessible } from "./lib/axe.mjs";
import { secondLaunch, startProgram, waitFor } from "./lib/driver.mjs";
import { find, findAll, keys, press, pressAtRest, type, waitForText, waitUntil } from "./lib/ui.mjs";
import { startFakeService } from "../../tools/fake-service/main.mjs";

let fake;
before(async () => {
  fake = await startFakeService();
});
after(() => fake?.close());
beforeEach(() => fake.world.resetWorld());

const wheelOrGate = "return !!document.querySelector('[data-testid=provider-wheel], [data-testid=invite-gate]')";

/** Ends the intro over the first screen with a key, as a user would. */
async function endIntro(program) {
  await keys(program, "Escape");
  await waitUntil(program, "return !document.querySelector('[data-intro]')", { wait: { what: "the intro to end" } });
}

async function waitForSignInScreen(program) {
  await waitUntil(program, wheelOrGate, { wait: { what: "the sign-in screen" } });
  await endIntro(program);
}

/** Presses the button of that accessible name once it is at rest; resolves whether it was enabled. */
async function pressButton(program, name) {
  const button = await find(program, { role: "button", name });
  const enabled = await program.execute("return !arguments[0].disabled", button);
  await pressAtRest(program, button);
  return enabled;
}

/** Types into a field and sends its form with Enter. */
async function fillIn(program, selector, text) {
  await press(program, await find(program, { selector }));
  await type(program, text);
  await keys(program, "Enter");
}

/** The browser's part of a sign-in: follows the link the program opened to the callback link. */
async function playBrowser(program, openedBefore) {
  const opened = await waitFor(() => program.openedUrls().length > openedBefore && program.openedUrls().at(-1), {
    what: "the program to open the authorisation page",
  });
  const consent = await fetch(opened, { redirect: "manual" });
  const callback = consent.headers.get("location");
  assert.match(callback, /^voram:\/\/oauth\/callback\?/);
  assert.equal((await secondLaunch(program, [callback])).code, 0);
}

async function signInWith(program, provider) {
  const openedBefore = program.openedUrls().length;
  assert.equal(await pressButton(program, `Continue with ${provider}`), true);
  await playBrowser(program, openedBefore);
}

/** Signed in: the sign-in screen is gone and the session is in the keyring. */
async function assertSignedIn(program) {
  await waitUntil(program, `return !(() => { ${wheelOrGate} })()`, {
    wait: { what: "the sign-in screen to give way to the next phase" },
  });
  const stored = await program.invoke("session_load", {});
  assert.equal(typeof stored.ok?.refresh_token, "string");
}

const requestsTo = (path) => fake.world.control.requests().filter((r) => r.path === path);

describe("sign-in screen", () => {
  it("signs in through a provider's browser page", async () => {
    const program = await startProgram();
    try {
      await waitForSignInScreen(program);
      assert.equal(await pressButton(program, "Social"), true);
      await signInWith(program, "Discord");
      await assertSignedIn(program);
      const [start] = requestsTo("/v1/oauth/discord/start");
      assert.deepEqual(Object.keys(start.body), ["client_redirect", "handoff_challenge"]);
    } finally {
      await program.close();
    }
  });

  it("signs in with a passkey after the e-mail code step", async () => {
    const program = await startProgram({ env: { VORAM_TEST_PASSKEY_CONSENT: "approve" } });
    try {
      await waitForSignInScreen(program);
      await pressButton(program, "Continue with Passkey");
      await fillIn(program, "[data-testid=passkey-form] input", "ada@example.test");
      await waitForText(program, "Check your inbox — enter the code to prove it's you.");
      const code = fake.world.store.recoveryCodes.get("ada@example.test");
      await fillIn(program, "input[autocomplete=one-time-code]", code);
      await assertSignedIn(program);
      assert.equal(requestsTo("/v1/passkeys/finish").length, 1);
    } finally {
      await program.close();
    }
  });

  it("fills the invite gate from a voram://invite/ link and signs up with that code on a returning device", async () => {
    fake.world.store.availability.registration_mode = "invite_only";
    // A device that has been here before: an earlier run left its fingerprint in the keyring.
    const fingerprint = createHash("sha256").update("an earlier run").digest("hex");
    const planted = spawnSync(
      "secret-tool",
      [
        "store",
        "--label=fingerprint",
        "xdg:schema",
        "com.voram.desktop.Credential",
        "service",
        "com.voram.desktop",
        "user",
        "device-fingerprint",
      ],
      {
        input: fingerprint,
        encoding: "utf8",
      },
    );
    assert.equal(planted.status, 0, planted.stderr);
    const program = await startProgram();
    try {
      await waitForSignInScreen(program);
      await waitForText(program, "Closed Beta. Lock in your code to enter.");
      assert.equal((await secondLaunch(program, ["voram://invite/voram-beta-0001?ref=mail"])).code, 0);
      await waitUntil(program, "return document.querySelector('[name=invite-code]').value === 'VORAM-BETA-0001'", {
        wait: { what: "the invite code to arrive" },
      });
      await pressButton(program, /^lock it in$/i);
      await find(program, { selector: "[data-testid=provider-wheel]" });

      await pressButton(program, "Social");
      await pressButton(program, "Continue with Steam");
      await waitForText(program, "Steam doesn't share an email");
      const openedBefore = program.openedUrls().length;
      await fillIn(program, "[data-testid=sign-in-status] input", "newcomer.two@example.test");
      await playBrowser(program, openedBefore);
      await assertSignedIn(program);

      const [start] = requestsTo("/v1/oauth/steam/start");
      assert.equal(start.body.claim_code, "VORAM-BETA-0001");
      assert.equal(start.body.email, "newcomer.two@example.test");
      const newcomer = fake.world.store.users.find((u) => u.email === "newcomer.two@example.test");
      assert.equal(fake.world.store.claimCodes.get("VORAM-BETA-0001").redeemedBy, newcomer.id);
      // The new account's session is on the same device the service knew before.
      assert.equal(fake.world.store.devices.find((d) => d.user_id === newcomer.id).fingerprint, fingerprint);
    } finally {
      await program.close();
    }
  });

  it("sends a passkey sign-up refused for want of a code again once the code is locked in", async () => {
    fake.world.store.availability.registration_mode = "invite_only";
    const program = await startProgram({ env: { VORAM_TEST_PASSKEY_CONSENT: "approve" } });
    try {
      await waitForSignInScreen(program);
      await pressButton(program, "Already in? Sign in");
      await pressButton(program, "Continue with Passkey");
      await fillIn(program, "[data-testid=passkey-form] input", "newcomer.three@example.test");
      await waitForText(program, "Closed Beta. Got a code? Lock it in.");
      await fillIn(program, "[data-testid=sign-in-status] input", "voram-beta-0002");
      await assertSignedIn(program);
      const newcomer = fake.world.store.users.find((u) => u.email === "newcomer.three@example.test");
      assert.equal(fake.world.store.claimCodes.get("VORAM-BETA-0002").redeemedBy, newcomer.id);
    } finally {
      await program.close();
    }
  });

  it("shows the waitlist and the closed region when the service refuses", async () => {
    const program = await startProgram();
    try {
      await waitForSignInScreen(program);
      await pressButton(program, "Social");
      for (const [code, shown] of [
        ["signup_waitlisted", "You're on the list. We'll ping you when a spot opens."],
        ["country_unavailable", "Voram isn't live in your region yet."],
      ]) {
        fake.world.control.addFailure({
          service: "rest",
          method: "POST",
          path: "/v1/oauth/handoff",
          status: 403,
          body: { error: { code, message: "refused" } },
        });
        await signInWith(program, "Google");
        await waitForText(program, shown);
      }
      assert.deepEqual(await program.invoke("session_load", {}), { ok: null });
    } finally {
      await program.close();
    }
  });

  it("speaks German when the locale is de", async () => {
    const program = await startProgram();
    try {
      await waitForSignInScreen(program);
      await program.execute("localStorage.setItem('voram:locale', 'de'); location.reload()");
      await program.pageLoaded();
      await waitForSignInScreen(program);
      await waitUntil(program, "return document.querySelector('h1')?.textContent === 'Willkommen bei Voram'", {
        wait: { what: "the German heading" },
      });
      assert.equal(await program.execute("return document.documentElement.lang"), "de");
      assert.equal(await pressButton(program, "Weiter mit Passkey"), true);
      await waitForText(program, "Neu hier oder zurück? Gleiche Tür — dein Passkey erledigt den Rest.");
      await find(program, { role: "button", name: "Weiter" });
    } finally {
      await program.close();
    }
  });
});

describe("region screen", () => {
  it("notes an e-mail for a region the service does not serve yet", async () => {
    fake.world.store.availability = { status: "waitlist", country: "BR", registration_mode: "open" };
    const program = await startProgram();
    try {
      await waitForText(program, "Not in your region yet");
      await endIntro(program);
      assert.deepEqual(await findAll(program, { selector: "[data-testid=provider-wheel]" }), []);
      await expectAccessible(program, "the region screen");
      await fillIn(program, "main input[type=email]", "ada@example.test");
      await waitForText(program, "You're on the list. We'll ping you at launch.");
      await expectAccessible(program, "the region screen, noted");
      assert.deepEqual(fake.world.store.interest, [{ country: "BR", email: "ada@example.test" }]);
      assert.deepEqual(await findAll(program, { selector: "main input" }), []);
    } finally {
      await program.close();
    }
  });
});

// The sign-in and region screens in the real program against tools/fake-service: a browser
// sign-in (the browser's part played by the test: the link the program hands to the desktop is
// fetched from the fake, whose consent page answers with the callback link, and a second launch
// hands that back), a passkey sign-in with the e-mail code step, the invite gate filled from a
// voram://invite/ link, the service's refusals, the region screen's interest form and German.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { secondLaunch, startProgram, waitFor } from "./lib/driver.mjs";
import { startFakeService } from "../../tools/fake-service/main.mjs";

let fake;
before(async () => {
  fake = await startFakeService();
});
after(() => fake?.close());
beforeEach(() => fake.world.resetWorld());

// Page-side helpers: find by test id, accessible name or text; press; type as the user does.
const PAGE = `
  window.__t = {
    el(selector) { return document.querySelector(selector); },
    named(name) { return [...document.querySelectorAll("button, input")].find((e) => e.getAttribute("aria-label") === name || e.textContent.trim() === name); },
    type(selector, text) {
      const input = document.querySelector(selector);
      input.focus();
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
      input.dispatchEvent(new InputEvent("input", { bubbles: true }));
      input.form.requestSubmit();
    },
    text() { return document.querySelector("main")?.innerText ?? ""; },
  };`;

async function page(program, body, ...args) {
  await program.execute(PAGE);
  return program.execute(body, ...args);
}

const press = (program, name) => page(program, "const b = __t.named(arguments[0]); const enabled = !b.disabled; b.click(); return enabled;", name);
const typeInto = (program, selector, text) => page(program, "__t.type(arguments[0], arguments[1])", selector, text);
const screenText = (program) => page(program, "return __t.text()");
const waitForText = (program, text) =>
  waitFor(async () => (await screenText(program)).includes(text), { what: `the screen to show "${text}"` });
const waitForSignInScreen = (program) =>
  waitFor(() => page(program, "return !!__t.el('[data-testid=provider-wheel], [data-testid=invite-gate]')"), {
    what: "the sign-in screen",
  });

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
  assert.equal(await press(program, `Continue with ${provider}`), true);
  await playBrowser(program, openedBefore);
}

/** Signed in: the sign-in screen is gone and the session is in the keyring. */
async function assertSignedIn(program) {
  await waitFor(() => page(program, "return !__t.el('[data-testid=provider-wheel], [data-testid=invite-gate]')"), {
    what: "the sign-in screen to give way to the next phase",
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
      assert.equal(await press(program, "Social"), true);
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
      await press(program, "Continue with Passkey");
      await typeInto(program, "[data-testid=passkey-form] input", "ada@example.test");
      await waitForText(program, "Check your inbox — enter the code to prove it's you.");
      const code = fake.world.store.recoveryCodes.get("ada@example.test");
      await typeInto(program, "input[autocomplete=one-time-code]", code);
      await assertSignedIn(program);
      assert.equal(requestsTo("/v1/passkeys/finish").length, 1);
    } finally {
      await program.close();
    }
  });

  it("fills the invite gate from a voram://invite/ link and signs up with that code", async () => {
    fake.world.store.availability.registration_mode = "invite_only";
    const program = await startProgram();
    try {
      await waitForSignInScreen(program);
      await waitForText(program, "Closed Beta. Lock in your code to enter.");
      assert.equal((await secondLaunch(program, ["voram://invite/voram-beta-0001?ref=mail"])).code, 0);
      await waitFor(() => page(program, "return __t.el('[name=invite-code]').value === 'VORAM-BETA-0001'"), {
        what: "the invite code to arrive",
      });
      await page(program, "__t.el('[name=invite-code]').form.requestSubmit()");
      await waitFor(() => page(program, "return !!__t.el('[data-testid=provider-wheel]')"), { what: "the wheel" });

      await press(program, "Social");
      await press(program, "Continue with Steam");
      await waitForText(program, "Steam doesn't share an email");
      const openedBefore = program.openedUrls().length;
      await typeInto(program, "[data-testid=sign-in-status] input", "newcomer.two@example.test");
      await playBrowser(program, openedBefore);
      await assertSignedIn(program);

      const [start] = requestsTo("/v1/oauth/steam/start");
      assert.equal(start.body.claim_code, "VORAM-BETA-0001");
      assert.equal(start.body.email, "newcomer.two@example.test");
      const newcomer = fake.world.store.users.find((u) => u.email === "newcomer.two@example.test");
      assert.equal(fake.world.store.claimCodes.get("VORAM-BETA-0001").redeemedBy, newcomer.id);
    } finally {
      await program.close();
    }
  });

  it("shows the waitlist and the closed region when the service refuses", async () => {
    const program = await startProgram();
    try {
      await waitForSignInScreen(program);
      await press(program, "Social");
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
      await waitFor(async () => (await page(program, "return document.querySelector('h1')?.textContent")) === "Willkommen bei Voram", {
        what: "the German heading",
      });
      assert.equal(await press(program, "Weiter mit Passkey"), true);
      await waitForText(program, "Neu hier oder zurück? Gleiche Tür — dein Passkey erledigt den Rest.");
      assert.equal(await page(program, "return !!__t.named('Weiter')"), true);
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
      assert.equal(await page(program, "return !!__t.el('[data-testid=provider-wheel]')"), false);
      await typeInto(program, "main input[type=email]", "  ada@example.test ");
      await waitForText(program, "You're on the list. We'll ping you at launch.");
      assert.deepEqual(fake.world.store.interest, [{ country: "BR", email: "ada@example.test" }]);
      assert.equal(await page(program, "return !!__t.el('main input')"), false);
    } finally {
      await program.close();
    }
  });
});

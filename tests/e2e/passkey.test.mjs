// The passkey commands through the real program: the page runs the ceremonies with the options of
// tools/fake-service, which verifies the records with @simplewebauthn/server; the consent dialog is
// the real one, answered by the test builds' scripted consent; credentials live in the real
// Secret Service. While a dialog is open, another window's command waits and is answered after it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startProgram } from "./lib/driver.mjs";
import { startFakeService } from "../../tools/fake-service/main.mjs";

let fake;
let program;
before(async () => {
  fake = await startFakeService({ ephemeral: true });
});
after(async () => {
  await program?.close();
  await fake?.close();
});

const post = async (path, body) => {
  const response = await fetch(fake.urls.rest + path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
};

/** The service's options, passed to the command the way the web app does. */
function commandFor(start) {
  const { publicKey } = start.options;
  return start.action === "register"
    ? ["passkey_register", { challenge: start.options, origin: `https://${publicKey.rp.id}` }]
    : ["passkey_authenticate", { challenge: start.options, origin: `https://${publicKey.rpId}` }];
}

describe("passkey commands in the real program", () => {
  it("registers and signs in against the service, each record verified there", async () => {
    program = await startProgram({ env: { VORAM_TEST_PASSKEY_CONSENT: "approve" } });
    const email = "e2e.player@example.test";
    for (const expected of ["register", "authenticate", "authenticate"]) {
      const start = (await post("/v1/passkeys/start", { email })).body;
      assert.equal(start.action, expected);
      const answer = await program.invoke(...commandFor(start));
      assert.equal(answer.error, undefined);
      assert.doesNotMatch(JSON.stringify(answer.ok), /=/);
      const finish = await post("/v1/passkeys/finish", {
        session_id: start.session_id,
        email,
        ...answer.ok,
        device_type: "desktop",
      });
      assert.equal(finish.status, 200, JSON.stringify(finish.body));
      assert.ok(finish.body.access_token);
    }

    const start = (await post("/v1/passkeys/start", { email })).body;
    const [command, args] = commandFor(start);
    assert.deepEqual(await program.invoke(command, { ...args, origin: "https://elsewhere.test" }), {
      error: "invalid RP origin: host elsewhere.test is not the RP id localhost or a subdomain of it",
    });
    await program.close();
    program = null;
  });

  it("a cancelled dialog rejects with the exact text", async () => {
    program = await startProgram({ env: { VORAM_TEST_PASSKEY_CONSENT: "cancel" } });
    const start = (await post("/v1/passkeys/start", { email: "e2e.player@example.test" })).body;
    assert.deepEqual(await program.invoke(...commandFor(start)), { error: "passkey auth failed: Internal" });
    await program.close();
    program = null;
  });

  it("another window's command waits for the open dialog and is answered after the ceremony", async () => {
    program = await startProgram({ env: { VORAM_TEST_PASSKEY_CONSENT: "approve:1500" } });
    const main = await program.windowHandle();
    const panel = await program.newWindow();
    await program.switchTo(panel);
    await program.pageLoaded();

    await program.switchTo(main);
    const start = (await post("/v1/passkeys/start", { email: "e2e.player@example.test" })).body;
    const [command, args] = commandFor(start);
    // Started, not awaited: the dialog stays open for 1.5 s.
    await program.execute(
      `window.__ceremonyStarted = Date.now();
       window.__ceremony = window.__VORAM_IPC__.invoke(arguments[0], arguments[1])
         .then((value) => ({ ok: !!value, started: window.__ceremonyStarted }), (error) => ({ error }));`,
      command,
      args,
    );

    await program.switchTo(panel);
    const waited = await program.executeAsync(`
      const done = arguments[arguments.length - 1];
      const sent = Date.now();
      window.__VORAM_IPC__.invoke("set_branded_cursor", { enabled: true })
        .then((value) => done({ value, sent, at: Date.now() }), (error) => done({ error }));`);
    assert.equal(waited.value, null);

    await program.switchTo(main);
    const ceremony = await program.executeAsync(
      "const done = arguments[arguments.length - 1]; window.__ceremony.then(done);",
    );
    assert.equal(ceremony.ok, true, JSON.stringify(ceremony));
    // The two windows receive their replies independently, so which page sees its reply first says
    // nothing; what matters is that the panel's call was not answered before the user did.
    const consented = ceremony.started + 1500;
    assert.ok(
      waited.at >= consented,
      `the panel's call was answered at ${waited.at}, before the consent at ${consented}`,
    );
    assert.ok(waited.at - waited.sent >= 500, "the panel's call waited for the dialog");
  });
});

// Passkey sign-in end to end against tools/fake-service, which verifies with @simplewebauthn/server:
// the service's options go to the passkey commands in program runs of their own (passkey_probe,
// with the real consent dialog answered by the test builds' scripted consent and the real Secret
// Service), and the records go back to the finish call as the web app sends them. Runs inside
// scripts/test-env.sh; the probe comes from the test build (VORAM_BUILD_DIR, default build-test).
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { startFakeService } from "../../tools/fake-service/main.mjs";

const repo = fileURLToPath(new URL("../..", import.meta.url));
const probe = join(repo, process.env.VORAM_BUILD_DIR ?? "build-test", "tests/unit/passkey/passkey_probe");
const run = promisify(execFile);

let fake;
before(async () => {
  assert.ok(existsSync(probe), `the test build's passkey_probe is missing at ${probe}`);
  fake = await startFakeService({ ephemeral: true });
});
after(() => fake?.close());

const post = async (path, body) => {
  const response = await fetch(fake.urls.rest + path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  return { status: response.status, body: response.status === 204 ? null : await response.json() };
};

/** What the web app does with the service's options: the command for the action, origin "https://" + RP id. */
async function ceremony(action, options, consent = "approve") {
  const rpId = action === "register" ? options.publicKey.rp.id : options.publicKey.rpId;
  const command = action === "register" ? "register" : "authenticate";
  const { stdout } = await run(probe, [command, `https://${rpId}`, JSON.stringify(options)], {
    env: { ...process.env, VORAM_TEST_PASSKEY_CONSENT: consent },
  });
  return JSON.parse(stdout);
}

async function signIn(email, { code, expect } = {}) {
  const start = await post("/v1/passkeys/start", code ? { email, code } : { email });
  assert.equal(start.status, 200);
  if (expect) assert.equal(start.body.action, expect);
  const answer = await ceremony(start.body.action, start.body.options);
  assert.equal(answer.error, undefined);
  const finish = await post("/v1/passkeys/finish", {
    session_id: start.body.session_id,
    email,
    ...answer.value,
    device_type: "desktop",
  });
  return { start: start.body, record: answer.value, finish };
}

const credentialsOf = (email) => {
  const user = fake.world.store.users.find((u) => u.email === email);
  return fake.world.store.passkeyCredentials.get(user.id);
};

describe("passkey sign-in through the fake service", () => {
  it("registers a new account, then signs in with a counter that rises each time", async () => {
    const email = "new.player@example.test";
    const registration = await signIn(email, { expect: "register" });
    assert.equal(registration.finish.status, 200, JSON.stringify(registration.finish.body));
    assert.ok(registration.finish.body.access_token);
    assert.deepEqual(Object.keys(registration.record), ["id", "rawId", "response", "type", "extensions"]);

    for (const expected of [1, 2]) {
      const assertion = await signIn(email, { expect: "authenticate" });
      assert.equal(assertion.finish.status, 200, JSON.stringify(assertion.finish.body));
      assert.deepEqual(Object.keys(assertion.record), ["id", "rawId", "response", "extensions", "type"]);
      assert.equal(assertion.record.id, registration.record.id);
      assert.equal(credentialsOf(email)[0].counter, expected);
    }
  });

  it("an existing account proves its e-mail before it registers a passkey", async () => {
    const email = "ada@example.test";
    const start = await post("/v1/passkeys/start", { email });
    assert.equal(start.body.action, "code_required");
    await post("/v1/recovery/email-code/request", { email });
    const code = fake.world.store.recoveryCodes.get(email);
    const registration = await signIn(email, { code, expect: "register" });
    assert.equal(registration.finish.status, 200, JSON.stringify(registration.finish.body));
    assert.equal(credentialsOf(email).length, 1);
  });

  it("the service refuses a record made for another challenge", async () => {
    const email = "new.player@example.test";
    const first = await post("/v1/passkeys/start", { email });
    const second = await post("/v1/passkeys/start", { email });
    const answer = await ceremony(first.body.action, first.body.options);
    const finish = await post("/v1/passkeys/finish", { session_id: second.body.session_id, email, ...answer.value });
    assert.equal(finish.status, 400);
    assert.equal(finish.body.error.code, "passkey_verification_failed");
  });

  it("a cancelled dialog answers the exact rejection", async () => {
    const start = await post("/v1/passkeys/start", { email: "new.player@example.test" });
    const answer = await ceremony(start.body.action, start.body.options, "cancel");
    assert.equal(answer.error, "passkey auth failed: Internal");
  });
});

// The session and the device fingerprint through the real program: the page saves the session
// in the real Secret Service, the program restarts, and the next launch reads it back.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { startProgram, waitFor } from "./lib/driver.mjs";

let program;
let home;

// The page restores whatever session the keyring holds when it starts (an earlier test may have
// left one). With no service to reach it ends signed out, or, holding a session, keeps it and says
// that it keeps trying. Only then are the commands the page's own.
async function start(options) {
  const started = await startProgram(options);
  await waitFor(
    () =>
      started.execute(
        "const phase = document.documentElement.dataset.phase;" +
          "return phase === 'signedOut' || (phase === 'checking' && document.body.textContent.includes(\"Can't reach Voram\"))",
      ),
    { what: "the page's restore to settle", timeout: 60000 },
  );
  return started;
}

async function restart() {
  await program.close({ keepHome: true });
  program = await start({ home });
}

after(async () => {
  await program?.close({ keepHome: true });
  if (home) rmSync(home.home, { recursive: true, force: true });
});

describe("session store and device fingerprint", () => {
  it("keeps the session and the fingerprint across restarts", async () => {
    program = await start();
    home = program.home;

    assert.deepEqual(await program.invoke("session_clear", {}), { ok: null });
    assert.deepEqual(await program.invoke("session_load", {}), { ok: null });
    assert.deepEqual(await program.invoke("session_save", { refreshToken: "refresh-1", deviceId: null }), { ok: null });
    const fingerprint = await program.invoke("get_device_fingerprint", {});
    assert.match(fingerprint.ok, /^[0-9a-f]{64}$/);

    await restart();
    const loaded = await program.invoke("session_load", {});
    assert.deepEqual(loaded, { ok: { refresh_token: "refresh-1", device_id: null } });
    assert.deepEqual(Object.keys(loaded.ok), ["refresh_token", "device_id"]);
    assert.deepEqual(await program.invoke("get_device_fingerprint", {}), fingerprint);

    assert.deepEqual(await program.invoke("session_save", { refreshToken: "refresh-2", deviceId: "device-2" }), {
      ok: null,
    });
    await restart();
    assert.deepEqual(await program.invoke("session_load", {}), {
      ok: { refresh_token: "refresh-2", device_id: "device-2" },
    });
    assert.deepEqual(await program.invoke("session_clear", {}), { ok: null });
    assert.deepEqual(await program.invoke("session_clear", {}), { ok: null });
    assert.deepEqual(await program.invoke("session_load", {}), { ok: null });
  });

  it("rejects a device id of the wrong type before the store is touched", async () => {
    program ??= await start();
    home ??= program.home;
    const rejected = await program.invoke("session_save", { refreshToken: "r", deviceId: 7 });
    assert.match(rejected.error, /^invalid args `deviceId` for command `session_save`: invalid type: /);
    assert.deepEqual(await program.invoke("session_load", {}), { ok: null });
  });
});

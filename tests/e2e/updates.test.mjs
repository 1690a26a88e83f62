// Self-update through the real program: an installed copy on a temporary install root, a local
// HTTPS feed signed with a key made for this run and served with a test CA's certificate. The page
// changes the channel, the program finds, downloads and announces the release with
// "update://ready", and once the program has ended its updater installs the release.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readlinkSync } from "node:fs";
import { join } from "node:path";
import { startProgram, waitFor } from "./lib/driver.mjs";
import { installWithFeed } from "./lib/updateFeed.mjs";

let install, root;

before(async () => {
  install = await installWithFeed();
  root = install.root;
});

after(() => install?.stop());

describe("self-update", () => {
  it("refuses a release whose manifest signature or package hash is wrong, and stages nothing", async () => {
    const program = await startProgram({ binary: install.program });
    try {
      assert.equal(await program.listen("update://ready"), true);
      for (const [channel, cause] of [
        ["tampered", "update check failed: the update manifest's signature is not valid"],
        ["damaged", "-linux-x64.tar.gz does not match its SHA-256"],
      ]) {
        assert.deepEqual(await program.invoke("set_update_channel", { channel }), { ok: null });
        await waitFor(() => program.driverLog().includes(cause), { what: `the ${channel} release to be refused` });
      }
      assert.deepEqual(await program.received("update://ready"), []);
    } finally {
      await program.close({ letFinish: 5000 });
    }
    assert.equal(existsSync(join(root, "packages/0.1.0-beta.9/voram-0.1.0-beta.9-linux-x64.tar.gz")), false);
    assert.equal(readlinkSync(join(root, "current")), "versions/0.1.0-beta.7");
  });

  it("announces a release found on a new channel to the page, and installs it once the program ends", async () => {
    const program = await startProgram({ binary: install.program });
    try {
      assert.equal(await program.listen("update://ready"), true);
      assert.deepEqual(await program.invoke("set_update_channel", { channel: "beta" }), { ok: null });
      const announced = await program.waitForReceived("update://ready", { what: "update://ready in the page" });
      assert.deepEqual(announced, ["0.1.0-beta.8"]);
      assert.match(program.driverLog(), /^update 0\.1\.0-beta\.8 found, downloading$/m);
    } finally {
      await program.close({ letFinish: 30000 });
    }
    // The check handed the release to a silent updater that waited for the program to end.
    await waitFor(() => readlinkSync(join(root, "current")) === "versions/0.1.0-beta.8", {
      what: "the updater to switch to 0.1.0-beta.8",
    });
    await waitFor(() => !existsSync(join(root, "packages/0.1.0-beta.8")), { what: "the download to be cleared" });
    const calls = readFileSync(join(root, "program-calls.log"), "utf8").split("\n").filter(Boolean);
    assert.deepEqual(calls, ["0.1.0-beta.8 --voram-updated 0.1.0-beta.8"]);
  });
});

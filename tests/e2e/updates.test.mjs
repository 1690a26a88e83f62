// Self-update through the real program: an installed copy on a temporary install root, a local
// HTTPS feed signed with a key made for this run and served with a test CA's certificate. The page
// changes the channel, the program finds, downloads and announces the release with
// "update://ready", and once the program has ended its updater installs the release.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createHash, generateKeyPairSync, sign } from "node:crypto";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readlinkSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { startProgram, waitFor } from "./lib/driver.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const build = join(repo, "build-test");
const fixtures = join(repo, "tests/fixtures");

let scratch, root, feedServer;

function writeExecutable(path, text) {
  writeFileSync(path, text, { mode: 0o755 });
}

// Publishes a signed release in the feed folder `folder` of `served`. `damage` "signature" flips a
// bit of the manifest's signature; "package" flips a bit of the package after its hash was signed.
function publish(served, folder, key, { version, channel, damage }) {
  const content = join(scratch, `package-${version}`);
  mkdirSync(content, { recursive: true });
  // The release's program only records how it was started.
  writeExecutable(join(content, "voram"), `#!/bin/sh\necho "${version} $*" >> "${join(root, "program-calls.log")}"\n`);
  copyFileSync(join(build, "src/updates/voram-updater"), join(content, "voram-updater"));
  const packageName = `voram-${version}-linux-x64.tar.gz`;
  mkdirSync(join(served, folder), { recursive: true });
  execFileSync("tar", ["-czf", join(served, folder, packageName), "-C", content, "voram", "voram-updater"]);
  const bytes = readFileSync(join(served, folder, packageName));
  const manifest = Buffer.from(JSON.stringify({
    version, channel, platform: "linux-x64", package: packageName, size: bytes.length,
    sha256: createHash("sha256").update(bytes).digest("hex"),
  }));
  writeFileSync(join(served, folder, "manifest.json"), manifest);
  const signature = sign(null, manifest, key);
  if (damage === "signature") signature[signature.length >> 1] ^= 1;
  writeFileSync(join(served, folder, "manifest.sig"), signature);
  if (damage === "package") {
    bytes[bytes.length >> 1] ^= 1;
    writeFileSync(join(served, folder, packageName), bytes);
  }
}

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), "voram-e2e-updates-"));
  execFileSync("bash", [join(fixtures, "make-test-ca.sh"), scratch, "feed"]);
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");

  // An installed 0.1.0-beta.7 that trusts this run's CA and key (test builds only).
  root = join(scratch, "root");
  const version = join(root, "versions/0.1.0-beta.7");
  mkdirSync(version, { recursive: true });
  mkdirSync(join(root, "packages"));
  copyFileSync(join(build, "src/voram"), join(version, "voram"));
  copyFileSync(join(build, "src/updates/voram-updater"), join(version, "voram-updater"));
  writeFileSync(join(root, ".installed"), "com.voram.desktop\n");
  symlinkSync("versions/0.1.0-beta.7", join(root, "current"));

  const served = join(scratch, "served");
  publish(served, "beta-linux-x64", privateKey, { version: "0.1.0-beta.8", channel: "beta" });
  publish(served, "tampered-linux-x64", privateKey, { version: "0.1.0-beta.9", channel: "tampered", damage: "signature" });
  publish(served, "damaged-linux-x64", privateKey, { version: "0.1.0-beta.9", channel: "damaged", damage: "package" });
  const cert = join(scratch, "feed.pem"), certKey = join(scratch, "feed-key.pem");
  feedServer = spawn("node", [join(fixtures, "update-feed-server.mjs"), served, cert, certKey, cert, certKey], {
    // The server ends when its standard input closes: with this process, however it ends.
    stdio: ["pipe", "pipe", "inherit"],
  });
  const ports = JSON.parse(await new Promise((r) => createInterface({ input: feedServer.stdout }).once("line", r)));

  mkdirSync(join(root, "test-trust"));
  copyFileSync(join(scratch, "feed-ca.pem"), join(root, "test-trust/ca.pem"));
  writeFileSync(join(root, "test-trust/update-key.hex"),
    publicKey.export({ type: "spki", format: "der" }).subarray(-32).toString("hex"));
  writeFileSync(join(root, "test-trust/update-base-url"), `https://localhost:${ports.https}/`);
});

after(() => {
  feedServer?.kill();
  if (scratch) rmSync(scratch, { recursive: true, force: true, maxRetries: 10 });
});

describe("self-update", () => {
  it("refuses a release whose manifest signature or package hash is wrong, and stages nothing", async () => {
    const program = await startProgram({ binary: join(root, "current/voram") });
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
    const program = await startProgram({ binary: join(root, "current/voram") });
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
    await waitFor(() => readlinkSync(join(root, "current")) === "versions/0.1.0-beta.8",
      { what: "the updater to switch to 0.1.0-beta.8" });
    await waitFor(() => !existsSync(join(root, "packages/0.1.0-beta.8")), { what: "the download to be cleared" });
    const calls = readFileSync(join(root, "program-calls.log"), "utf8").split("\n").filter(Boolean);
    assert.deepEqual(calls, ["0.1.0-beta.8 --voram-updated 0.1.0-beta.8"]);
  });
});

// End-to-end helper: an installed 0.1.0-beta.7 on a temporary install root that trusts a local
// HTTPS update feed made for this run (a test CA, a signing key, the release 0.1.0-beta.8 on the
// channel "beta"; 0.1.0-beta.9 with a bad signature on "tampered" and a damaged package on
// "damaged"). Test builds read the feed's CA, key and address from the root's test-trust/.
//
//   import { installWithFeed } from "./lib/updateFeed.mjs";
//   const install = await installWithFeed();
//   const program = await startProgram({ binary: install.program });
//   ... install.root (current -> versions/<v>, program-calls.log) ...
//   install.stop();
//
// The release's program only records how it was started, in <root>/program-calls.log.
import { execFileSync, spawn } from "node:child_process";
import { createHash, generateKeyPairSync, sign } from "node:crypto";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
const build = join(repo, "build-test");
const fixtures = join(repo, "tests/fixtures");

function writeExecutable(path, text) {
  writeFileSync(path, text, { mode: 0o755 });
}

// Publishes a signed release in the feed folder `folder` of `served`. `damage` "signature" flips a
// bit of the manifest's signature; "package" flips a bit of the package after its hash was signed.
function publish(scratch, root, served, folder, key, { version, channel, damage }) {
  const content = join(scratch, `package-${version}`);
  mkdirSync(content, { recursive: true });
  writeExecutable(join(content, "voram"), `#!/bin/sh\necho "${version} $*" >> "${join(root, "program-calls.log")}"\n`);
  copyFileSync(join(build, "src/updates/voram-updater"), join(content, "voram-updater"));
  const packageName = `voram-${version}-linux-x64.tar.gz`;
  mkdirSync(join(served, folder), { recursive: true });
  execFileSync("tar", ["-czf", join(served, folder, packageName), "-C", content, "voram", "voram-updater"]);
  const bytes = readFileSync(join(served, folder, packageName));
  const manifest = Buffer.from(
    JSON.stringify({
      version,
      channel,
      platform: "linux-x64",
      package: packageName,
      size: bytes.length,
      sha256: createHash("sha256").update(bytes).digest("hex"),
    }),
  );
  writeFileSync(join(served, folder, "manifest.json"), manifest);
  const signature = sign(null, manifest, key);
  if (damage === "signature") signature[signature.length >> 1] ^= 1;
  writeFileSync(join(served, folder, "manifest.sig"), signature);
  if (damage === "package") {
    bytes[bytes.length >> 1] ^= 1;
    writeFileSync(join(served, folder, packageName), bytes);
  }
}

export async function installWithFeed() {
  const scratch = mkdtempSync(join(tmpdir(), "voram-e2e-updates-"));
  execFileSync("bash", [join(fixtures, "make-test-ca.sh"), scratch, "feed"]);
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");

  const root = join(scratch, "root");
  const version = join(root, "versions/0.1.0-beta.7");
  mkdirSync(version, { recursive: true });
  mkdirSync(join(root, "packages"));
  copyFileSync(join(build, "src/voram"), join(version, "voram"));
  copyFileSync(join(build, "src/updates/voram-updater"), join(version, "voram-updater"));
  writeFileSync(join(root, ".installed"), "com.voram.desktop\n");
  symlinkSync("versions/0.1.0-beta.7", join(root, "current"));

  const served = join(scratch, "served");
  publish(scratch, root, served, "beta-linux-x64", privateKey, { version: "0.1.0-beta.8", channel: "beta" });
  publish(scratch, root, served, "tampered-linux-x64", privateKey, {
    version: "0.1.0-beta.9",
    channel: "tampered",
    damage: "signature",
  });
  publish(scratch, root, served, "damaged-linux-x64", privateKey, {
    version: "0.1.0-beta.9",
    channel: "damaged",
    damage: "package",
  });
  const cert = join(scratch, "feed.pem"),
    certKey = join(scratch, "feed-key.pem");
  const feedServer = spawn("node", [join(fixtures, "update-feed-server.mjs"), served, cert, certKey, cert, certKey], {
    // The server ends when its standard input closes: with this process, however it ends.
    stdio: ["pipe", "pipe", "inherit"],
  });
  const ports = JSON.parse(await new Promise((r) => createInterface({ input: feedServer.stdout }).once("line", r)));

  mkdirSync(join(root, "test-trust"));
  copyFileSync(join(scratch, "feed-ca.pem"), join(root, "test-trust/ca.pem"));
  writeFileSync(
    join(root, "test-trust/update-key.hex"),
    publicKey.export({ type: "spki", format: "der" }).subarray(-32).toString("hex"),
  );
  writeFileSync(join(root, "test-trust/update-base-url"), `https://localhost:${ports.https}/`);

  return {
    root,
    program: join(root, "current/voram"),
    stop() {
      feedServer.kill();
      rmSync(scratch, { recursive: true, force: true, maxRetries: 10 });
    },
  };
}

// Installation: `cmake --install` lays out the program as our installer does and registers the
// voram scheme with the desktop, so that opening a voram:// link starts the installed program,
// which hands the link to the running instance.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readlinkSync, realpathSync, statSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { startProgram, programPath } from "./lib/driver.mjs";

const version = "0.1.0-beta.7";

test("cmake --install registers the program as the desktop's handler of voram:// links", async () => {
  const prefix = mkdtempSync(join(tmpdir(), "voram-install-"));
  let program;
  try {
    execFileSync("cmake", ["--install", dirname(dirname(programPath)), "--prefix", prefix], { stdio: "pipe" });
    const versionDir = join(prefix, "lib/voram/versions", version);
    assert.ok(statSync(join(versionDir, "voram")).mode & 0o111);
    assert.ok(statSync(join(versionDir, "voram-updater")).mode & 0o111);
    assert.equal(readlinkSync(join(prefix, "lib/voram/current")), `versions/${version}`);
    assert.ok(statSync(join(prefix, "lib/voram/.installed")).isFile());
    assert.equal(realpathSync(join(prefix, "bin/voram")), realpathSync(join(versionDir, "voram")));
    assert.ok(statSync(join(prefix, "share/icons/hicolor/scalable/apps/com.voram.desktop.svg")).isFile());

    const entryPath = join(prefix, "share/applications/com.voram.desktop.desktop");
    const entry = readFileSync(entryPath, "utf8");
    assert.match(entry, /^MimeType=x-scheme-handler\/voram;$/m);
    assert.match(entry, new RegExp(`^Exec="${join(prefix, "bin/voram")}" %u$`, "m"));
    assert.match(entry, /^Icon=com\.voram\.desktop$/m);
    execFileSync("desktop-file-validate", [entryPath]);

    // The desktop opens a link with the installed program, a second launch that hands it over.
    program = await startProgram();
    assert.equal(await program.listen("deep-link"), true);
    const env = { ...process.env, ...program.home.env, XDG_DATA_DIRS: `${join(prefix, "share")}:/usr/share` };
    const handler = execFileSync("gio", ["mime", "x-scheme-handler/voram"], { env, encoding: "utf8" });
    assert.match(handler, /com\.voram\.desktop\.desktop/);
    const url = "voram://oauth/callback?handoff=from-the-desktop";
    execFileSync("gio", ["open", url], { env });
    assert.deepEqual(await program.waitForReceived("deep-link", { what: "the link opened by the desktop" }), [[url]]);
  } finally {
    await program?.close();
    rmSync(prefix, { recursive: true, force: true });
  }
});

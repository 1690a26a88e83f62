// The update prompts in the real program, an installed copy signed in against tools/fake-service
// with a local HTTPS feed (tests/e2e/lib/updateFeed.mjs): a minimum version above ours blocks the
// app; the service's channel "beta" makes the program stage 0.1.0-beta.8, the card offers it, and
// "Restart now" applies it: the program ends and the updater starts the new release.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readlinkSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startFakeOnBuildPorts, startSignedIn } from "./lib/session.mjs";
import { installWithFeed } from "./lib/updateFeed.mjs";

let fake, install;
before(async () => {
  fake = await startFakeOnBuildPorts();
  install = await installWithFeed();
});
after(async () => {
  await fake?.close();
  install?.stop();
});

/** The service's next answer to DesktopUpdate. */
const desktopUpdate = (value) =>
  fake.world.control.addFailure({
    service: "graphql",
    operationName: "DesktopUpdate",
    status: 200,
    body: { data: { desktopUpdate: value } },
  });

/**
 * Signed in on the installed copy. The session an earlier test left in the keyring is made void
 * first: otherwise the first page restores it, takes the scripted answer and starts the update
 * check, whose "update://ready" then reaches that page, not the signed-in one that follows.
 */
function startInstalledSignedIn() {
  fake.world.tokens.reset();
  return startSignedIn({ fake, binary: install.program });
}

const text = (program, selector) =>
  program.execute("return document.querySelector(arguments[0])?.textContent ?? null", selector);

async function press(program, label) {
  const element = await program.session("POST", "/element", {
    using: "xpath",
    value: `//button[normalize-space()='${label}']`,
  });
  await program.session("POST", `/element/${Object.values(element)[0]}/click`, {});
}

describe("update prompts", () => {
  it("blocks the app when the service no longer supports this version", async () => {
    desktopUpdate({ channel: "stable", minSupportedVersion: "0.2.0" });
    const { program } = await startInstalledSignedIn();
    try {
      await waitFor(() => text(program, "[role=alertdialog]"), { what: "the update dialog" });
      assert.match(
        await text(program, "[role=alertdialog]"),
        /Update required.*One restart and you're back in\.Update and restart/,
      );
      assert.equal(
        await program.execute("return document.querySelector('[role=alertdialog]').getAttribute('aria-label')"),
        "Update required",
      );
    } finally {
      await program.close();
    }
  });

  it("offers the staged release and applies it with Restart now", async () => {
    desktopUpdate({ channel: "beta", minSupportedVersion: "0.1.0" });
    const { program } = await startInstalledSignedIn();
    try {
      await waitFor(
        async () => (await text(program, "[role=status]"))?.includes("Version 0.1.0-beta.8 is staged and waiting."),
        {
          what: "the update card",
          timeout: 30000,
        },
      );
      assert.equal(await text(program, "[role=alertdialog]"), null);
      await dismissIntro(program);
      // The program ends while the click is answered, so WebDriver may report it failed; what the
      // press did shows below.
      await press(program, "Restart now").catch(() => {});
      await waitFor(() => !program.alive(), { what: "the program to end for the update" });
    } finally {
      await program.close();
    }
    await waitFor(() => readlinkSync(join(install.root, "current")) === "versions/0.1.0-beta.8", {
      what: "the updater to switch to 0.1.0-beta.8",
      timeout: 30000,
    });
    const calls = join(install.root, "program-calls.log");
    await waitFor(() => existsSync(calls), { what: "the new release to be started" });
    assert.match(readFileSync(calls, "utf8"), /^0\.1\.0-beta\.8 /m);
  });
});

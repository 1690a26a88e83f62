// The provider buttons as the run command sets them up (the main road takes a new account this
// way): the program's addresses go to the desktop, which hands web addresses to the stand-in
// browser (tools/stand-in-browser) and voram:// links back to the program through a second launch.
// Nothing in the test plays the browser.
import { test } from "node:test";
import assert from "node:assert/strict";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startFakeOnBuildPorts, VIEWER_ID, waitForPhase } from "./lib/session.mjs";
import { find, pressAtRest, withProgram } from "./lib/ui.mjs";

const pressButton = async (program, name) => pressAtRest(program, await find(program, { role: "button", name }));

test("Google signs in the seeded user through the consent page, and other addresses are only printed", async (t) => {
  const fake = await startFakeOnBuildPorts();
  try {
    await withProgram(t, { desktop: "run" }, async (program) => {
      await waitForPhase(program, "signedOut");
      await dismissIntro(program);
      await pressButton(program, "Social");
      await pressButton(program, "Continue with Google");
      await waitForPhase(program, "ready");
      await waitFor(() => program.execute("return !!document.querySelector('[data-leaf-id] [data-panel-controls]')"), {
        what: "the workspace",
      });
      assert.equal(await program.execute("return __voramAuth.identityId()"), VIEWER_ID);

      const said = (line) => program.driverLog().includes(`stand-in browser: ${line}`);
      assert.ok(said(`${fake.urls.rest}/oauth/authorize sent the browser to voram://oauth/callback`));
      for (const address of ["https://voram.test/premium", "mailto:ada@example.test"]) {
        assert.deepEqual(await program.invoke("plugin:opener|open_url", { url: address }), { ok: null });
        await waitFor(() => said(`would open ${address}`), { what: `the stand-in browser to print ${address}` });
      }
      await program.invoke("session_clear", {});
    });
  } finally {
    await fake.close();
  }
});

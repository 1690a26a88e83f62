// The profile's connected accounts and reporting in the real program against the fake world: a
// game account linked through the browser road (the page the program opens is the fake's connect
// page, whose redirect comes back through a second launch) and disconnected again, a forged
// callback refused while the link waits, and another player reported.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { secondLaunch, waitFor } from "./lib/driver.mjs";
import { expectAccessible } from "./lib/axe.mjs";
import { openOwnProfile } from "./lib/profile.mjs";
import { startSignedIn, VIEWER_ID } from "./lib/session.mjs";
import { find, findAll, keys, press, saveFailure, screenshot, waitForText, waitUntil } from "./lib/ui.mjs";

const ORBIT_ID = "aaaaaaaa-0000-4000-8000-000000000005";
const linked = (fake, provider) =>
  fake.world.store.connections.some((c) => c.userId === VIEWER_ID && c.provider === provider);
const completions = (fake) => fake.world.control.requests().filter((r) => r.operationName === "CompleteConnectAccount");
const rowText = (program, provider) =>
  program.execute(
    "return document.querySelector(`[role=dialog] [data-provider=${arguments[0]}]`)?.textContent ?? null",
    provider,
  );
const rowButton = (program, provider, name) =>
  find(program, { selector: `[role=dialog] [data-provider=${provider}] button`, name });
const dialogsOpen = async (program) => (await findAll(program, { role: "dialog" })).length;

test("connected accounts and reporting on the profile", async (t) => {
  const { program, fake } = await startSignedIn();
  try {
    await openOwnProfile(program);
    await find(program, { role: "heading", text: "Ada" });
    // Every "deep-link" this window receives, to know when a second launch's link has arrived.
    assert.equal(await program.listen("deep-link"), true);

    await t.test("the dialog lists every provider with Ada's connections", async () => {
      await press(program, await find(program, { role: "button", name: "see all accounts" }));
      await find(program, { role: "dialog", name: "Connected accounts" });
      await waitForText(program, "Link a platform and your ranks and stats come with it.");
      await expectAccessible(program, "the connected-accounts dialog");
      const providers = await program.execute(
        "return [...document.querySelectorAll('[role=dialog] [data-provider]')].map((r) => r.dataset.provider)",
      );
      assert.deepEqual(providers, [
        "steam",
        "riot",
        "epic",
        "xbox",
        "battlenet",
        "discord",
        "twitch",
        "bungie",
        "roblox",
        "wargaming",
      ]);
      assert.match(await rowText(program, "riot"), /^RIRiotada#EUWDisconnect$/);
      assert.match(await rowText(program, "steam"), /^STSteamNeeds reconnectingReconnectDisconnect$/);
      assert.match(await rowText(program, "epic"), /^EPEpicNot linkedConnect$/);
      await waitForText(program, "Opens in your browser — you are probably signed in there already.");
      writeFileSync("/tmp/i27b-accounts.png", await screenshot(program));
    });

    await t.test("a forged callback ends nothing; the connect page's own links the account", async () => {
      const openedBefore = program.openedUrls().length;
      await press(program, await rowButton(program, "epic", "Connect"));
      const opened = await waitFor(() => program.openedUrls().length > openedBefore && program.openedUrls().at(-1), {
        what: "the program to open the provider's page",
      });
      await rowButton(program, "epic", "Waiting…");
      // While the link waits, nothing closes the dialog and every button is disabled.
      assert.equal(
        await program.execute("return [...document.querySelectorAll('[role=dialog] button')].every((b) => b.disabled)"),
        true,
      );
      await keys(program, "Escape");
      assert.equal(await dialogsOpen(program), 1);
      writeFileSync("/tmp/i27b-accounts-waiting.png", await screenshot(program));

      const forged = "voram://oauth/callback?code=forged&state=not-the-one";
      assert.equal((await secondLaunch(program, [forged])).code, 0);
      await waitFor(async () => (await program.received("deep-link")).some((urls) => urls.includes(forged)), {
        what: "the forged link to arrive",
      });
      await rowButton(program, "epic", "Waiting…");
      assert.equal(completions(fake).length, 0);
      assert.equal(linked(fake, "epic"), false);

      // The browser's part: the fake's connect page sends it on to the callback link.
      const consent = await fetch(opened, { redirect: "manual" });
      const callback = consent.headers.get("location");
      assert.match(callback, /^voram:\/\/oauth\/callback\?code=[^&]+&state=/);
      assert.equal((await secondLaunch(program, [callback])).code, 0);
      // The profile reloads and draws the dialog again with the new connection.
      await waitFor(async () => /ada_on_epicDisconnect$/.test((await rowText(program, "epic")) ?? ""), {
        what: "the epic row to show the link",
      });
      assert.equal(linked(fake, "epic"), true);
      assert.equal(completions(fake).length, 1);
      assert.equal(program.alive(), true);
    });

    await t.test("disconnecting unlinks the account", async () => {
      await press(program, await rowButton(program, "epic", "Disconnect"));
      await waitFor(async () => (await rowText(program, "epic")) === "EPEpicNot linkedConnect", {
        what: "the epic row to be unlinked",
      });
      assert.equal(linked(fake, "epic"), false);
      await press(program, await find(program, { role: "button", name: "Done" }));
      await waitFor(async () => (await dialogsOpen(program)) === 0, { what: "the dialog to close" });
    });

    await t.test("another player is reported, after one refused attempt", async () => {
      await press(program, await find(program, { role: "button", name: /^5\s*Followers$/ }));
      await press(program, await find(program, { role: "button", name: /^Orbit/ }));
      await find(program, { role: "heading", text: "Orbit" });
      await press(program, await find(program, { role: "button", name: "Profile options" }));
      await press(program, await find(program, { role: "menuitem", name: "Report" }));
      const dialog = await find(program, { role: "dialog", name: "Report @orbit" });
      assert.ok(dialog);
      await expectAccessible(program, "the report dialog");
      assert.deepEqual(
        await program.execute(
          "return [...document.querySelectorAll('[role=dialog] button')].map((b) => b.textContent)",
        ),
        ["Spam", "Harassment", "Inappropriate content", "Something else", "Cancel"],
      );
      // Neither Escape nor the backdrop leaves it.
      await keys(program, "Escape");
      await program.execute("document.querySelector('[role=dialog]').parentElement.click()");
      assert.equal(await dialogsOpen(program), 1);
      writeFileSync("/tmp/i27b-report.png", await screenshot(program));

      fake.world.control.addFailure({
        service: "graphql",
        operationName: "ReportUser",
        status: 200,
        body: { data: null, errors: [{ message: "try later" }] },
      });
      await press(program, await find(program, { role: "button", name: "Spam" }));
      await find(program, { role: "alert", text: "That didn't load. Try again." });
      assert.equal(fake.world.store.reports.length, 0);

      await press(program, await find(program, { role: "button", name: "Harassment" }));
      await find(program, { role: "status", text: "Report sent" });
      writeFileSync("/tmp/i27b-report-sent.png", await screenshot(program));
      assert.deepEqual(
        fake.world.store.reports.map(({ targetType, targetId, reporterId, reason, description }) => ({
          targetType,
          targetId,
          reporterId,
          reason,
          description,
        })),
        [{ targetType: "user", targetId: ORBIT_ID, reporterId: VIEWER_ID, reason: 1, description: null }],
      );
      // It closes by itself.
      await waitUntil(program, "return !document.querySelector('[role=dialog]')", {
        wait: { what: "the report dialog to close itself" },
      });
    });
  } catch (error) {
    console.error(`failure evidence: ${await saveFailure(program, "profile-accounts")}`);
    throw error;
  } finally {
    await program.close();
    await fake.close();
  }
});

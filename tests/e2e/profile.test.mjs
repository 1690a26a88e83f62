// The profile section in the real program against the fake world: Ada's own profile, another
// player's reached through a people list, following them, and the profile link on the clipboard.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { waitFor } from "./lib/driver.mjs";
import { expectAccessible } from "./lib/axe.mjs";
import { openOwnProfile } from "./lib/profile.mjs";
import { startSignedIn, VIEWER_ID } from "./lib/session.mjs";
import { find, findAll, keys, press, saveFailure, screenshot, waitForText } from "./lib/ui.mjs";

const ORBIT_ID = "aaaaaaaa-0000-4000-8000-000000000005";
const follows = (fake, a, b) => fake.world.store.follows.has(`${a}>${b}`);
const names = async (program, query) => {
  const found = [];
  for (const element of await findAll(program, query))
    found.push(await program.execute("return arguments[0].textContent.trim()", element));
  return found;
};

test("the profile section: own profile, another's from a list, follow, copied link", async (t) => {
  const { program, fake } = await startSignedIn();
  try {
    await openOwnProfile(program);

    await t.test("the own profile: header, counters, four tabs, edit and settings", async () => {
      await find(program, { role: "heading", text: "Ada" });
      await waitForText(program, "@ada");
      await waitForText(program, "Support main. Night owl.");
      assert.deepEqual(await names(program, { role: "tab" }), ["Profile", "Moments", "Saved", "Likes"]);
      await find(program, { role: "button", name: "Edit profile" });
      await find(program, { role: "img", name: "3-day streak" });
      await find(program, { role: "button", name: /^5\s*Followers$/ });
      // The cards from Ada's record.
      const cardText = (card) =>
        find(program, { role: "region", name: card }).then((e) =>
          program.execute("return arguments[0].textContent", e),
        );
      assert.match(await cardText("Currently Playing"), /Valorant/);
      assert.match(await cardText("Career Stats"), /All Games/);
      assert.match(await cardText("Connected Accounts"), /ada#EUW/);
      assert.match(await cardText("Drop Highlights"), /93%/);
      assert.match(await cardText("Playtime"), /Evening/);
      await expectAccessible(program, "the own profile");
      await press(program, await find(program, { role: "button", name: "Profile options" }));
      assert.deepEqual(await names(program, { role: "menuitem" }), ["Copy profile link", "Settings"]);
      writeFileSync("/tmp/i26-own-profile.png", await screenshot(program));
    });

    await t.test("the copied profile link is read back by pasting it", async () => {
      await press(program, await find(program, { role: "menuitem", name: "Copy profile link" }));
      await find(program, { role: "status", text: "Link copied" });
      // The menu closes by itself.
      await waitFor(async () => (await findAll(program, { role: "menu" })).length === 0, { what: "the menu to close" });
      await program.execute(`
        const field = document.createElement("textarea");
        field.id = "paste-probe";
        field.style.cssText = "position:fixed;top:0;left:0;z-index:99999";
        document.body.append(field);
        field.focus();`);
      await keys(program, "Control+v");
      const pasted = await waitFor(
        () => program.execute("return document.getElementById('paste-probe').value || null"),
        { what: "the pasted link" },
      );
      assert.equal(pasted, "https://voram.gg/@ada");
      await program.execute("document.getElementById('paste-probe').remove()");
    });

    await t.test("a followers list opens another player's profile, which can follow and go back", async () => {
      await press(program, await find(program, { role: "tab", name: "Moments" }));
      const grid = await find(program, { selector: "[data-posts-grid]" });
      assert.equal(await program.execute("return arguments[0].children.length", grid), 2);
      await press(program, await find(program, { role: "tab", name: "Profile" }));
      await press(program, await find(program, { role: "button", name: /^5\s*Followers$/ }));
      const list = await find(program, { role: "complementary", name: "Followers" });
      assert.ok(list);
      await expectAccessible(program, "the followers list");
      await press(program, await find(program, { role: "button", name: /^Orbit/ }));
      await find(program, { role: "heading", text: "Orbit" });
      assert.deepEqual(await names(program, { role: "tab" }), ["Profile", "Moments"]);
      // Orbit's record is thin: the cards show their empty states.
      await waitForText(program, "Link an account and your ranked games show up here.");
      await waitForText(program, "No accounts linked yet.");
      await waitForText(program, "Nothing on the go. Fire something up.");
      await expectAccessible(program, "another player's profile");
      assert.equal(
        (await findAll(program, { role: "complementary", name: "Followers" })).length,
        0,
        "opening a profile closes the list",
      );
      // Another's friend count is no control.
      assert.equal((await findAll(program, { role: "button", name: /Friends$/ })).length, 0);

      assert.equal(follows(fake, VIEWER_ID, ORBIT_ID), false);
      await press(program, await find(program, { role: "button", name: "Follow" }));
      await find(program, { role: "button", name: "Following" });
      assert.equal(follows(fake, VIEWER_ID, ORBIT_ID), true);
      await press(program, await find(program, { role: "button", name: "Following" }));
      await find(program, { role: "button", name: "Follow" });
      assert.equal(follows(fake, VIEWER_ID, ORBIT_ID), false);

      await press(program, await find(program, { role: "button", name: "Profile options" }));
      assert.deepEqual(await names(program, { role: "menuitem" }), ["Copy profile link", "Report"]);
      await press(program, await find(program, { role: "button", name: "Profile options" }));
      writeFileSync("/tmp/i26-other-profile.png", await screenshot(program));

      await press(program, await find(program, { role: "button", name: "Back" }));
      await find(program, { role: "heading", text: "Ada" });
      assert.equal((await findAll(program, { role: "button", name: "Back" })).length, 0);
    });
  } catch (error) {
    console.error(`failure evidence: ${await saveFailure(program, "profile")}`);
    throw error;
  } finally {
    await program.close();
    await fake.close();
  }
});

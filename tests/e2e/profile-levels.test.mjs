// The screens over Ada's own profile in the real program against the fake world: "Level + XP" with
// its history, a game profile whose switch and rank refresh reach the fake, and the options menu's
// Settings opening the edit-profile dialog.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { waitFor } from "./lib/driver.mjs";
import { openOwnProfile } from "./lib/profile.mjs";
import { startSignedIn, VIEWER_ID } from "./lib/session.mjs";
import { find, findAll, keys, press, saveFailure, screenshot, waitForText } from "./lib/ui.mjs";

const texts = async (program, selector) =>
  program.execute("return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim())", selector);

test("levels and game profiles over the own profile, and Settings from its menu", async (t) => {
  const { program, fake } = await startSignedIn();
  const valorant = () =>
    fake.world.store.gameProfiles.find((g) => g.userId === VIEWER_ID && g.rankSourceAccountId === "ada#EUW");
  try {
    await openOwnProfile(program);
    await find(program, { role: "heading", text: "Ada" });
    // The service's trust score is on the ring's own 0..100 scale.
    await find(program, { role: "img", name: "Trust 82" });

    await t.test("Settings in the options menu opens the edit-profile dialog", async () => {
      await press(program, await find(program, { role: "button", name: "Profile options" }));
      await press(program, await find(program, { role: "menuitem", name: "Settings" }));
      await find(program, { role: "dialog", name: "Edit profile" });
      await keys(program, "Escape");
      await waitFor(async () => (await findAll(program, { role: "dialog", name: "Edit profile" })).length === 0, {
        what: "the dialog to close",
      });
    });

    await t.test("Level + XP: plate, progress, tiles, achievements and the history by day", async () => {
      await press(program, await find(program, { role: "button", name: "view full stats" }));
      await find(program, { role: "heading", text: "Level + XP" });
      await find(program, { role: "img", name: "Level 12" });
      // 4,820 XP in all: 820 into the level, whatever the level says.
      await waitForText(program, "180 XP until next level");
      await find(program, { selector: "[data-xp-history]" });
      // Four awards over three days, newest first; the two of the first day share one heading.
      assert.equal((await texts(program, "[data-xp-history] h4")).length, 3);
      assert.match(
        (await texts(program, "[data-xp-history]"))[0],
        /^\S+\+15 XPJoined a circle\+20 XPJoined a flare\S+\+35 XPPosted a moment/,
      );
      // Earned first, the most advanced next.
      assert.deepEqual(await texts(program, "[data-achievements] > div"), [
        "First Flare",
        "Circle Founder",
        "Squad Up",
        "Legend",
        "Marathon",
      ]);
      writeFileSync("/tmp/i26b-level-xp.png", await screenshot(program));
      await press(program, await find(program, { role: "button", name: "Back" }));
      await find(program, { role: "heading", text: "Ada" });
    });

    await t.test("a game profile: rank and source; the switch and the refresh reach the fake", async () => {
      const cover = await find(program, { selector: "section[aria-label='Game Profiles'] button[title=Valorant]" });
      await program.execute("arguments[0].scrollIntoView({ block: 'center' })", cover);
      await press(program, cover);
      await find(program, { role: "heading", text: "★ Valorant" });
      await waitForText(program, "Platinum 2");
      await find(program, { role: "img", name: "Rank pulled from the game, not typed in" });
      await find(program, { selector: "[data-rank-account]", text: /^RI\s*ada#EUW$/ });
      await waitForText(program, "Looking for teammates");
      writeFileSync("/tmp/i26b-game-profile.png", await screenshot(program));

      assert.equal(valorant().lookingForGroup, true);
      await press(program, await find(program, { role: "button", name: "Stop looking" }));
      await find(program, { role: "button", name: "Look for teammates" });
      assert.equal(valorant().lookingForGroup, false);
      await press(program, await find(program, { role: "button", name: "Look for teammates" }));
      await find(program, { role: "button", name: "Stop looking" });
      assert.equal(valorant().lookingForGroup, true);

      const before = valorant().rankUpdatedAt;
      await press(program, await find(program, { role: "button", name: "Update stats" }));
      await find(program, { role: "status", text: "1 updated" });
      assert.ok(Date.parse(valorant().rankUpdatedAt) > Date.parse(before), "the fake refreshed the verified rank");

      await press(program, await find(program, { role: "button", name: "Back" }));
      await find(program, { role: "heading", text: "Ada" });
    });
  } catch (error) {
    console.error(`failure evidence: ${await saveFailure(program, "profile-levels")}`);
    throw error;
  } finally {
    await program.close();
    await fake.close();
  }
});

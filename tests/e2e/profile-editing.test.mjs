// Editing the own profile in the real program against the fake world: name, handle and bio
// through "Edit profile", a save that fails half way and its retry, and the favourite games
// chosen through "Your games" and seen on the profile's card.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { expectAccessible } from "./lib/axe.mjs";
import { openOwnProfile } from "./lib/profile.mjs";
import { startSignedIn, VIEWER_ID } from "./lib/session.mjs";
import { find, findAll, keys, press, saveFailure, screenshot, type, waitForText, waitUntil } from "./lib/ui.mjs";

const viewer = (fake) => fake.world.store.users.find((u) => u.id === VIEWER_ID);
const value = (program, element) => program.execute("return arguments[0].value", element);
const disabled = (program, element) => program.execute("return arguments[0].disabled", element);
// Asked in the page: an element reference fetched while the dialog goes away could be stale.
const dialogGone = (program) => waitUntil(program, "return !document.querySelector('[role=dialog]')");

/** Replaces a field's text by typing, as a user would. */
async function retype(program, element, text) {
  await press(program, element);
  await keys(program, "Control+a");
  await keys(program, "Backspace");
  if (text) await type(program, text);
}

test("editing the own profile: name, handle and bio, a half-failed save, favourite games", async (t) => {
  const { program, fake } = await startSignedIn();
  try {
    await openOwnProfile(program);
    await find(program, { role: "heading", text: "Ada" });

    await t.test("name, handle and bio are edited and seen after the profile reloads", async () => {
      await press(program, await find(program, { role: "button", name: "Edit profile" }));
      const dialog = await find(program, { role: "dialog", name: "Edit profile" });
      assert.ok(dialog);
      await expectAccessible(program, "the edit-profile dialog");
      const name = await find(program, { selector: "#edit-display-name" });
      const handle = await find(program, { selector: "#edit-username" });
      const bio = await find(program, { selector: "#edit-bio" });
      const save = await find(program, { role: "button", name: "Save" });
      assert.deepEqual(
        [await value(program, name), await value(program, handle), await value(program, bio)],
        ["Ada", "ada", "Support main. Night owl."],
      );

      await retype(program, name, "   ");
      await waitForText(program, "Pick something — this is what people see.");
      await waitForText(program, "3 / 32");
      assert.equal(await disabled(program, save), true);
      await retype(program, name, "Ada Lovelace");

      await retype(program, handle, "ny");
      await waitForText(program, "3–20 characters: a–z, 0–9 and _");
      await type(program, "x");
      await waitForText(program, "Someone got there first.");
      assert.equal(await disabled(program, save), true);
      await retype(program, handle, "Ada_L!");
      assert.equal(await value(program, handle), "ada_l");
      await waitForText(program, "Yours to take.");

      await retype(program, bio, "Engines and tactics.");
      await waitForText(program, "20 / 160");
      writeFileSync("/tmp/i27a-edit-profile.png", await screenshot(program));
      assert.equal(await disabled(program, save), false);
      await press(program, save);
      await dialogGone(program);
      await find(program, { role: "heading", text: "Ada Lovelace" });
      await waitForText(program, "@ada_l");
      await waitForText(program, "Engines and tactics.");
      assert.equal(viewer(fake).username, "ada_l");
    });

    await t.test(
      "a save whose profile update fails keeps the edits, and the retry sends only the profile update",
      async () => {
        await press(program, await find(program, { role: "button", name: "Edit profile" }));
        await find(program, { role: "dialog", name: "Edit profile" });
        await retype(program, await find(program, { selector: "#edit-display-name" }), "Ada L.");
        const handle = await find(program, { selector: "#edit-username" });
        await retype(program, handle, "ada_retry");
        await waitForText(program, "Yours to take.");

        fake.world.control.addFailure({
          service: "graphql",
          operationName: "UpdateProfile",
          status: 200,
          body: { errors: [{ message: "profile service is busy" }] },
        });
        const before = fake.world.control.requests().at(-1)?.seq ?? 0;
        const save = await find(program, { role: "button", name: "Save" });
        await press(program, save);
        await waitForText(program, "profile service is busy");
        assert.equal(viewer(fake).username, "ada_retry", "the new handle went through");
        assert.equal(viewer(fake).displayName, "Ada Lovelace", "the profile update did not");
        // The edits stay, and the handle now held by this user is not "taken".
        assert.equal(await value(program, await find(program, { selector: "#edit-display-name" })), "Ada L.");
        assert.equal(await value(program, handle), "ada_retry");
        assert.equal((await findAll(program, { text: "Someone got there first." })).length, 0);
        assert.equal(await disabled(program, save), false);

        await press(program, save);
        await dialogGone(program);
        await find(program, { role: "heading", text: "Ada L." });
        await waitForText(program, "@ada_retry");
        const sent = fake.world.control
          .requests(before)
          .filter((r) => r.service === "graphql" && /^Update/.test(r.operationName ?? ""))
          .map((r) => r.operationName);
        assert.deepEqual(sent, ["UpdateUsername", "UpdateProfile", "UpdateProfile"]);
      },
    );

    await t.test(
      "favourite games are searched, chosen, reordered by removal, saved and shown on the card",
      async () => {
        const editGames = await find(program, { role: "button", name: "Edit games" });
        await program.execute("arguments[0].scrollIntoView({ block: 'center' })", editGames);
        await press(program, editGames);
        await find(program, { role: "dialog", name: "Your games" });
        await waitForText(program, "2 of 6 picked");
        await waitForText(program, "Type a game name to find it.");
        await expectAccessible(program, "the favourite-games dialog");
        const search = await find(program, { role: "searchbox" });
        await press(program, search);
        await type(program, "zelda");
        await waitForText(program, 'Nothing found for "zelda".');
        await retype(program, search, "le");
        const tile = (name) => find(program, { selector: `[data-game-results] button[title="${name}"]` });
        await press(program, await tile("Apex Legends"));
        await waitForText(program, "3 of 6 picked");
        writeFileSync("/tmp/i27a-favorite-games.png", await screenshot(program));
        await press(program, await tile("Rocket League"));
        await waitForText(program, "4 of 6 picked");
        assert.deepEqual(await chips(program), [
          "1. Valorant",
          "2. League of Legends",
          "3. Apex Legends",
          "4. Rocket League",
        ]);

        await press(program, await find(program, { selector: 'button[title="Remove Valorant"]' }));
        assert.deepEqual(await chips(program), ["1. League of Legends", "2. Apex Legends", "3. Rocket League"]);
        await press(program, await find(program, { role: "button", name: "Save" }));
        await dialogGone(program);
        // Checked in the page: the card is drawn anew when the profile reloads.
        await waitUntil(
          program,
          `const card = document.querySelector('section[aria-label="Favorite Games"]');
        return !!card && [...card.querySelectorAll("img[alt]")].map((i) => i.alt).join("|") === arguments[0];`,
          "League of Legends|Apex Legends|Rocket League",
        );
        assert.deepEqual(viewer(fake).favoriteGameIds, [115, 114795, 11198]);
      },
    );
  } catch (error) {
    console.error(`failure evidence: ${await saveFailure(program, "profile-editing")}`);
    throw error;
  } finally {
    await program.close();
    await fake.close();
  }
});

async function chips(program) {
  const found = [];
  for (const chip of await findAll(program, { selector: 'button[title^="Remove "]' }))
    found.push((await program.execute("return arguments[0].textContent", chip)).replace("×", "").trim());
  return found;
}

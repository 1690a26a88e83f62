// Flares in the real program against tools/fake-service: dropping into an open flare and
// leaving it again, and lighting a new one, which then shows among the user's own.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startSignedIn } from "./lib/session.mjs";

let fake;
let program;

before(async () => {
  ({ program, fake } = await startSignedIn());
  await dismissIntro(program);
  await waitFor(() => program.execute("return !!document.querySelector('aside button[aria-label=\"Flare\"]')"), {
    what: "the navigation rail",
    timeout: 15000,
  });
  await clickElement(await program.execute("return document.querySelector('aside button[aria-label=\"Flare\"]')"));
  await waitFor(() => program.execute("return !!document.querySelector('[data-flare-id]')"), {
    what: "the open flares",
    timeout: 15000,
  });
});

after(async () => {
  await program?.close();
  await fake?.close();
});

const clickElement = (found) => program.session("POST", `/element/${Object.values(found)[0]}/click`, {});
/** The button reading `name`, inside the card titled `title` when one is given. */
async function clickButton(name, title) {
  const found = await program.execute(
    "const scope = arguments[1] ? [...document.querySelectorAll('[data-flare-id]')].find((c) => c.textContent.includes(arguments[1])) : document;" +
      "return [...(scope?.querySelectorAll('button') ?? [])].find((b) => b.textContent.trim() === arguments[0]) ?? null",
    name,
    title,
  );
  assert.ok(found, `a button "${name}"${title ? ` on "${title}"` : ""}`);
  await clickElement(found);
}
async function clickInDialog(name) {
  const found = await program.execute(
    "const b = [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.trim() === arguments[0]);" +
      "b?.scrollIntoView({ block: 'center' }); return b ?? null",
    name,
  );
  assert.ok(found, `a button "${name}" in the dialog`);
  await clickElement(found);
}
const cardText = (title) =>
  program.execute(
    "return [...document.querySelectorAll('[data-flare-id]')].find((c) => c.textContent.includes(arguments[0]))?.textContent ?? null",
    title,
  );
const operations = async () =>
  (await (await fetch(`${fake.urls.rest}/__test/requests`)).json()).requests.map((r) => r.operationName);

describe("flares", () => {
  it("draws the game chips' pictures as 22 px circles once they have loaded", async () => {
    const sizes = await waitFor(
      () =>
        program.execute(
          "const pictures = [...document.querySelectorAll('[data-game-chips] img')];" +
            "return pictures.length > 0 && pictures.every((p) => p.complete && p.naturalWidth > 0) ? pictures.map((p) => { const r = p.getBoundingClientRect(); return `${r.width}x${r.height}`; }) : null",
        ),
      { what: "the game chips' pictures" },
    );
    assert.ok(
      sizes.every((size) => size === "22x22"),
      sizes.join(" "),
    );
  });

  it("drops into an open flare and leaves it again", async () => {
    const title = "Building a castle";
    assert.match(await cardText(title), /1 of 8 in/);
    assert.match(await cardText(title), /burns [1-4]\dm$/);
    assert.match(await cardText("Ranked grind, Plat+"), /burns 3h$/);
    await clickButton("Drop in", title);
    await waitFor(async () => (await cardText(title))?.includes("Leave"), { what: "the Leave button" });
    assert.ok((await operations()).includes("JoinFlare"));
    // Counts change only when the list is loaded again.
    assert.match(await cardText(title), /1 of 8 in/);
    await clickButton("Leave", title);
    await waitFor(async () => (await cardText(title))?.includes("Drop in"), { what: "the Drop in button" });
    assert.ok((await operations()).includes("LeaveFlare"));
    assert.match(await cardText("Flex queue tonight"), /Your Flare/);
  });

  it("lights a flare, which then shows among the user's own", async () => {
    await clickButton("Light one up");
    await waitFor(() => program.execute("return !!document.querySelector('[role=dialog]')"), { what: "the dialog" });
    const field = await program.session("POST", "/element", { using: "css selector", value: "#flare-title" });
    await program.session("POST", `/element/${Object.values(field)[0]}/value`, { text: "  Duo queue tonight  " });
    await clickInDialog("Valorant");
    await clickInDialog("8h");
    await clickInDialog("Send the Flare");
    await waitFor(async () => !(await program.execute("return !!document.querySelector('[role=dialog]')")), {
      what: "the dialog to close",
    });
    await waitFor(async () => (await cardText("Duo queue tonight"))?.includes("Your Flare"), {
      what: "the new flare on Mine",
    });
    assert.equal(
      await program.execute("return document.querySelector('[role=tab][aria-selected=true]').textContent"),
      "Mine",
    );
    assert.match(await cardText("Duo queue tonight"), /burns 8h/);
  });
});

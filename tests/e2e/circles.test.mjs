// Circles in the real program against tools/fake-service: a circle created with a friend, a
// message in its chat heard by that member on their own gateway socket, the member list, and the
// circle picture chosen through the file input, uploaded to the fake storage and shown; a failed
// upload keeps the old picture and says so; a creation whose answer was lost is not made twice.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { expectAccessible } from "./lib/axe.mjs";
import { chatPeer } from "./lib/chatPeer.mjs";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startSignedIn } from "./lib/session.mjs";
import { find, keys, press, type } from "./lib/ui.mjs";

const NYX = "aaaaaaaa-0000-4000-8000-000000000002";

let fake;
let program;
let nyx;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), "voram-circles-"));
  ({ program, fake } = await startSignedIn());
  nyx = await chatPeer(fake.urls, NYX);
  await dismissIntro(program);
  await waitFor(() => exists('aside button[aria-label="Circles"]'), { what: "the navigation rail", timeout: 15000 });
  await click('aside button[aria-label="Circles"]');
  await waitFor(() => exists("[data-circle-id]"), { what: "the circle list", timeout: 15000 });
});

after(async () => {
  nyx?.close();
  await program?.close();
  await fake?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const exists = (selector) => program.execute("return !!document.querySelector(arguments[0])", selector);
const text = (selector) =>
  program.execute("return document.querySelector(arguments[0])?.textContent ?? null", selector);
const click = async (selector) => press(program, await find(program, { selector }));
/** Types into the field with real key presses; "Enter" sends. */
async function typeInto(selector, text, { enter = false } = {}) {
  await click(selector);
  await type(program, text);
  if (enter) await keys(program, "Enter");
}
/** A file path given to a file input, as a user's choice in the chooser. */
const chooseFile = async (selector, path) =>
  program.session("POST", `/element/${Object.values(await find(program, { selector }))[0]}/value`, { text: path });
const buttonNamed = (name) =>
  program.execute(
    "return [...document.querySelectorAll('button')].findIndex((b) => b.textContent.trim() === arguments[0])",
    name,
  );
/** Clicks the first button whose text is `name`. */
async function clickButton(name) {
  const found = await program.execute(
    "return [...document.querySelectorAll('button')].find((b) => b.textContent.replace(/^[+]/, '').trim() === arguments[0]) ?? null",
    name,
  );
  assert.ok(found, `a button "${name}"`);
  await press(program, found);
}

/** A small real PNG: one colour, w x h. */
function png(w, h) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const out = Buffer.alloc(8 + data.length + 4);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.concat(
    Array.from({ length: h }, () => Buffer.concat([Buffer.from([0]), Buffer.alloc(w * 3, 0x7c)])),
  );
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const headerPicture = () =>
  program.execute("return document.querySelector('header [data-circle-badge] img')?.getAttribute('src') ?? null");

describe("circles in the real program", () => {
  let circleId;

  it("creates a circle with a friend, whose member hears a message sent in its chat", async () => {
    await expectAccessible(program, "the circle list");
    await clickButton("New Circle");
    await waitFor(() => exists('[role=dialog][aria-label="Start a Circle"]'), { what: "the create dialog" });
    await expectAccessible(program, "the create-circle dialog");
    await typeInto('[role=dialog] input[name="circle-name"]', "Duo Queue");
    await click(`[role=dialog] [data-friend-id="${NYX}"]`);
    await clickButton("Circle up");

    const created = await nyx.event("CONVERSATION_CREATE", (d) => d.conversation.name === "Duo Queue");
    circleId = created.conversation.circle_id;
    await waitFor(() => exists(`[data-circle-id="${circleId}"]`), { what: "the new circle in the list" });
    assert.equal(await exists("[role=dialog]"), false);
    await waitFor(async () => (await text("header h2")) === "Duo Queue", { what: "the new circle selected" });
    await waitFor(() => exists("section[aria-label='Duo Queue'] form textarea"), { what: "the circle's chat" });

    await typeInto("section[aria-label='Duo Queue'] form textarea", "welcome to the duo", { enter: true });
    const heard = await nyx.event("MESSAGE_CREATE", (d) => d.message.conversation_id === created.conversation.id);
    assert.equal(heard.message.content, "welcome to the duo");
    await nyx.say(created.conversation.id, "glad to be here");
    // A member's message carries a sender line with their name.
    await waitFor(async () => (await text("[data-testid=chat-messages]"))?.includes("Nyxglad to be here"), {
      what: "Nyx's reply with a sender line",
    });
    await expectAccessible(program, "a circle's chat");
  });

  it("lists the members with the owner's badge", async () => {
    await clickButton("Members");
    await waitFor(() => exists(`[data-member-id="${NYX}"]`), { what: "the member list" });
    await expectAccessible(program, "a circle's members");
    const members = await program.execute(
      "return [...document.querySelectorAll('[data-member-id]')].map((el) => el.textContent)",
    );
    assert.deepEqual(
      members.map((m) => m.replace(/Remove$/, "")),
      ["AdaOwner@ada", "Nyx@nyx"],
    );
  });

  it("takes a picture through the file input, uploads it and shows it; a failed upload keeps it and says so", async () => {
    assert.equal(await headerPicture(), null);
    const file = join(scratch, "duo.png");
    writeFileSync(file, png(64, 64));
    await chooseFile("input[data-circle-picture]", file);
    await waitFor(async () => (await buttonNamed("Uploading…")) >= 0, { what: "the upload to start" });
    await waitFor(async () => (await headerPicture()) !== null, { what: "the new picture", timeout: 20000 });
    const shown = await headerPicture();
    assert.ok(shown.startsWith(`${fake.urls.rest}/media/uploads~`), shown);
    assert.equal(await exists(`[data-circle-id="${circleId}"] img[src="${shown}"]`), true);

    // The storage refuses the next uploads: the old picture stays and the view says so.
    await fetch(`${fake.urls.rest}/__test/failures`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ service: "storage", status: 500, times: 20 }),
    });
    await chooseFile("input[data-circle-picture]", file);
    await waitFor(async () => (await text("header [role=alert]")) === "The picture didn't stick. Try again.", {
      what: "the failure line",
      timeout: 30000,
    });
    assert.equal(await headerPicture(), shown);
  });

  it("creates a circle whose answer was lost only once, however often the user retries", async () => {
    const response = await fetch(`${fake.urls.rest}/__test/failures`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ service: "graphql", operationName: "CreateCircle", drop: "after" }),
    });
    assert.ok(response.ok);
    await clickButton("New Circle");
    await waitFor(() => exists('[role=dialog][aria-label="Start a Circle"]'), { what: "the create dialog" });
    await typeInto('[role=dialog] input[name="circle-name"]', "Lost Answer");
    await clickButton("Circle up");
    await waitFor(
      async () =>
        (await text("[role=dialog] [role=alert]")) === "Can't reach Voram. Check your connection and try again.",
      {
        what: "the dialog's line for an unreachable service",
      },
    );
    await clickButton("Circle up");
    await waitFor(async () => !(await exists("[role=dialog]")), { what: "the dialog to close on the retry" });
    await waitFor(async () => (await text("header h2")) === "Lost Answer", { what: "the landed circle selected" });
    const rows = await program.execute(
      "return [...document.querySelectorAll('[data-circle-id]')].filter((el) => el.textContent.includes('Lost Answer')).length",
    );
    assert.equal(rows, 1);
    const { requests } = await (await fetch(`${fake.urls.rest}/__test/requests`)).json();
    assert.equal(
      requests.filter((r) => r.operationName === "CreateCircle" && r.body.variables?.name === "Lost Answer").length,
      1,
      "the service was asked once",
    );
  });
});

// Messages in the real program against tools/fake-service's gateway, with scripted second users on
// their own sockets: messages both ways with typing, read state and presence; older history one
// page at a time; message requests accepted and declined; the gateway dropping and coming back
// while a conversation is open.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { expectAccessible } from "./lib/axe.mjs";
import { chatPeer, gatewayControl } from "./lib/chatPeer.mjs";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startSignedIn } from "./lib/session.mjs";
import { find, keys, press, type } from "./lib/ui.mjs";

const user = (n) => `aaaaaaaa-0000-4000-8000-${String(n).padStart(12, "0")}`;
const conversationId = (n) => `cccccccc-0000-4000-8000-${String(n).padStart(12, "0")}`;
const [ADA, NYX, KESTREL, BRAMBLE, JUNO] = [1, 2, 3, 4, 6].map(user);
const DM_WITH_NYX = conversationId(1);
const NIGHT_OWLS = conversationId(2);

let fake;
let program;
const peers = [];

before(async () => {
  ({ program, fake } = await startSignedIn());
  await dismissIntro(program);
  await openSection("Messages");
  await waitFor(() => text(`[data-conversation-id="${DM_WITH_NYX}"]`), {
    what: "the conversation list",
    timeout: 15000,
  });
});

after(async () => {
  for (const peer of peers) peer.close();
  await program?.close();
  await fake?.close();
});

async function peer(userId) {
  const p = await chatPeer(fake.urls, userId);
  peers.push(p);
  return p;
}

const control = (body) => gatewayControl(fake.urls, body);

/** The commands the program sent, as the fake's gateway received them. */
async function commandsSent(name) {
  const { requests } = await (await fetch(`${fake.urls.rest}/__test/requests`)).json();
  return requests.filter((r) => r.service === "gateway" && r.method === "OP6" && r.path === name).map((r) => r.body);
}

const text = (selector) =>
  program.execute("return document.querySelector(arguments[0])?.textContent ?? null", selector);

const click = async (selector) => press(program, await find(program, { selector }));
/** Types into the field with real key presses; "Enter" sends. */
async function typeInto(selector, text, { enter = false } = {}) {
  await click(selector);
  if (text) await type(program, text);
  if (enter) await keys(program, "Enter");
}

async function openSection(label) {
  await waitFor(
    () => program.execute("return !!document.querySelector(arguments[0])", `aside button[aria-label="${label}"]`),
    {
      what: "the navigation rail",
      timeout: 15000,
    },
  );
  await click(`aside button[aria-label="${label}"]`);
}

const threadIds = () =>
  program.execute(
    "return [...document.querySelectorAll('[data-testid=chat-messages] [data-message-id]')].map((el) => el.dataset.messageId)",
  );
/** How many messages the thread holds: only those near the view are in the page. */
const threadCount = () =>
  program.execute(
    "return Number(document.querySelector('[data-testid=chat-messages] [role=listitem]')?.getAttribute('aria-setsize') ?? 0)",
  );
const composer = "section[aria-label] form textarea";

describe("chat in the real program", () => {
  it("talks both ways with a second user: typing, read state and presence", async () => {
    const nyx = await peer(NYX);
    // The view asks for the presence of the people it lists, and the fake answers for Nyx.
    await waitFor(async () => (await commandsSent("SUBSCRIBE_PRESENCE")).some((d) => d.user_ids.includes(NYX)), {
      what: "the presence request",
    });

    assert.ok(
      await program.execute(
        "return !!document.querySelector(arguments[0])",
        `[data-conversation-id="${DM_WITH_NYX}"] [data-unread]`,
      ),
    );
    await expectAccessible(program, "the conversation list");
    await click(`[data-conversation-id="${DM_WITH_NYX}"]`);
    await waitFor(async () => (await threadIds()).length === 3, { what: "the conversation's history" });
    await expectAccessible(program, "an open conversation");
    // Opening it marks it read: the service's read state clears the unread dot.
    await waitFor(
      () =>
        program.execute(
          "return !document.querySelector(arguments[0])",
          `[data-conversation-id="${DM_WITH_NYX}"] [data-unread]`,
        ),
      {
        what: "the unread dot to go",
      },
    );
    assert.equal((await commandsSent("MARK_READ")).at(-1).conversation_id, DM_WITH_NYX);

    await nyx.command("START_TYPING", { conversation_id: DM_WITH_NYX });
    await waitFor(async () => (await text("section[aria-label] [aria-live]")) === "Nyx is typing…", {
      what: "Nyx typing in the thread",
    });
    assert.match(await text(`[data-conversation-id="${DM_WITH_NYX}"]`), /Nyx is typing…/);

    await nyx.say(DM_WITH_NYX, "gg wp <b>not bold</b> https://example.com/clip");
    await waitFor(async () => (await threadIds()).length === 4, { what: "Nyx's message" });
    assert.equal(await text("section[aria-label] [aria-live]"), "", "a message ends its sender's typing");
    const last = await program.execute(
      "const b = [...document.querySelectorAll('[data-message-id]')].at(-1); return { text: b.textContent, bold: !!b.querySelector('b'), link: b.querySelector('a')?.textContent }",
    );
    assert.deepEqual(last, {
      text: "gg wp <b>not bold</b> https://example.com/clip",
      bold: false,
      link: "https://example.com/clip",
    });

    await typeInto(composer, "hello nyx");
    await nyx.event("TYPING_START", (d) => d.user_id === ADA && d.conversation_id === DM_WITH_NYX);
    await typeInto(composer, "", { enter: true });
    const heard = await nyx.event("MESSAGE_CREATE", (d) => d.message.content === "hello nyx");
    assert.equal(heard.message.sender_id, ADA);
    await waitFor(async () => (await threadIds()).at(-1) === heard.message.message_id, {
      what: "the own message in the thread",
    });
    assert.equal(await program.execute("return document.querySelector(arguments[0]).value", composer), "");
  });

  it("opens a link in a message once, also when Ctrl is held", async () => {
    const link = await find(program, { selector: `[data-testid=chat-messages] a[title="https://example.com/clip"]` });
    await press(program, link, { holding: "Control" });
    await waitFor(() => program.openedUrls().includes("https://example.com/clip"), { what: "the link to be opened" });
    // A later opening marks the end of what the press opened.
    assert.deepEqual(await program.invoke("plugin:opener|open_url", { url: "https://example.com/marker" }), {
      ok: null,
    });
    const opened = await waitFor(
      () => program.openedUrls().includes("https://example.com/marker") && program.openedUrls(),
      { what: "the marker to be opened" },
    );
    assert.deepEqual(opened.slice(0, opened.indexOf("https://example.com/marker")), ["https://example.com/clip"]);
  });

  it("loads older history once per page as the reader reaches the top, without duplicates, keeping their place", async () => {
    await control({ action: "history", conversationId: NIGHT_OWLS, count: 100, senderIds: [NYX, KESTREL] });
    await click(`[data-conversation-id="${NIGHT_OWLS}"]`);
    await waitFor(async () => (await threadCount()) === 50, { what: "the newest page" });
    const before = (await commandsSent("FETCH_HISTORY")).filter((d) => d.conversation_id === NIGHT_OWLS).length;

    for (const expected of [100, 150, 160]) {
      // Several scroll events at the very top before the page arrives, as a wheel gives.
      const anchor = await program.execute(`
        const area = document.querySelector("[data-testid=chat-messages]");
        for (let i = 0; i < 5; i++) { area.scrollTop = 0; area.dispatchEvent(new Event("scroll")); }
        const first = area.querySelector("[data-message-id]");
        return { id: first.dataset.messageId, top: first.getBoundingClientRect().top };`);
      await waitFor(async () => (await threadCount()) === expected, { what: `${expected} messages` });
      const top = await program.execute(
        "return document.querySelector(`[data-message-id='${arguments[0]}']`).getBoundingClientRect().top",
        anchor.id,
      );
      assert.ok(Math.abs(top - anchor.top) < 2, `the message read last stays in place (${anchor.top} -> ${top})`);
    }
    // 160 is every message once: a page shown twice would have made it more.
    assert.equal(await threadCount(), 160);
    const fetched = (await commandsSent("FETCH_HISTORY")).filter((d) => d.conversation_id === NIGHT_OWLS);
    assert.equal(fetched.length - before, 3, "one request per older page");
  });

  it("accepts one message request and declines another", async () => {
    const bramble = await peer(BRAMBLE);
    await waitFor(() => text("[data-request-id]"), { what: "the seeded request" });
    const { request_id: fromJuno } = await control({
      action: "dm-request",
      requesterId: JUNO,
      recipientId: ADA,
      content: "2v2 later?",
    });
    await waitFor(() => text(`[data-request-id="${fromJuno}"]`), { what: "the new request" });
    assert.match(await text(`[data-request-id="${fromJuno}"]`), /Juno.*2v2 later\?/);

    const seeded = await program.execute(
      "return [...document.querySelectorAll('[data-request-id]')].map((el) => el.dataset.requestId).find((id) => id !== arguments[0])",
      fromJuno,
    );
    await click(`[data-request-id="${seeded}"] button:first-of-type`);
    await bramble.event("DM_APPROVED", (d) => d.request_id === seeded);
    await waitFor(
      () => program.execute("return !document.querySelector(arguments[0])", `[data-request-id="${seeded}"]`),
      { what: "the accepted request to go" },
    );
    await waitFor(() => text(`[data-conversation-id="${conversationId(4)}"]`), {
      what: "the accepted conversation in the list",
    });

    await click(`[data-request-id="${fromJuno}"] button:last-of-type`);
    await waitFor(() => program.execute("return !document.querySelector('[data-request-id]')"), {
      what: "the declined request to go",
    });
    assert.equal((await commandsSent("REJECT_DM")).at(-1).request_id, fromJuno);
  });

  it("keeps a conversation usable while the gateway drops and comes back: a send meanwhile fails visibly, once", async () => {
    await click(`[data-conversation-id="${DM_WITH_NYX}"]`);
    await waitFor(async () => (await threadIds()).length >= 5, { what: "the conversation" });
    await control({ action: "drop" });
    await typeInto(composer, "are you there?", { enter: true });
    await waitFor(() => text("section[aria-label] [role=alert]"), { what: "the failed send's line" });
    assert.equal(
      await program.execute("return document.querySelector(arguments[0]).value", composer),
      "are you there?",
    );
    assert.equal((await commandsSent("SEND_MESSAGE")).filter((d) => d.content === "are you there?").length, 0);

    // Back after the reconnection wait: a message from Nyx arrives again.
    const nyx = await peer(NYX);
    let n = 0;
    await waitFor(
      async () => {
        await nyx.say(DM_WITH_NYX, `ping ${++n}`);
        return await program.execute(
          "return [...document.querySelectorAll('[data-message-id]')].some((el) => /^ping \\d+$/.test(el.textContent))",
        );
      },
      { what: "the program to hear Nyx again", timeout: 20000, interval: 1000 },
    );
    await typeInto(composer, "", { enter: true });
    await nyx.event("MESSAGE_CREATE", (d) => d.message.content === "are you there?");
    await waitFor(() => program.execute("return !document.querySelector('section[aria-label] [role=alert]')"), {
      what: "the failure line to go",
    });
    assert.equal((await commandsSent("SEND_MESSAGE")).filter((d) => d.content === "are you there?").length, 1);
    assert.equal(await program.execute("return document.querySelector(arguments[0]).value", composer), "");
  });
});

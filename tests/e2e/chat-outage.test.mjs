// Chat in the real program through gateway outages against tools/fake-service: the thread says it
// is offline (also as soon as the page hears that the network went) and when it is back, catches up with what was written meanwhile, and a message whose
// acknowledgement was lost with the connection is never sent twice.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chatPeer, gatewayControl } from "./lib/chatPeer.mjs";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startSignedIn } from "./lib/session.mjs";
import { find, keys, press, type } from "./lib/ui.mjs";

const ADA = "aaaaaaaa-0000-4000-8000-000000000001";
const NYX = "aaaaaaaa-0000-4000-8000-000000000002";
const DM_WITH_NYX = "cccccccc-0000-4000-8000-000000000001";
const composer = "section[aria-label] form textarea";

let fake;
let program;
let nyx;

before(async () => {
  ({ program, fake } = await startSignedIn());
  await dismissIntro(program);
  await waitFor(() => program.execute("return !!document.querySelector('aside button[aria-label=\"Messages\"]')"), {
    what: "the rail",
    timeout: 15000,
  });
  await click('aside button[aria-label="Messages"]');
  await waitFor(
    () => program.execute("return !!document.querySelector(arguments[0])", `[data-conversation-id="${DM_WITH_NYX}"]`),
    {
      what: "the conversation list",
      timeout: 15000,
    },
  );
  await click(`[data-conversation-id="${DM_WITH_NYX}"]`);
  await waitFor(async () => (await messages()).length >= 3, { what: "the conversation" });
  nyx = await chatPeer(fake.urls, NYX);
});

after(async () => {
  nyx?.close();
  await program?.close();
  await fake?.close();
});

const control = (body) => gatewayControl(fake.urls, body);

async function commandsSent(name) {
  const { requests } = await (await fetch(`${fake.urls.rest}/__test/requests`)).json();
  return requests.filter((r) => r.service === "gateway" && r.method === "OP6" && r.path === name).map((r) => r.body);
}

const click = async (selector) => press(program, await find(program, { selector }));
const messages = () =>
  program.execute(
    "return [...document.querySelectorAll('[data-testid=chat-messages] [data-message-id]')].map((el) => el.textContent)",
  );
const connectionNotice = () =>
  program.execute("return document.querySelector('section[aria-label] [data-connection]')?.textContent ?? null");

describe("chat through outages", () => {
  it("says it is offline, and once back shows what was written meanwhile", async () => {
    await control({ action: "settings", refuseConnections: true });
    await control({ action: "drop", userId: ADA });
    await waitFor(async () => (await connectionNotice()) === "Chat is offline. Reconnecting…", {
      what: "the offline notice",
    });
    // Nyx is still connected and writes while the program cannot hear.
    await nyx.say(DM_WITH_NYX, "written during the outage");
    await control({ action: "settings", refuseConnections: false });
    await waitFor(async () => (await messages()).includes("written during the outage"), {
      what: "the message written during the outage",
      timeout: 40000,
      interval: 500,
    });
    await waitFor(async () => (await connectionNotice()) === null, { what: "the notice to go once back" });
    assert.equal((await messages()).filter((t) => t === "written during the outage").length, 1);
  });

  it("says it is offline as soon as the network goes, and is back when it returns", async () => {
    // The service stays reachable and answers heartbeats: only the page's network events tell.
    await program.execute("window.dispatchEvent(new Event('offline'))");
    await waitFor(async () => (await connectionNotice()) === "Chat is offline. Reconnecting…", {
      what: "the offline notice",
    });
    await program.execute("window.dispatchEvent(new Event('online'))");
    await waitFor(async () => (await connectionNotice()) === null, { what: "the notice to go once back" });
  });

  it("sends a message whose acknowledgement was lost only once, however often the user retries", async () => {
    await control({ action: "drop-before-ack", command: "SEND_MESSAGE" });
    await click(composer);
    await type(program, "only once please");
    await keys(program, "Enter");
    await waitFor(() => program.execute("return !!document.querySelector('section[aria-label] [role=alert]')"), {
      what: "the failed send's line",
    });
    await waitFor(async () => (await connectionNotice()) === null, {
      what: "the connection to come back",
      timeout: 40000,
      interval: 500,
    });
    // The text is still in the field: the user sends again.
    assert.equal(
      await program.execute("return document.querySelector(arguments[0]).value", composer),
      "only once please",
    );
    await click(composer);
    await keys(program, "Enter");
    await waitFor(
      async () => (await program.execute("return document.querySelector(arguments[0]).value", composer)) === "",
      {
        what: "the retry to succeed",
      },
    );
    const { messages: history } = await nyx.command("FETCH_HISTORY", { conversation_id: DM_WITH_NYX });
    assert.equal(history.filter((m) => m.content === "only once please").length, 1, "the service holds it once");
    assert.equal((await commandsSent("SEND_MESSAGE")).filter((d) => d.content === "only once please").length, 1);
    await waitFor(async () => (await messages()).filter((t) => t === "only once please").length === 1, {
      what: "the message in the thread",
    });
  });
});

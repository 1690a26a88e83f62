// A service that holds an answer and never sends it, in the real program against tools/fake-service:
// the feed stops loading once the request times out and says it did not load, a like puts back
// the mark it flipped and sends the next press; the feed loads again once the service answers.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startFakeOnBuildPorts, startSignedIn } from "./lib/session.mjs";
import { find, press } from "./lib/ui.mjs";

// Beyond the request time-out (15 s), with room for a loaded machine.
const PAST_TIME_OUT = 40000;

let fake;
let program;

before(async () => {
  fake = await startFakeOnBuildPorts();
  await steer("feed", { moments: 3 });
  await stall("UnifiedFeed");
  ({ program } = await startSignedIn({ fake }));
  await dismissIntro(program);
});

after(async () => {
  await program?.close();
  await fake?.close();
});

/** A test-only route of the fake. */
async function steer(route, body) {
  const response = await fetch(`${fake.urls.rest}/__test/${route}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  assert.ok(response.ok, `${route}: ${response.status}`);
}

/** Holds the next request of the operation unanswered. */
const stall = (operationName) => steer("failures", { service: "graphql", operationName, stall: true });

const requests = async (operationName) =>
  (await (await fetch(`${fake.urls.rest}/__test/requests`)).json()).requests.filter(
    (r) => r.operationName === operationName,
  );
const feedText = () => program.execute("return document.querySelector('[data-feed-surface]')?.textContent ?? null");
const click = async (selector) => press(program, await find(program, { selector }, { timeout: 15000 }));
const pressed = (selector) =>
  program.execute("return document.querySelector(arguments[0])?.getAttribute('aria-pressed') ?? null", selector);

describe("a stalled service", () => {
  it('stops loading the feed and says it did not load; "Try again" then loads it', async () => {
    await click('aside button[aria-label="Home"]');
    await waitFor(async () => (await requests("UnifiedFeed")).length === 1, { what: "the held feed request" });
    assert.match((await feedText()) ?? "", /Loading your progress…/);
    await waitFor(async () => /The feed didn't load\. Try again\./.test((await feedText()) ?? ""), {
      what: "the feed's failure",
      timeout: PAST_TIME_OUT,
    });
    await press(program, await find(program, { role: "button", name: "Try again" }));
    await waitFor(() => program.execute("return !!document.querySelector('[data-feed-slide]')"), {
      what: "the slides once the service answers",
      timeout: 15000,
    });
  });

  it("puts back a like whose answer never comes, and sends the next press", async () => {
    const postId = await program.execute(
      "return document.querySelector('[data-post-id] [data-action=\"like\"][aria-pressed=\"false\"]').closest('[data-post-id]').dataset.postId",
    );
    const like = `[data-post-id="${postId}"] [data-action="like"]`;
    await program.execute(
      "document.querySelector(arguments[0]).scrollIntoView({ block: 'start' })",
      `[data-post-id="${postId}"]`,
    );
    await waitFor(
      () =>
        program.execute(
          "const r = document.querySelector(arguments[0]).getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight",
          like,
        ),
      { what: "the Moment in view" },
    );
    await stall("LikePost");
    await click(like);
    assert.equal(await pressed(like), "true");
    await waitFor(async () => (await pressed(like)) === "false", {
      what: "the like to be put back",
      timeout: PAST_TIME_OUT,
    });
    await click(like);
    await waitFor(async () => (await requests("LikePost")).length === 2, { what: "the second like" });
    assert.equal(await pressed(like), "true");
  });
});

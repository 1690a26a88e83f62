// The home feed in the real program against tools/fake-service: cards page in as the list is
// scrolled (the fake logs each page's cursor) without rebuilding the slides already there, a
// video plays only while its slide is the active one and rewinds when left, a like is still
// there after a reload, share puts the public link on the clipboard, and comments load in the
// panel beside the feed.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startFakeOnBuildPorts, startSignedIn } from "./lib/session.mjs";

const POST = (n) => `bbbbbbbb-0000-4000-8000-${String(n).padStart(12, "0")}`;
const WEB_ORIGIN = "https://voram.gg";

let fake;
let program;

before(async () => {
  fake = await startFakeOnBuildPorts();
  const added = await fetch(`${fake.urls.rest}/__test/feed`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ moments: 100 }),
  });
  assert.equal(added.status, 200);
  ({ program } = await startSignedIn({ fake }));
  await dismissIntro(program);
  await openHome();
});

after(async () => {
  await program?.close();
  await fake?.close();
});

async function openHome() {
  await waitFor(() => exists('aside button[aria-label="Home"]'), { what: "the navigation rail", timeout: 15000 });
  await click('aside button[aria-label="Home"]');
  await waitFor(() => exists("[data-feed-slide]"), { what: "the first slides", timeout: 15000 });
}

const exists = (selector) => program.execute("return !!document.querySelector(arguments[0])", selector);
const element = async (selector) =>
  Object.values(await program.session("POST", "/element", { using: "css selector", value: selector }))[0];
const click = async (selector) => program.session("POST", `/element/${await element(selector)}/click`, {});
const slideCount = () => program.execute("return document.querySelectorAll('[data-feed-slide]').length");
/** Scrolls the list so that slide `index` fills it, as a fling would, and waits until it does. */
async function showSlide(index) {
  await program.execute(
    "document.querySelectorAll('[data-feed-slide]')[arguments[0]].scrollIntoView({ block: 'start' })",
    index,
  );
  await waitFor(
    () =>
      program.execute(
        "const slide = document.querySelectorAll('[data-feed-slide]')[arguments[0]];" +
          "return Math.abs(slide.getBoundingClientRect().top - slide.parentElement.getBoundingClientRect().top) < 1",
        index,
      ),
    { what: `slide ${index} in place` },
  );
}
const feedRequests = async () =>
  (await (await fetch(`${fake.urls.rest}/__test/requests`)).json()).requests.filter(
    (r) => r.operationName === "UnifiedFeed",
  );
const inSlide = (postId, selector) => `[data-post-id="${postId}"] ${selector}`;

/** What a real Ctrl+V pastes into a scratch field of the page. */
async function pastedText() {
  await program.execute(
    "const f = document.createElement('textarea'); f.id = 'paste-here'; f.style.cssText = 'position: fixed; top: 0; left: 0'; document.body.append(f); f.focus({ preventScroll: true })",
  );
  await program.session("POST", "/actions", {
    actions: [
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: "\uE009" },
          { type: "keyDown", value: "v" },
          { type: "keyUp", value: "v" },
          { type: "keyUp", value: "\uE009" },
        ],
      },
    ],
  });
  await program.session("DELETE", "/actions");
  return program.execute("const f = document.getElementById('paste-here'); f.remove(); return f.value");
}

/** Resident memory of the program's web processes, in MiB. */
function webProcessMemory() {
  let kib = 0;
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const environ = readFileSync(`/proc/${entry}/environ`, "latin1");
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, "latin1");
      if (!environ.includes(`HOME=${program.home.env.HOME}\0`) || !cmdline.includes("WebKitWebProcess")) continue;
      kib += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${entry}/status`, "utf8"))?.[1] ?? 0);
    } catch {
      // The process ended while we looked.
    }
  }
  return Math.round(kib / 1024);
}

describe("the home feed", () => {
  it("plays a video only while its slide is active and rewinds it when left", async () => {
    const video = inSlide(POST(2), "video");
    await showSlide(1);
    await waitFor(
      () =>
        program.execute(
          "const v = document.querySelector(arguments[0]); return !!v && !v.paused && v.currentTime > 0.2",
          video,
        ),
      {
        what: "the video to play",
        timeout: 15000,
      },
    );
    await showSlide(2);
    await waitFor(
      () =>
        program.execute(
          "const v = document.querySelector(arguments[0]); return v.paused && v.currentTime === 0",
          video,
        ),
      {
        what: "the video to pause at its start",
      },
    );
    assert.equal(await program.execute("return document.querySelector(arguments[0]).muted", video), true);
    await showSlide(0);
  });

  it("pages in as the list scrolls, keeping the slides it has", async (t) => {
    await program.execute("window.__firstSlide = document.querySelector('[data-feed-slide]')");
    const before = webProcessMemory();
    for (let shown = 0; shown < 100;) {
      const count = await slideCount();
      await showSlide(count - 1);
      await waitFor(async () => (await slideCount()) > count, { what: `more than ${count} slides`, timeout: 15000 });
      shown = await slideCount();
    }
    const cursors = (await feedRequests()).map((r) => r.body.variables.after).filter(Boolean);
    assert.ok(cursors.length >= 19, `${cursors.length} later pages`);
    // Each later page continues from the one before it, once: the fake's cursors name positions.
    const positions = cursors.map((c) => Number(Buffer.from(c, "base64url").toString().slice(2)));
    assert.deepEqual(
      positions,
      positions.map((_, i) => 4 + 5 * i),
    );
    assert.ok((await feedRequests()).every((r) => r.body.variables.first === 5 && r.body.variables.surface === "HOME"));
    assert.equal(
      await program.execute(
        "return window.__firstSlide === document.querySelector('[data-feed-slide]') && window.__firstSlide.isConnected",
      ),
      true,
    );
    t.diagnostic(
      `web process memory: ${before} MiB at the start, ${webProcessMemory()} MiB after ${await slideCount()} cards`,
    );
    await showSlide(0);
  });

  it("shares the public link and loads the comments in the panel", async () => {
    await click(inSlide(POST(1), '[data-action="share"]'));
    await waitFor(
      async () =>
        (await (await fetch(`${fake.urls.rest}/__test/requests`)).json()).requests.some(
          (r) => r.operationName === "SharePost",
        ),
      { what: "the share to be sent" },
    );
    assert.equal(await pastedText(), `${WEB_ORIGIN}/m/${POST(1)}`);
    await click(inSlide(POST(1), '[data-action="comments"]'));
    await waitFor(
      () =>
        program
          .execute("return [...document.querySelectorAll('[data-comment-id]')].map((r) => r.textContent).join('|')")
          .then((t) => t.includes("That last flick though") && t.includes("GG")),
      {
        what: "the comments of the first Moment",
      },
    );
    await click('button[aria-label="Close comments"]');
    await waitFor(async () => !(await exists("[data-comments-post]")), { what: "the panel to close" });
  });

  it("keeps a like across a reload", async () => {
    const like = inSlide(POST(3), '[data-action="like"]');
    await showSlide(3);
    assert.equal(
      await program.execute("return document.querySelector(arguments[0]).getAttribute('aria-pressed')", like),
      "false",
    );
    await click(like);
    await waitFor(
      async () =>
        (await (await fetch(`${fake.urls.rest}/__test/requests`)).json()).requests.some(
          (r) => r.operationName === "LikePost",
        ),
      { what: "the like to be sent" },
    );
    await program.session("POST", "/refresh", {});
    await program.pageLoaded();
    await dismissIntro(program).catch(() => {});
    await openHome();
    await waitFor(() => exists(like), { what: "the liked Moment" });
    assert.equal(
      await program.execute("return document.querySelector(arguments[0]).getAttribute('aria-pressed')", like),
      "true",
    );
    assert.equal(await program.execute("return document.querySelector(arguments[0]).textContent", like), "♥10");
  });
});

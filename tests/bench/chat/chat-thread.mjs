// Benchmark (not a test): the chat thread in the real program with a conversation of 5,000
// messages. It opens the conversation, reads all of its history back a page at a time as a reader
// scrolling up would, then takes 100 messages from a second user within one second. Reported:
// the longest gap between two painted frames in each phase (a requestAnimationFrame loop in the
// page) and how many frames took over 50 ms, the time each phase took, how many message rows the
// page holds, and the resident memory of the page's web process and of the
// whole program at the end.
//
//   cmake --build build-test --target voram
//   bash scripts/test-env.sh node tests/bench/chat/chat-thread.mjs
import { readFileSync, readdirSync } from "node:fs";
import { chatPeer } from "../../e2e/lib/chatPeer.mjs";
import { waitFor } from "../../e2e/lib/driver.mjs";
import { dismissIntro, startSignedIn } from "../../e2e/lib/session.mjs";

const NYX = "aaaaaaaa-0000-4000-8000-000000000002";
const KESTREL = "aaaaaaaa-0000-4000-8000-000000000003";
const NIGHT_OWLS = "cccccccc-0000-4000-8000-000000000002";
const SEEDED = 60;
const TOTAL = 5000;
const BURST = 100;

/** pid -> { ppid, name, rssKiB } of every process. */
function processes() {
  const table = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, "utf8");
      table.set(Number(entry), {
        ppid: Number(/PPid:\s+(\d+)/.exec(status)[1]),
        name: /Name:\s+(\S+)/.exec(status)[1],
        rssKiB: Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0),
      });
    } catch {}
  }
  return table;
}

function memory(rootPid) {
  const table = processes();
  const inTree = (pid) => {
    for (let p = pid; p; p = table.get(p)?.ppid) if (p === rootPid) return true;
    return false;
  };
  const tree = [...table].filter(([pid]) => inTree(pid)).map(([, p]) => p);
  const mib = (kib) => Math.round(kib / 102.4) / 10;
  return {
    webProcessMiB: mib(tree.filter((p) => p.name.startsWith("WebKitWebProces")).reduce((s, p) => s + p.rssKiB, 0)),
    programTreeMiB: mib(tree.reduce((s, p) => s + p.rssKiB, 0)),
  };
}

const { program, fake } = await startSignedIn();
const peer = await chatPeer(fake.urls, NYX);
try {
  await fetch(`${fake.urls.rest}/__test/gateway`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({
      action: "history",
      conversationId: NIGHT_OWLS,
      count: TOTAL - SEEDED,
      senderIds: [NYX, KESTREL],
    }),
  });
  await dismissIntro(program);
  const element = async (selector) =>
    Object.values(await program.session("POST", "/element", { using: "css selector", value: selector }))[0];
  // The section may draw its list again meanwhile (a loading state while names load): retry.
  const click = (selector) =>
    waitFor(
      async () => {
        try {
          await program.session("POST", `/element/${await element(selector)}/click`, {});
          return true;
        } catch {
          return false;
        }
      },
      { timeout: 15000, what: selector },
    );
  await waitFor(() => program.execute("return !!document.querySelector('aside button[aria-label=\"Messages\"]')"), {
    timeout: 15000,
  });
  await click('aside button[aria-label="Messages"]');
  await waitFor(
    () => program.execute("return !!document.querySelector(arguments[0])", `[data-conversation-id="${NIGHT_OWLS}"]`),
    { timeout: 15000 },
  );

  // Frame gaps, kept in the page: reset at the start of each phase.
  await program.execute(`
    window.__frames = { gaps: [], last: 0 };
    const tick = (t) => { const f = window.__frames; if (f.last) f.gaps.push(t - f.last); f.last = t; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);`);
  const resetFrames = () => program.execute("window.__frames.gaps = []; window.__frames.last = 0;");
  const longestGap = () => program.execute("return Math.round(Math.max(0, ...window.__frames.gaps) * 10) / 10");
  // Frames that took longer than 50 ms: one long gap can be the machine, many are the page.
  const slowFrames = () =>
    program.execute("const g = window.__frames.gaps; return `${g.filter((x) => x > 50).length} of ${g.length}`");
  // One cheap read per poll, so that the polling itself costs the page next to nothing: the
  // number of messages the thread holds (only those near the view are in the page).
  const countScript =
    "Number(document.querySelector('[data-testid=chat-messages] [role=listitem]')?.getAttribute('aria-setsize') ?? 0)";
  const count = () => program.execute(`return ${countScript}`);
  const rowsInPage = () =>
    program.execute("return document.querySelectorAll('[data-testid=chat-messages] [role=listitem]').length");
  const results = {};

  // What frames cost here with nothing happening in the page (a loaded machine draws slowly too).
  await resetFrames();
  await new Promise((r) => setTimeout(r, 2000));
  results.idle = { longestFrameGapMs: await longestGap(), slowFrames: await slowFrames() };

  await resetFrames();
  let started = Date.now();
  await click(`[data-conversation-id="${NIGHT_OWLS}"]`);
  await waitFor(async () => (await count()) === 50, { interval: 10 });
  results.open = {
    ms: Date.now() - started,
    longestFrameGapMs: await longestGap(),
    messages: await count(),
    ...memory(program.pid),
  };

  await resetFrames();
  started = Date.now();
  await waitFor(
    async () => {
      const n = await program.execute(`
        const area = document.querySelector("[data-testid=chat-messages]");
        area.scrollTop = 0; area.dispatchEvent(new Event("scroll"));
        return ${countScript};`);
      return n === TOTAL;
    },
    { interval: 100, timeout: 120000, what: "the whole history" },
  );
  results.readAllHistory = {
    ms: Date.now() - started,
    longestFrameGapMs: await longestGap(),
    slowFrames: await slowFrames(),
    messages: await count(),
    rowsInPage: await rowsInPage(),
  };

  // Back at the bottom, as a reader following the conversation.
  await program.execute(
    "const a = document.querySelector('[data-testid=chat-messages]'); a.scrollTop = a.scrollHeight;",
  );
  await resetFrames();
  started = Date.now();
  const sends = [];
  for (let i = 0; i < BURST; i++) {
    sends.push(peer.say(NIGHT_OWLS, `burst ${i + 1}`));
    await new Promise((r) => setTimeout(r, 1000 / BURST));
  }
  await Promise.all(sends);
  await waitFor(async () => (await count()) === TOTAL + BURST, { interval: 100, timeout: 120000, what: "the burst" });
  results.burstOf100In1s = {
    ms: Date.now() - started,
    longestFrameGapMs: await longestGap(),
    slowFrames: await slowFrames(),
    atBottom: await program.execute(
      "const a = document.querySelector('[data-testid=chat-messages]'); return a.scrollHeight - a.scrollTop - a.clientHeight < 2",
    ),
    rowsInPage: await rowsInPage(),
  };
  results.memoryAtEnd = memory(program.pid);
  console.log(JSON.stringify(results, null, 2));
} finally {
  peer.close();
  await program.close();
  await fake.close();
}

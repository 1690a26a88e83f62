// Benchmark (not a test): the chat thread in the real program with a conversation of 5,000
// messages. It opens the conversation, reads all of its history back a page at a time as a reader
// scrolling up would, then takes 100 messages from a second user within one second. Reported:
// the longest gap between two painted frames in each phase (a requestAnimationFrame loop in the
// page) and how many frames took over 50 ms, the time each phase took, how many message rows the
// page holds, for each message of the burst the time from its sending to the frame that draws it
// (median, p95, longest), and the resident memory of the page's web process and of the whole
// program: after opening the conversation and after reading it back, each after a full collection
// of the page's script objects once the memory has stopped falling, and at the end.
//
//   cmake --build build-test --target voram
//   bash scripts/test-env.sh node tests/bench/chat/chat-thread.mjs
import { readFileSync, readdirSync } from "node:fs";
import { chatPeer } from "../../e2e/lib/chatPeer.mjs";
import { waitFor } from "../../e2e/lib/driver.mjs";
import { dismissIntro, startSignedIn } from "../../e2e/lib/session.mjs";
import { useDesktopDisplay } from "../lib/display.mjs";

const NYX = "aaaaaaaa-0000-4000-8000-000000000002";
const KESTREL = "aaaaaaaa-0000-4000-8000-000000000003";
const NIGHT_OWLS = "cccccccc-0000-4000-8000-000000000002";
const SEEDED = 60;
const TOTAL = 5000;
const BURST = 100;
/** How long the web process's memory must hold still to count as settled. */
const SETTLE_MS = 4000;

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

/**
 * The memory after a full collection of the page's script objects, once it has stopped falling (the
 * engine hands freed pages back on timers of its own): sampled each second until it has not dropped
 * for SETTLE_MS, 30 s at most.
 */
async function settledMemory(program) {
  const rootPid = program.pid;
  await program.collectGarbage();
  let best = memory(rootPid);
  let since = Date.now();
  const deadline = Date.now() + 30000;
  while (Date.now() - since < SETTLE_MS && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 1000));
    const now = memory(rootPid);
    if (now.webProcessMiB < best.webProcessMiB - 0.5) since = Date.now();
    if (now.webProcessMiB < best.webProcessMiB) best = now;
  }
  return best;
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

await useDesktopDisplay();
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
  results.open.settled = await settledMemory(program);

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
  results.readAllHistory.settled = await settledMemory(program);
  results.readAllHistory.growthMiB =
    Math.round((results.readAllHistory.settled.webProcessMiB - results.open.settled.webProcessMiB) * 10) / 10;

  // Back at the bottom, as a reader following the conversation.
  await program.execute(
    "const a = document.querySelector('[data-testid=chat-messages]'); a.scrollTop = a.scrollHeight;",
  );
  // When each burst message's bubble first reaches the page, and the frame that draws it (the
  // first animation frame after), on the page's wall clock, which is the benchmark's too.
  await program.execute(`
    const drawn = (window.__drawn = {});
    const area = document.querySelector("[data-testid=chat-messages]");
    new MutationObserver(() => {
      const fresh = [];
      for (const bubble of area.querySelectorAll("[data-message-id]")) {
        const n = /^burst (\\d+)$/.exec(bubble.textContent)?.[1];
        if (n && !(n in drawn)) {
          drawn[n] = 0;
          fresh.push(n);
        }
      }
      if (fresh.length)
        requestAnimationFrame(() => {
          const t = performance.timeOrigin + performance.now();
          for (const n of fresh) drawn[n] = t;
        });
    }).observe(area, { childList: true, subtree: true });`);
  await resetFrames();
  started = Date.now();
  const sends = [];
  const sentAt = {};
  for (let i = 0; i < BURST; i++) {
    sentAt[i + 1] = Date.now();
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
  // The frame that draws the last messages may come after the count already shows them.
  await waitFor(
    async () => (await program.execute("return Object.values(window.__drawn).filter((t) => t > 0).length")) === BURST,
    { interval: 50, timeout: 10000, what: "the frames drawing the burst" },
  );
  const drawnAt = await program.execute("return window.__drawn");
  const latencies = Object.keys(sentAt)
    .map((n) => drawnAt[n] - sentAt[n])
    .sort((a, b) => a - b);
  const ms = (x) => Math.round(x * 10) / 10;
  results.burstOf100In1s.sentToDrawnMs = {
    drawn: Object.values(drawnAt).filter((t) => t > 0).length,
    median: ms(percentile(latencies, 50)),
    p95: ms(percentile(latencies, 95)),
    longest: ms(latencies.at(-1)),
  };
  results.memoryAtEnd = memory(program.pid);
  console.log(JSON.stringify(results, null, 2));
} finally {
  peer.close();
  await program.close();
  await fake.close();
}

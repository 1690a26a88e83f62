// Start-up to first paint and the round trip of a trivial command: the shell (set_branded_cursor
// through invoke) against a bare WebKitGTK program (one message with reply), side by side in one
// run, both started by WebKitWebDriver, and for the round trip both open at once taking turns in
// batches of calls. Run inside scripts/test-env.sh:
//
//   cmake --build build-test --target voram bench_bare_webkit
//   bash scripts/test-env.sh node tests/bench/startup_ipc/startup-ipc.mjs [runs]
//
// Both programs start with a hidden window; once the page has loaded, it asks its program to
// show the window and waits for two animation frames: "first paint" is then, measured from the
// moment the session (and so the program) was requested. The shell's own first screen is timed
// the same way: from the request to two frames after the sign-in screen's wheel is in the page
// (the availability check and the session read against tools/fake-service included), beside the
// bare program's first paint, the floor. Memory is the resident size of the program and its
// WebKit processes after the first paint.
import { readFileSync, readdirSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startProgram } from "../../e2e/lib/driver.mjs";
import { startFakeService } from "../../../tools/fake-service/main.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
const runs = Number(process.argv[2] ?? 7);
const calls = 2000;
const batches = 10;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const programs = {
  shell: {
    binary: join(root, "build-test/src/voram"),
    args: [],
    show: "window.__VORAM_IPC__.invoke('plugin:window|show', {})",
    call: "window.__VORAM_IPC__.invoke('set_branded_cursor', { enabled: true })",
    firstScreen: "[data-testid=provider-wheel]",
  },
  bare: {
    binary: join(root, "build-test/tests/bench/startup_ipc/bench_bare_webkit"),
    args: [join(root, "dist")],
    show: "window.webkit.messageHandlers.bare.postMessage('show')",
    call: "window.webkit.messageHandlers.bare.postMessage('x')",
  },
};

function treeRssKiB(pid) {
  const all = readdirSync("/proc").filter((e) => /^\d+$/.test(e));
  const parent = new Map();
  for (const p of all) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      parent.set(Number(p), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const inTree = (p) => {
    for (let q = p; q; q = parent.get(q)) if (q === pid) return true;
    return false;
  };
  let total = 0;
  for (const p of parent.keys()) {
    if (!inTree(p)) continue;
    try {
      const line = readFileSync(`/proc/${p}/status`, "utf8").match(/VmRSS:\s+(\d+)/);
      if (line) total += Number(line[1]);
    } catch {}
  }
  return total;
}

// Starts the program and measures start-up to the first paint and its memory then.
async function start(name) {
  const p = programs[name];
  const started = Date.now();
  const program = await startProgram({ binary: p.binary, args: p.args, waitForIpc: false });
  const painted = await program.executeAsync(`
    const done = arguments[arguments.length - 1];
    const shown = () => Promise.resolve(${p.show}).then(() =>
      requestAnimationFrame(() => requestAnimationFrame(() => done(performance.timeOrigin + performance.now()))));
    if (document.readyState === "complete") shown(); else addEventListener("load", shown);`);
  const screen = p.firstScreen && (await program.executeAsync(`
    const [selector, done] = arguments;
    const painted = () => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.timeOrigin + performance.now())));
    if (document.querySelector(selector)) painted();
    else new MutationObserver((_, observer) => {
      if (!document.querySelector(selector)) return;
      observer.disconnect();
      painted();
    }).observe(document, { childList: true, subtree: true });`, p.firstScreen));
  return { program, paint: painted - started, screen: screen ? screen - started : painted - started, rss: treeRssKiB(program.pid) };
}

// Mean time of one call over a batch, in ms.
function batch(name, program, count) {
  return program.executeAsync(`
    const done = arguments[arguments.length - 1];
    (async () => {
      const t = performance.now();
      for (let i = 0; i < ${count}; i++) await ${programs[name].call};
      done((performance.now() - t) / ${count});
    })();`);
}

// Both programs run at once and take turns, so that a busy machine weighs on both alike.
async function measure(order) {
  const started = {};
  for (const name of order) started[name] = await start(name);
  try {
    const perCall = { shell: [], bare: [] };
    for (const name of order) await batch(name, started[name].program, 100);
    for (let i = 0; i < batches; i++) {
      for (const name of order) perCall[name].push(await batch(name, started[name].program, calls / batches));
    }
    return Object.fromEntries(
      order.map((name) => {
        const { paint, screen, rss } = started[name];
        return [name, { paint, screen, rss, perCall: median(perCall[name]) }];
      }),
    );
  } finally {
    for (const name of order) await started[name].program.close();
  }
}

const results = { shell: [], bare: [] };
const fake = await startFakeService();
try {
  for (let i = 0; i < runs; i++) {
    const run = await measure(i % 2 ? ["bare", "shell"] : ["shell", "bare"]);
    for (const name of Object.keys(results)) results[name].push(run[name]);
  }
} finally {
  await fake.close();
}
const summary = {};
for (const [name, rs] of Object.entries(results)) {
  summary[name] = {
    paintMs: median(rs.map((r) => r.paint)),
    screenMs: median(rs.map((r) => r.screen)),
    rssMiB: median(rs.map((r) => r.rss)) / 1024,
    roundTripUs: median(rs.map((r) => r.perCall)) * 1000,
  };
}
console.log(`medians of ${runs} runs each (round trip: median of ${batches} batches of ${calls / batches} calls)`);
console.log("                        shell      bare     ratio");
const row = (label, key, digits) =>
  console.log(
    `${label.padEnd(22)}${summary.shell[key].toFixed(digits).padStart(8)}${summary.bare[key].toFixed(digits).padStart(10)}` +
      `${(summary.shell[key] / summary.bare[key]).toFixed(2).padStart(10)}`,
  );
row("start-up to paint, ms", "paintMs", 0);
row("to sign-in screen, ms", "screenMs", 0);
row("round trip, µs", "roundTripUs", 1);
row("memory after, MiB", "rssMiB", 0);

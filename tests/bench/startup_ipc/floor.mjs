// What the start-up benchmarks share: the shell and the bare WebKitGTK program (the floor), a start
// timed to the first paint and to a screen, and the memory of a program with its WebKit processes.
//
// Both programs start with a hidden window; once the page has loaded, it asks its program to show
// the window and waits for two animation frames: "first paint" is then, measured from the moment
// the session (and so the program) was requested. A screen is timed the same way, from the request
// to two frames after its selector is in the page.
import { readFileSync, readdirSync } from "node:fs";
import { loadavg } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startProgram } from "../../e2e/lib/driver.mjs";
import { startDisplay } from "../lib/display.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

export const programs = {
  shell: {
    binary: join(root, "build-test/src/voram"),
    args: [],
    show: "window.__VORAM_IPC__.invoke('plugin:window|show', {})",
    call: "window.__VORAM_IPC__.invoke('set_branded_cursor', { enabled: true })",
  },
  bare: {
    binary: join(root, "build-test/tests/bench/startup_ipc/bench_bare_webkit"),
    args: [join(root, "dist")],
    show: "window.webkit.messageHandlers.bare.postMessage('show')",
    call: "window.webkit.messageHandlers.bare.postMessage('x')",
  },
};

/**
 * The memory of `pid` and every process below it (WebKit's web and network processes), in KiB:
 * `rss` the resident sizes added up (libraries the processes share counted in each), `pss` the
 * proportional sizes (each shared page split among the processes sharing it).
 */
function treeMemoryKiB(pid) {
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
  const total = { rss: 0, pss: 0 };
  for (const p of parent.keys()) {
    if (!inTree(p)) continue;
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      total.rss += Number(rollup.match(/^Rss:\s+(\d+)/m)?.[1] ?? 0);
      total.pss += Number(rollup.match(/^Pss:\s+(\d+)/m)?.[1] ?? 0);
    } catch {}
  }
  return total;
}

/**
 * Starts `name` ("shell" or "bare"; `home`: folders of an earlier run) and times it: `paint` to the
 * first paint, `screen` to two frames after `screen` (a selector) is in the page (the first paint
 * without one), in ms; `marks` the page's start-up marks
 * ("voram:..." performance marks, "page" for the page's own start and "page loaded" for its load
 * event), in ms from the request.
 */
export async function startTimed(name, { screen: selector, home } = {}) {
  const p = programs[name];
  const started = Date.now();
  const program = await startProgram({ binary: p.binary, args: p.args, env: p.env, home, waitForIpc: false });
  // On a busy machine a start takes longer than WebDriver's usual half minute for a script.
  await program.session("POST", "/timeouts", { script: 300000 });
  // One script times both: a second script would come a WebDriver round trip later, and a screen
  // already in the page by then would be timed from then.
  const [painted, screen] = await program.executeAsync(
    `
    const [selector, done] = arguments;
    const twoFrames = () =>
      new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now()))));
    const inPage = () =>
      new Promise((resolve) => {
        if (!selector || document.querySelector(selector)) return resolve();
        new MutationObserver((_, observer) => {
          if (!document.querySelector(selector)) return;
          observer.disconnect();
          resolve();
        }).observe(document, { childList: true, subtree: true });
      });
    const loaded = new Promise((resolve) => document.readyState === "complete" ? resolve() : addEventListener("load", resolve));
    const shown = loaded.then(() => ${p.show});
    Promise.all([shown.then(twoFrames), Promise.all([shown, inPage()]).then(twoFrames)]).then(done);`,
    selector ?? null,
  );
  const marks = await program.execute(`
    const marks = performance.getEntriesByType("mark").filter((m) => m.name.startsWith("voram:"));
    const load = performance.getEntriesByType("navigation")[0]?.loadEventStart;
    return [["page", performance.timeOrigin], ["page loaded", performance.timeOrigin + load], ...marks.map((m) => [m.name, performance.timeOrigin + m.startTime])];`);
  return {
    program,
    paint: painted - started,
    screen: screen - started,
    // A mark set again later (the second window switch) keeps its first time.
    marks: Object.fromEntries(marks.reverse().map(([mark, at]) => [mark, at - started])),
  };
}

/**
 * The treeMemoryKiB of every program in `started` (name -> { program }), read one straight after the
 * other: a program measured while the other is not yet running would have the libraries they share
 * to itself and so a larger PSS.
 */
export function memoryOfAll(started) {
  return Object.fromEntries(Object.entries(started).map(([name, { program }]) => [name, treeMemoryKiB(program.pid)]));
}

/**
 * Calls `measure(order)` `runs` times, the programs' order changing every run, so that a busy
 * machine weighs on both alike; resolves each program's results, run by run. Prints the load
 * average before and after.
 */
export async function sideBySide(runs, measure) {
  const load = () =>
    loadavg()
      .map((l) => l.toFixed(1))
      .join(" ");
  console.log(`load average before: ${load()}`);
  // Each program gets a display of its own: on a shared one the window started second opens over
  // the first and takes the focus, and a shell page without the focus pauses and keeps buffers a
  // user's freshly started (focused) window lets go of.
  const displays = [];
  try {
    for (const program of Object.values(programs)) {
      displays.push(await startDisplay());
      program.env = { DISPLAY: displays.at(-1).display };
    }
    const results = { shell: [], bare: [] };
    for (let i = 0; i < runs; i++) {
      const run = await measure(i % 2 ? ["bare", "shell"] : ["shell", "bare"]);
      for (const name of Object.keys(results)) results[name].push(run[name]);
    }
    console.log(`load average after: ${load()}`);
    return results;
  } finally {
    for (const program of Object.values(programs)) delete program.env;
    for (const display of displays) await display.stop();
  }
}

/** Prints, for each row [label, value of one run's result, digits], both programs' medians and their ratio. */
export function printMedians(results, rows) {
  console.log(`${"".padEnd(28)}   shell      bare     ratio`);
  for (const [label, value, digits] of rows) {
    const [shell, bare] = [results.shell, results.bare].map((rs) => median(rs.map(value)));
    console.log(
      `${label.padEnd(28)}${shell.toFixed(digits).padStart(8)}${bare.toFixed(digits).padStart(10)}${(shell / bare).toFixed(2).padStart(10)}`,
    );
  }
}

/** Prints the median time from the request of each start-up mark the program's runs set, earliest first. */
export function printMarks(runs) {
  const names = [...new Set(runs.flatMap((r) => Object.keys(r.marks)))];
  const rows = names.map((name) => [name, median(runs.map((r) => r.marks[name]).filter((at) => at !== undefined))]);
  console.log("start-up marks of the shell, median ms from the request:");
  for (const [name, at] of rows.sort((a, b) => a[1] - b[1]))
    console.log(`  ${name.padEnd(34)}${at.toFixed(0).padStart(8)}`);
}

// Start-up to first paint and the round trip of a trivial command: the shell (set_branded_cursor
// through invoke) against a bare WebKitGTK program (one message with reply), side by side in one
// run, both started by WebKitWebDriver, and for the round trip both open at once taking turns in
// batches of calls. Run inside scripts/test-env.sh:
//
//   cmake --build build-test --target voram bench_bare_webkit
//   bash scripts/test-env.sh node tests/bench/startup_ipc/startup-ipc.mjs [runs]
//
// First paint and screens are timed as floor.mjs says. The shell's own first screen is the sign-in
// screen's wheel (the availability check and the session read against tools/fake-service
// included), beside the bare program's first paint, the floor. Memory is that of the program and its
// WebKit processes after the first screen (floor.mjs).
import { startFakeService } from "../../../tools/fake-service/main.mjs";
import { median, memoryOfAll, printMarks, printMedians, programs, sideBySide, startTimed } from "./floor.mjs";

const runs = Number(process.argv[2] ?? 7);
const calls = 2000;
const batches = 10;
// The shell's first screen: the sign-in screen's provider wheel.
const firstScreen = { shell: "[data-testid=provider-wheel]" };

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

// Both programs run at once, and take turns for the round trip.
async function measure(order) {
  const started = {};
  for (const name of order) started[name] = await startTimed(name, { screen: firstScreen[name] });
  try {
    for (const [name, memory] of Object.entries(memoryOfAll(started))) started[name].memory = memory;
    const perCall = { shell: [], bare: [] };
    for (const name of order) await batch(name, started[name].program, 100);
    for (let i = 0; i < batches; i++) {
      for (const name of order) perCall[name].push(await batch(name, started[name].program, calls / batches));
    }
    return Object.fromEntries(order.map((name) => [name, { ...started[name], perCall: median(perCall[name]) }]));
  } finally {
    for (const name of order) await started[name].program.close();
  }
}

const fake = await startFakeService();
let results;
try {
  results = await sideBySide(runs, measure);
} finally {
  await fake.close();
}
console.log(`medians of ${runs} runs each (round trip: median of ${batches} batches of ${calls / batches} calls)`);
printMedians(results, [
  ["start-up to paint, ms", (r) => r.paint, 0],
  ["to sign-in screen, ms", (r) => r.screen, 0],
  ["round trip, µs", (r) => r.perCall * 1000, 1],
  ["memory after, RSS MiB", (r) => r.memory.rss / 1024, 0],
  ["memory after, PSS MiB", (r) => r.memory.pss / 1024, 0],
]);
printMarks(results.shell);

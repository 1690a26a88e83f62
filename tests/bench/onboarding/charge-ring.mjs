// Benchmark (not a test): the frames a second the onboarding wizard draws with each charge ring,
// in the real program signed in as the fake service's newcomer. The 3D scene is timed from the
// moment its canvas is there until it ends or gives way (on a software rasteriser it gives way to
// the SVG ring after its first second), the SVG ring for three seconds after that, and the SVG
// ring of a program without WebGL for three seconds. Each figure is from a requestAnimationFrame
// loop in the page; the load average is printed before and after.
//
//   cmake --build build-test --target voram
//   bash scripts/test-env.sh node tests/bench/onboarding/charge-ring.mjs
import { loadavg } from "node:os";
import { sleep } from "../../e2e/lib/driver.mjs";
import { dismissIntro, NEWCOMER_ID, startFakeOnBuildPorts, startSignedIn } from "../../e2e/lib/session.mjs";
import { showWindow, waitUntil } from "../../e2e/lib/ui.mjs";
import { useDesktopDisplay } from "../lib/display.mjs";

const load = () =>
  loadavg()
    .map((l) => l.toFixed(1))
    .join(" ");

/**
 * Frames a second over `ms`, or until `until` (a condition in the page) holds. The loop is started
 * and read with plain scripts: while an asynchronous WebDriver script runs, the page draws no frames.
 */
async function frameRate(program, ms, until) {
  await program.execute(`
    const f = (window.__frames = { n: 0, stop: false });
    const tick = (now) => {
      if (f.stop) return;
      if (f.first === undefined) f.first = now;
      else (f.n++, (f.last = now));
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);`);
  const started = Date.now();
  while (Date.now() - started < ms && !(until && (await program.execute(until)))) await sleep(100);
  const { first, last, n } = await program.execute("const f = window.__frames; f.stop = true; return f;");
  return n ? { fps: (n * 1000) / (last - first), ms: last - first } : { fps: 0, ms: Date.now() - started };
}

const ringIs = (kind) => `return document.querySelector('[data-ring]')?.dataset.ring === '${kind}'`;

async function wizard(fake, env, measure) {
  const { program } = await startSignedIn({ userId: NEWCOMER_ID, fake, env });
  try {
    // A page draws frames only while its window is on screen.
    await showWindow(program);
    await dismissIntro(program);
    return await measure(program);
  } finally {
    await program.invoke("session_clear", {});
    await program.close();
  }
}

await useDesktopDisplay();
const fake = await startFakeOnBuildPorts();
try {
  console.log(`load average before: ${load()}`);
  const rows = [];
  await wizard(fake, {}, async (program) => {
    await waitUntil(program, ringIs("3d"), { wait: { timeout: 30000, what: "the 3D ring" } });
    rows.push([
      "3D scene",
      await frameRate(program, 5000, "return document.querySelector('[data-ring]')?.dataset.ring !== '3d'"),
    ]);
    const kind = await program.execute("return document.querySelector('[data-ring]')?.dataset.ring");
    if (kind === "svg") rows.push(["SVG ring after the 3D scene gave way", await frameRate(program, 3000)]);
    else console.log("the 3D scene kept going (a graphics card draws it)");
  });
  await wizard(fake, { VORAM_TEST_DISABLE_WEBGL: "1" }, async (program) => {
    await waitUntil(program, ringIs("svg"), { wait: { timeout: 30000, what: "the SVG ring" } });
    rows.push(["SVG ring without WebGL", await frameRate(program, 3000)]);
  });
  console.log(`load average after: ${load()}`);
  for (const [label, { fps, ms }] of rows)
    console.log(`${label.padEnd(40)}${fps.toFixed(1).padStart(6)} frames a second over ${Math.round(ms)} ms`);
} finally {
  fake.world.resetWorld();
  await fake.close();
}

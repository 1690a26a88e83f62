// Benchmark, not a test: a workspace of 64 docked panels in the real program. Measures one drag
// movement (the hit test, the drag state and the redraw of ghost and overlay, up to a forced
// style and layout; the page may put that work off to the next frame, so a movement's time is
// its event handler plus its share of that frame) and one tree push (a click that makes the workspace push its whole tree,
// until the native store announces the new revision).
//
//   bash scripts/test-env.sh node tests/bench/workspace/workspace-bench.mjs
import { waitFor } from "../../e2e/lib/driver.mjs";
import { dismissIntro, startSignedIn, VIEWER_ID } from "../../e2e/lib/session.mjs";
import { useDesktopDisplay } from "../lib/display.mjs";

const PANELS = 64;
const MOVES = 400;
const PUSHES = 100;
const SECTIONS = ["home", "flare", "circles", "messages", "profile"];

/** A balanced tree of `count` leaves, rows and columns taking turns. */
function tree(count, depth = 0, next = { n: 0 }) {
  if (count === 1) {
    const n = next.n++;
    return {
      kind: "leaf",
      id: `leaf-${n}`,
      tabs: [{ id: `panel-${n}`, section: SECTIONS[n % SECTIONS.length] }],
      active: 0,
    };
  }
  const half = Math.floor(count / 2);
  return {
    kind: "split",
    id: `split-${depth}-${next.n}`,
    dir: depth % 2 ? "col" : "row",
    children: [tree(half, depth + 1, next), tree(count - half, depth + 1, next)],
    sizes: [0.5, 0.5],
  };
}

const stats = (samples) => {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(3)} ms, p95 ${at(0.95).toFixed(3)} ms, max ${sorted.at(-1).toFixed(3)} ms (${samples.length} runs)`;
};

await useDesktopDisplay();
const { program, fake } = await startSignedIn();
try {
  await dismissIntro(program);
  await program.invoke("plugin:window|set_size", { value: { type: "Logical", width: 1920, height: 1080 } });
  await waitFor(() => program.execute("return !!document.querySelector('[data-leaf-id]')"), {
    timeout: 20000,
    what: "the workspace",
  });

  const value = { root: tree(PANELS), focused: "leaf-0", floating: [] };
  const { revision } = (await program.invoke("layout_get", { identity: VIEWER_ID })).ok.tree;
  await program.invoke("layout_set", {
    identity: VIEWER_ID,
    mutation: { kind: "tree", value, baseRevision: revision },
  });
  await waitFor(() => program.execute(`return document.querySelectorAll('[data-leaf-id]').length === ${PANELS}`), {
    what: "64 panels",
  });

  // A movement waits for a frame: 400 of them outlast the driver's usual 30 s for a script.
  await program.session("POST", "/timeouts", { script: 300000 });

  // A real press on the rail's Flare icon, dragged past the threshold and held.
  const icon = await program.execute(
    "const r = document.querySelector('aside button[aria-label=\"Flare\"]').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];",
  );
  const move = (x, y) => ({ type: "pointerMove", origin: "viewport", x: Math.round(x), y: Math.round(y), duration: 0 });
  const mouse = (actions) =>
    program.session("POST", "/actions", {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
    });
  await mouse([move(...icon), { type: "pointerDown", button: 0 }, move(icon[0] + 40, icon[1])]);
  await waitFor(() => program.execute("return !!document.querySelector('[data-drag-ghost]')"), { what: "the drag" });

  // Each movement goes to another panel and another zone, then style and layout are forced in
  // the next frame. Frame callbacks run in the order they were asked for: the first mark comes
  // before any the movement asks for, the second after them.
  const drag = await program.executeAsync(
    `const [moves, done] = arguments;
     const panels = [...document.querySelectorAll('[data-leaf-id]')].map((e) => e.getBoundingClientRect());
     const zones = [[0.1, 0.5], [0.9, 0.5], [0.5, 0.1], [0.5, 0.9], [0.5, 0.5]];
     const samples = [];
     let i = 0;
     const step = () => { try {
       const r = panels[(i * 7) % panels.length];
       const [fx, fy] = zones[i % zones.length];
       let frameStart = 0;
       requestAnimationFrame(() => (frameStart = performance.now()));
       const start = performance.now();
       window.dispatchEvent(new PointerEvent("pointermove", { clientX: r.x + r.width * fx, clientY: r.y + r.height * fy }));
       const handler = performance.now() - start;
       requestAnimationFrame(() => { try {
         document.querySelector('[data-drag-ghost]').getBoundingClientRect();
         document.querySelector('[data-drop-zone]')?.getBoundingClientRect();
         if (i >= 10) samples.push(handler + performance.now() - frameStart); // the first movements warm up
         if (++i < moves) setTimeout(step, 0); else done(samples);
       } catch (e) { done(String(e)); } });
     } catch (e) { done(String(e)); } };
     step();`,
    MOVES,
  );
  await mouse([move(icon[0], icon[1]), { type: "pointerUp", button: 0 }]);
  if (!Array.isArray(drag)) throw new Error(drag);

  // A click on the rail's Home icon: the workspace pushes its whole tree; timed until the
  // store's announcement of the new revision reaches the page.
  const push = await program.executeAsync(
    `const [identity, pushes, done] = arguments;
     const ipc = window.__VORAM_IPC__;
     const button = document.querySelector('aside button[aria-label="Home"]');
     const r = button.getBoundingClientRect();
     const at = { clientX: r.x + r.width / 2, clientY: r.y + r.height / 2, bubbles: true };
     let waiting = null;
     ipc.listen("layout:changed", (e) => e.payload.domain === "tree" && waiting?.());
     ipc.invoke("plugin:event|listen", { event: "layout:changed" }).then(async () => {
       const samples = [];
       for (let i = 0; i < pushes; i++) {
         const stored = new Promise((resolve) => (waiting = resolve));
         const start = performance.now();
         button.dispatchEvent(new PointerEvent("pointerdown", at));
         window.dispatchEvent(new PointerEvent("pointerup", at));
         await stored;
         samples.push(performance.now() - start);
       }
       done(samples);
     }).catch((e) => done(String(e)));`,
    VIEWER_ID,
    PUSHES,
  );
  if (!Array.isArray(push)) throw new Error(push);
  console.log(`workspace of ${PANELS} panels`);
  console.log(`  drag movement (hit test, state, ghost and overlay, style and layout): ${stats(drag)}`);
  console.log(`  tree push (a click on the rail until the stored revision is announced): ${stats(push)}`);
} finally {
  await program.close();
  await fake.close();
}

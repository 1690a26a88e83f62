// Benchmark, not a test: the branded cursor's work per pointer movement in the real program. The
// handler (edge check, sprite choice for the element under the pointer, one frame requested) runs
// for every move; the placing (one transform write) runs once per frame. Also shows that the
// element's layout box never moves: all motion is in the transform.
//
//   bash scripts/test-env.sh node tests/bench/cursor/cursor-bench.mjs
import { waitFor } from "../../e2e/lib/driver.mjs";
import { move } from "../../e2e/lib/ui.mjs";
import { dismissIntro, startSignedIn } from "../../e2e/lib/session.mjs";
import { useDesktopDisplay } from "../lib/display.mjs";

const MOVES = 20000;
const FRAMES = 200;

await useDesktopDisplay();
const { program, fake } = await startSignedIn();
try {
  await dismissIntro(program);
  await program.execute("localStorage.setItem('voram:desktop:cursor-mode', 'branded'); location.reload()");
  await program.pageLoaded();
  await waitFor(
    () =>
      program.execute("return document.readyState === 'complete' && !!document.querySelector('[data-cursor-sprite]')"),
    {
      what: "the reloaded page",
    },
  );
  await program.execute(`document.body.insertAdjacentHTML('beforeend',
    '<div style="position:fixed;left:200px;top:200px;z-index:9999"><button id="bench-target"><span>Go</span></button></div>')`);
  await move(program, { x: 220, y: 210 });
  await waitFor(() => program.execute("return !document.querySelector('[data-cursor-sprite]').hidden"), {
    what: "the sprite",
  });
  const result = await program.executeAsync(`
    const done = arguments[arguments.length - 1];
    const target = document.querySelector('#bench-target span');
    const cursor = document.querySelector('[data-cursor-sprite]');
    const moveTo = (i) => target.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, clientX: 200 + (i % 40), clientY: 210 }));
    const events = performance.now();
    for (let i = 0; i < ${MOVES}; i++) new PointerEvent('pointermove', { bubbles: true, clientX: i, clientY: 210 });
    const creating = performance.now() - events;
    const start = performance.now();
    for (let i = 0; i < ${MOVES}; i++) moveTo(i);
    const handlerUs = ((performance.now() - start - creating) / ${MOVES}) * 1000;
    const box = [cursor.offsetLeft, cursor.offsetTop];
    // The placing frames run, then the layout box is compared.
    let frames = 0;
    const frame = () => {
      moveTo(frames);
      requestAnimationFrame(() => {
        if (++frames < ${FRAMES}) frame();
        else done({ handlerUs, boxStill: cursor.offsetLeft === box[0] && cursor.offsetTop === box[1], transform: cursor.style.transform });
      });
    };
    frame();`);
  console.log(`pointer-move handler: ${result.handlerUs.toFixed(2)} µs per move (mean of ${MOVES})`);
  console.log(`last transform after ${FRAMES} placing frames: ${result.transform}`);
  console.log(`layout box unchanged by the moves: ${result.boxStill}`);
} finally {
  await program.close();
  await fake.close();
}

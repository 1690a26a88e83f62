// Benchmark (not a test): the home feed's memory in the real program over a feed of 100 cards and
// more, pictures with a video every fifth Moment. It pages down one card at a time with real
// PageDown presses, as a reader would, to the 100th card, then pages back up to the first.
// Reported: the memory of the page's web process (RSS and PSS) at the start, every 20 cards, at
// the end and back at the top, each as the page left it and again after a collection of its script
// objects; how many media elements hold an address at each point, and how many cards came into
// place before their picture was ready (a visible flash).
//
//   cmake --build build-test --target voram
//   bash scripts/test-env.sh node tests/bench/feed/feed-memory.mjs
import { readFileSync, readdirSync } from "node:fs";
import { waitFor } from "../../e2e/lib/driver.mjs";
import { dismissIntro, startFakeOnBuildPorts, startSignedIn } from "../../e2e/lib/session.mjs";
import { keys, press } from "../../e2e/lib/ui.mjs";
import { useDesktopDisplay } from "../lib/display.mjs";

const CARDS = 100;
const MARK_EVERY = 20;
// The seeded world has a few cards of its own; these come after them.
const ADDED = 110;
const VIDEO_EVERY = 5;
// Time for the page to drop what it let go of before memory is read.
const SETTLE_MS = 2000;

/** The processes under `pid`, its own included (any of its threads may have started one). */
function descendants(pid) {
  const children = [];
  try {
    for (const task of readdirSync(`/proc/${pid}/task`))
      children.push(
        ...readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ").filter(Boolean).map(Number),
      );
  } catch {}
  return [pid, ...children.flatMap(descendants)];
}

/** RSS and PSS of the program's web processes, in MiB. */
function webProcessMemory(rootPid) {
  let rss = 0;
  let pss = 0;
  for (const pid of descendants(rootPid)) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
    } catch {}
  }
  const mib = (kib) => Math.round(kib / 102.4) / 10;
  return { rssMiB: mib(rss), pssMiB: mib(pss) };
}

await useDesktopDisplay();
const fake = await startFakeOnBuildPorts();
const added = await fetch(`${fake.urls.rest}/__test/feed`, {
  method: "POST",
  headers: { "Content-Type": "application/json" },
  body: JSON.stringify({ moments: ADDED, videoEvery: VIDEO_EVERY }),
});
if (!added.ok) throw new Error(`seeding the feed failed: ${added.status}`);
const { program } = await startSignedIn({ fake });
try {
  await dismissIntro(program);
  await waitFor(() => program.execute("return !!document.querySelector('aside button[aria-label=\"Home\"]')"), {
    timeout: 15000,
  });
  await press(
    program,
    await program.session("POST", "/element", { using: "css selector", value: 'aside button[aria-label="Home"]' }),
  );
  await waitFor(
    () => program.execute("return !!document.querySelector('[data-feed-slide] img, [data-feed-slide] video')"),
    {
      what: "the first slide",
      timeout: 15000,
    },
  );

  /** Whether slide `index` fills the list, and whether its media are ready to be drawn. */
  const slideState = (index) =>
    program.execute(
      `const slide = document.querySelectorAll('[data-feed-slide]')[arguments[0]];
       if (!slide) return { inPlace: false };
       const top = slide.getBoundingClientRect().top - slide.parentElement.getBoundingClientRect().top;
       const ready = [...slide.querySelectorAll('img, video')].every((m) =>
         m.tagName === 'IMG' ? m.complete && m.naturalWidth > 0 : m.readyState >= 1);
       return { inPlace: Math.abs(top) < 1, ready };`,
      index,
    );
  const holding = () =>
    program.execute(`const list = [...document.querySelectorAll('[data-feed-slide] img, [data-feed-slide] video')];
      return { pictures: list.filter((m) => m.tagName === 'IMG' && m.getAttribute('src')).length,
               videos: list.filter((m) => m.tagName === 'VIDEO' && m.getAttribute('src')).length };`);
  const marks = [];
  // Each reading is taken twice: as the page left it, and right after a full collection of its
  // script objects (what the engine would otherwise get to on its own some time later).
  const mark = async (label) => {
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    const asLeft = webProcessMemory(program.pid);
    await program.collectGarbage();
    marks.push({ at: label, ...asLeft, collected: webProcessMemory(program.pid), ...(await holding()) });
  };

  // The keys scroll what the pointer last pressed: a spot of the first slide beside its card.
  const slideRect = await program.execute(
    "const r = document.querySelector('[data-feed-slide]').getBoundingClientRect(); return { x: r.x, y: r.y, height: r.height }",
  );
  await press(program, { x: slideRect.x + 4, y: slideRect.y + slideRect.height / 2 });
  await waitFor(async () => (await slideState(0)).ready, { what: "the first card's media", timeout: 15000 });
  await mark("card 1");

  let flashes = 0;
  const moveTo = async (index, key) => {
    await keys(program, key);
    let state;
    await waitFor(async () => (state = await slideState(index)).inPlace, {
      what: `card ${index + 1} in place`,
      timeout: 20000,
    });
    if (!state.ready) flashes++;
    await waitFor(async () => (await slideState(index)).ready, { what: `card ${index + 1}'s media`, timeout: 20000 });
  };
  const started = Date.now();
  for (let index = 1; index < CARDS; index++) {
    await moveTo(index, "PageDown");
    if ((index + 1) % MARK_EVERY === 0) await mark(`card ${index + 1}`);
  }
  const downMs = Date.now() - started;
  const flashesDown = flashes;
  flashes = 0;
  for (let index = CARDS - 2; index >= 0; index--) await moveTo(index, "PageUp");
  await mark("back at card 1");

  const first = marks[0];
  const grown = (at, from) => ({
    rssMiB: Math.round((at.rssMiB - from.rssMiB) * 10) / 10,
    pssMiB: Math.round((at.pssMiB - from.pssMiB) * 10) / 10,
  });
  const growth = (at) => ({ ...grown(at, first), collected: grown(at.collected, first.collected) });
  console.log(
    JSON.stringify(
      {
        cards: CARDS,
        pagingDownMs: downMs,
        cardsShownBeforeTheirMediaWereReady: { goingDown: flashesDown, comingBack: flashes },
        marks,
        growth: { atCard100: growth(marks.at(-2)), backAtTop: growth(marks.at(-1)) },
      },
      null,
      2,
    ),
  );
} finally {
  await program.close();
  await fake.close();
}

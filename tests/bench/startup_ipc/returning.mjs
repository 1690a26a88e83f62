// A returning user's start and the memory of a full workspace, beside the bare WebKitGTK program
// (the floor) started in the same run. Run inside scripts/test-env.sh:
//
//   cmake --build build-test --target voram bench_bare_webkit
//   bash scripts/test-env.sh node tests/bench/startup_ipc/returning.mjs [runs]
//
// The seeded viewer signs in once against tools/fake-service; every run then starts the shell on a
// copy of those folders, so it restores the session from the keyring (one refresh) and draws the
// stored workspace. The floor starts as warm: every run gives it a copy of the folders of one
// earlier run of its own (its WebKit and shader caches). Start-up is timed as floor.mjs says, to two frames after the home feed's first
// card is in the workspace (the start-up intro still plays over it). Memory is that of the program
// and its WebKit processes then (floor.mjs), and again once three panels are torn off into their
// own windows (pointer presses on "Pop out to window") and each window shows its section; the
// floor is the bare program's window after its first paint, and again once it has opened three
// more windows of the panel windows' size and each has loaded the page.
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { waitFor } from "../../e2e/lib/driver.mjs";
import { find, press } from "../../e2e/lib/ui.mjs";
import { dismissIntro, startFakeOnBuildPorts, startSignedIn, VIEWER_ID } from "../../e2e/lib/session.mjs";
import { memoryOfAll, printMarks, printMedians, sideBySide, startTimed } from "./floor.mjs";

const runs = Number(process.argv[2] ?? 7);
const workspace = "[data-leaf-id] [data-feed-slide]";
const TORN = ["flare", "circles", "messages"];

/** A copy of an earlier run's folders, so that every run starts from the same stored state. */
function copyHome(folders) {
  const home = mkdtempSync(join(tmpdir(), "voram-bench-"));
  // The runtime folder holds the ended run's socket: each run makes its own.
  cpSync(folders.home, home, {
    recursive: true,
    filter: (path) => !path.startsWith(`${folders.env.XDG_RUNTIME_DIR}/`),
  });
  const moved = (path) => join(home, path.slice(folders.home.length));
  return {
    home,
    env: Object.fromEntries(Object.entries(folders.env).map(([k, v]) => [k, moved(v)])),
    log: moved(folders.log),
  };
}

const leaf = (section) => ({
  kind: "leaf",
  id: `leaf-${section}`,
  tabs: [{ id: `panel-${section}`, section }],
  active: 0,
});

/** Ends the intro, docks three sections beside home, tears them off and waits until every panel window shows its section. */
async function tearOffThree(program) {
  await dismissIntro(program);
  const main = await program.windowHandle();
  const { revision } = (await program.invoke("layout_get", { identity: VIEWER_ID })).ok.tree;
  const children = ["home", ...TORN].map(leaf);
  const value = {
    root: { kind: "split", id: "split", dir: "row", children, sizes: children.map(() => 1) },
    focused: "leaf-home",
    floating: [],
  };
  await program.invoke("layout_set", {
    identity: VIEWER_ID,
    mutation: { kind: "tree", value, baseRevision: revision },
  });
  for (const [i, section] of TORN.entries()) {
    await press(
      program,
      await find(
        program,
        { role: "button", name: "Pop out to window", selector: `[data-leaf-id="leaf-${section}"] button` },
        { timeout: 30000 },
      ),
    );
    await waitFor(async () => (await program.windowHandles()).length === i + 2, {
      timeout: 30000,
      what: `the ${section} window`,
    });
  }
  for (const handle of await program.windowHandles()) {
    if (handle === main) continue;
    await program.switchTo(handle);
    await program.pageLoaded();
    await waitFor(
      () =>
        program.execute(
          "return !!document.querySelector('button[title=\"Dock back\"]') && !document.body.innerText.includes('Syncing…')",
        ),
      {
        timeout: 30000,
        what: "the section in its window",
      },
    );
  }
  await program.switchTo(main);
}

const fake = await startFakeOnBuildPorts();
const templates = {};
try {
  const { program } = await startSignedIn({ fake });
  templates.shell = program.home;
  await program.close({ keepHome: true });
  const { program: bare } = await startTimed("bare");
  templates.bare = bare.home;
  await bare.close({ keepHome: true });

  const results = await sideBySide(runs, async (order) => {
    const homes = { shell: copyHome(templates.shell), bare: copyHome(templates.bare) };
    const started = {};
    try {
      for (const name of order)
        started[name] = await startTimed(name, { screen: name === "shell" ? workspace : undefined, home: homes[name] });
      for (const [name, memory] of Object.entries(memoryOfAll(started))) started[name].memory = memory;
      await tearOffThree(started.shell.program);
      await started.bare.program.executeAsync(`
        const done = arguments[0];
        (async () => { for (let i = 0; i < ${TORN.length}; i++) await window.webkit.messageHandlers.bare.postMessage("open"); })().then(done);`);
      for (const [name, memory] of Object.entries(memoryOfAll(started))) started[name].panels = memory;
      return started;
    } finally {
      for (const name of order) await started[name]?.program.close();
      for (const home of Object.values(homes)) rmSync(home.home, { recursive: true, force: true });
    }
  });
  console.log(`medians of ${runs} runs each`);
  printMedians(results, [
    ["start-up to paint, ms", (r) => r.paint, 0],
    ["to the workspace, ms", (r) => r.screen, 0],
    ["workspace, RSS MiB", (r) => r.memory.rss / 1024, 0],
    ["workspace, PSS MiB", (r) => r.memory.pss / 1024, 0],
    ["+ 3 panel windows, RSS MiB", (r) => r.panels.rss / 1024, 0],
    ["+ 3 panel windows, PSS MiB", (r) => r.panels.pss / 1024, 0],
  ]);
  printMarks(results.shell);
} finally {
  for (const template of Object.values(templates)) rmSync(template.home, { recursive: true, force: true });
  await fake.close();
}

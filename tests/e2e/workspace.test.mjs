// The workspace in the real program, signed in against tools/fake-service, driven with real
// pointer input: docking from the rail, resizing, tearing a panel off into its own window and
// docking it back, the floating panels coming back after a restart, and a write from elsewhere.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { expectAccessible } from "./lib/axe.mjs";
import { waitFor } from "./lib/driver.mjs";
import { drag, find, keys, move, press } from "./lib/ui.mjs";
import { dismissIntro, startFakeOnBuildPorts, startInWorkspace, VIEWER_ID } from "./lib/session.mjs";

let fake;
before(async () => {
  fake = await startFakeOnBuildPorts();
});
after(() => fake?.close());

/** The program signed in as the seeded viewer, in the workspace, the intro gone. */
function signedIn({ home } = {}) {
  return startInWorkspace({
    fake,
    home,
    settle: async (program) => {
      await dismissIntro(program);
      await waitFor(() => program.execute("return !!document.querySelector('[data-leaf-id] [data-panel-controls]')"), {
        what: "the workspace",
      });
    },
  });
}

const layoutFile = (program) =>
  join(program.home.env.XDG_DATA_HOME, "com.voram.desktop", "layout", `${VIEWER_ID}.json`);
const storedTree = async (program) => (await program.invoke("layout_get", { identity: VIEWER_ID })).ok.tree;

const rect = (program, selector) =>
  program.execute(
    "const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height };",
    selector,
  );
/** A point at fractions of a box. */
const at = (r, fx, fy) => ({ x: r.x + r.w * fx, y: r.y + r.h * fy });
const railButton = (program, name) => find(program, { role: "button", name, selector: "aside button" });

const leaves = (node) => (node.kind === "leaf" ? [node] : node.children.flatMap(leaves));
const contains = (node, id) => node.id === id || (node.kind === "split" && node.children.some((c) => contains(c, id)));
const parentOf = (node, id) =>
  node.kind === "split"
    ? node.children.some((c) => c.id === id)
      ? node
      : node.children.map((c) => parentOf(c, id)).find(Boolean)
    : undefined;

/** Where the one panel that `after` has and `before` had not landed, relative to the leaf `leafId`. */
function placement(before, after, leafId) {
  const old = new Set(leaves(before).flatMap((l) => l.tabs.map((t) => t.id)));
  const holder = leaves(after).find((l) => l.tabs.some((t) => !old.has(t.id)));
  const panel = holder.tabs.find((t) => !old.has(t.id));
  if (holder.id === leafId) return { tab: holder.tabs.indexOf(panel) === holder.active && panel.section };
  const split = parentOf(after, holder.id);
  const at = (id) => split.children.findIndex((c) => contains(c, id));
  return { dir: split.dir, before: at(holder.id) < at(leafId), section: panel.section };
}

const expected = {
  left: { dir: "row", before: true, section: "flare" },
  right: { dir: "row", before: false, section: "flare" },
  top: { dir: "col", before: true, section: "flare" },
  bottom: { dir: "col", before: false, section: "flare" },
  center: { tab: "flare" },
};

/** The docked tree as the page shows it: leaves by id with their panels' sections. */
const shownLeaves = (program) =>
  program.execute("return [...document.querySelectorAll('[data-leaf-id]')].map((e) => e.dataset.leafId)");

test("dragging a rail icon onto each zone of a leaf docks a new panel there, and the layout file holds the tree", async () => {
  const program = await signedIn();
  try {
    // A press and release on a rail icon is a click: it opens the section, and the tree is stored.
    await press(program, await railButton(program, "Home"));
    await waitFor(async () => (await storedTree(program)).revision > 0, { what: "the first push" });
    const zones = { left: [0.1, 0.5], right: [0.9, 0.5], top: [0.5, 0.1], bottom: [0.5, 0.9], center: [0.5, 0.5] };
    for (const [zone, [fx, fy]] of Object.entries(zones)) {
      const before = await storedTree(program);
      const [leafId] = await shownLeaves(program);
      const target = await rect(program, `[data-leaf-id="${leafId}"]`);
      await drag(program, await railButton(program, "Flare"), at(target, fx, fy));
      const after = await waitFor(
        async () => {
          const tree = await storedTree(program);
          return tree.revision > before.revision && tree;
        },
        { what: `the drop on ${zone}` },
      );
      // The new flare panel sits where the zone says, relative to the leaf it was dropped on.
      assert.deepEqual(placement(before.value.root, after.value.root, leafId), expected[zone], zone);
    }
    // The flush thread writes the tree the page pushed last.
    const last = await storedTree(program);
    await waitFor(
      () =>
        existsSync(layoutFile(program)) &&
        JSON.parse(readFileSync(layoutFile(program), "utf8")).tree.revision === last.revision,
      {
        what: "the layout file",
      },
    );
    assert.deepEqual(JSON.parse(readFileSync(layoutFile(program), "utf8")).tree, last);
  } finally {
    await program.close();
  }
});

/** The panels' leaves and weights of the stored tree once the page's last change is stored. */
async function settledTree(program, test, what) {
  return waitFor(
    async () => {
      const tree = await storedTree(program);
      return test(tree) && tree;
    },
    { what },
  );
}

test("resizing with a handle stores the weights once, after the movement stops", async () => {
  const program = await signedIn();
  try {
    const [leafId] = await shownLeaves(program);
    const target = await rect(program, `[data-leaf-id="${leafId}"]`);
    await drag(program, await railButton(program, "Circles"), at(target, 0.9, 0.5));
    const split = await settledTree(program, (t) => t.value?.root?.kind === "split", "the split");
    await program.listen("layout:changed");
    const handle = at(await rect(program, "[data-cursor=horz]"), 0.5, 0.5);
    const width = await program.execute(
      "return document.querySelector('[data-cursor=horz]').parentElement.clientWidth",
    );
    await drag(program, handle, { x: handle.x + 120, y: handle.y }, { steps: 6 });
    // 120 px of 0.5 + 0.5 across the split: [0.5 + 120 / width, 0.5 - 120 / width].
    const want = 0.5 + 120 / width;
    const resized = await settledTree(
      program,
      (t) => Math.abs(t.value.root.sizes[0] - want) < 1e-9,
      `the weights [${want}, ${1 - want}]`,
    );
    assert.equal(resized.revision, split.revision + 1);
    const changes = (await program.received("layout:changed")).filter(
      (c) => c.domain === "tree" && c.revision > split.revision,
    );
    assert.deepEqual(
      changes.map((c) => c.revision),
      [resized.revision],
    );
  } finally {
    await program.close();
  }
});

const panelWindow = async (program, main) => {
  const handles = await waitFor(
    async () => {
      const all = await program.windowHandles();
      return all.length === 2 && all;
    },
    { what: "the panel window" },
  );
  const handle = handles.find((h) => h !== main);
  await program.switchTo(handle);
  await program.pageLoaded();
  return handle;
};

test("a torn-off panel gets its own window, comes back after a restart, and docks back right of the focused leaf", async () => {
  let program = await signedIn();
  try {
    const main = await program.windowHandle();
    const [leafId] = await shownLeaves(program);
    const target = await rect(program, `[data-leaf-id="${leafId}"]`);
    await drag(program, await railButton(program, "Messages"), at(target, 0.9, 0.5));
    await settledTree(program, (t) => t.value?.root?.kind === "split", "the split");
    // Pop out the messages panel: hover it to show its controls, then press the button.
    const [, right] = await shownLeaves(program);
    await move(program, at(await rect(program, `[data-leaf-id="${right}"]`), 0.5, 0.5));
    await press(
      program,
      await find(program, { role: "button", name: "Pop out to window", selector: `[data-leaf-id="${right}"] button` }),
    );
    const torn = await settledTree(program, (t) => t.value.floating.length === 1, "the floating panel");
    const [panel] = torn.value.floating;
    assert.equal(panel.section, "messages");
    assert.equal(torn.value.root.kind, "leaf");

    await panelWindow(program, main);
    assert.equal(await program.execute("return window.__VORAM_WINDOW__.label"), `panel-messages__${panel.id}`);
    // Once the main window's token arrives, the section replaces the waiting text.
    await waitFor(
      () =>
        program.execute(
          "return !document.body.innerText.includes('Syncing…') && document.body.innerText.includes('Messages')",
        ),
      {
        what: "the section in its window",
      },
    );

    // The file holds the floating panel; the next start opens its window again.
    await waitFor(
      () =>
        existsSync(layoutFile(program)) &&
        JSON.parse(readFileSync(layoutFile(program), "utf8")).tree.revision === torn.revision,
      {
        what: "the layout file",
      },
    );
    const home = program.home;
    await program.close({ keepHome: true });
    program = await signedIn({ home });
    const again = await program.windowHandle();
    await panelWindow(program, again);
    assert.equal(await program.execute("return window.__VORAM_WINDOW__.label"), `panel-messages__${panel.id}`);
    await waitFor(
      () =>
        program.execute(
          "return !!document.querySelector('button[title=\"Dock back\"]') && !document.body.innerText.includes('Syncing…')",
        ),
      {
        what: "the panel window's header",
      },
    );
    await expectAccessible(program, "a torn-off panel's window");
    await press(program, await find(program, { role: "button", name: "Dock back" }));
    await waitFor(async () => (await program.windowHandles()).length === 1, { what: "the panel window to close" });
    await program.switchTo(again);
    const docked = await settledTree(program, (t) => t.value.floating.length === 0, "the panel docked");
    assert.equal(docked.value.root.kind, "split");
    assert.equal(docked.value.root.dir, "row");
    assert.deepEqual(docked.value.root.children.map((c) => c.tabs[0].id).at(-1), panel.id);
    assert.equal(docked.value.focused, docked.value.root.children.at(-1).id);
  } finally {
    await program.close();
  }
});

test("a restart reopens at most 8 floating panels and docks the rest, and one whose window is refused", async () => {
  let program = await signedIn();
  try {
    await press(program, await railButton(program, "Home"));
    const first = await settledTree(program, (t) => t.revision > 0, "the first push");
    // A window label allows no space: the window layer refuses that panel's window.
    const floating = [{ id: "not a label", section: "circles" }];
    for (let i = 1; i < 12; i++) floating.push({ id: `f${i}`, section: i % 2 ? "flare" : "messages" });
    const value = { root: first.value.root, focused: first.value.focused, floating };
    const written = await program.invoke("layout_set", {
      identity: VIEWER_ID,
      mutation: { kind: "tree", value, baseRevision: first.revision },
    });
    assert.equal(written.ok.status, "ok");
    await waitFor(
      () =>
        existsSync(layoutFile(program)) &&
        JSON.parse(readFileSync(layoutFile(program), "utf8")).tree.revision === written.ok.revision,
      {
        what: "the layout file",
      },
    );
    const home = program.home;
    await program.close({ keepHome: true });

    program = await signedIn({ home });
    // Seven windows open at once here: give their start the time a loaded machine needs.
    const restored = await waitFor(
      async () => {
        const tree = await storedTree(program);
        return tree.value.floating.length === 7 && tree;
      },
      { what: "the restored floating panels", timeout: 60000 },
    );
    assert.deepEqual(
      restored.value.floating.map((p) => p.id),
      ["f1", "f2", "f3", "f4", "f5", "f6", "f7"],
    );
    const docked = leaves(restored.value.root).flatMap((l) => l.tabs.map((t) => t.id));
    for (const id of ["not a label", "f8", "f9", "f10", "f11"]) assert.ok(docked.includes(id), `${id} is docked`);
    await waitFor(async () => (await program.windowHandles()).length === 8, {
      what: "the main window and seven panel windows",
    });
  } finally {
    await program.close();
  }
});

test("a conflicting write from elsewhere is adopted whole", async () => {
  const program = await signedIn();
  try {
    await press(program, await railButton(program, "Home"));
    const stored = await settledTree(program, (t) => t.revision > 0, "the first push");
    const leaf = (id, section) => ({ kind: "leaf", id, tabs: [{ id: `${id}-p`, section }], active: 0 });
    const value = {
      root: {
        kind: "split",
        id: "s1",
        dir: "col",
        children: [leaf("l1", "circles"), leaf("l2", "flare")],
        sizes: [1, 3],
      },
      focused: "l2",
      floating: [],
    };
    const answer = await program.invoke("layout_set", {
      identity: VIEWER_ID,
      mutation: { kind: "tree", value, baseRevision: stored.revision },
    });
    assert.equal(answer.ok.status, "ok");
    await waitFor(async () => JSON.stringify(await shownLeaves(program)) === '["l1","l2"]', {
      what: "the written tree on screen",
    });
    assert.equal(
      await program.execute("return document.querySelector('header').innerText.trim().split('\\n')[0]"),
      "Flare",
    );
    // The page goes on from the adopted revision: its next change is stored, not refused.
    await press(program, await railButton(program, "Messages"));
    const next = await settledTree(program, (t) => t.revision === answer.ok.revision + 1, "the next push");
    assert.deepEqual(
      next.value.root.children.map((c) => c.tabs[c.active].section),
      ["circles", "messages"],
    );
  } finally {
    await program.close();
  }
});

test("docking a panel beside another keeps the other panel's content as it was", async () => {
  const program = await signedIn();
  try {
    await press(program, await railButton(program, "Home"));
    await waitFor(() => program.execute("return document.querySelectorAll('[data-feed-slide]').length > 2"), {
      what: "the feed",
      timeout: 15000,
    });
    // Down to the second slide, as a reader would be.
    await program.execute(
      "const list = document.querySelector('[data-feed-slide]').parentElement; window.__feed = list; list.scrollTop = list.clientHeight",
    );
    await waitFor(() => program.execute("return window.__feed.scrollTop === window.__feed.clientHeight"), {
      what: "the second slide",
    });
    const [leafId] = await shownLeaves(program);
    await drag(
      program,
      await railButton(program, "Flare"),
      at(await rect(program, `[data-leaf-id="${leafId}"]`), 0.9, 0.5),
    );
    await waitFor(async () => (await shownLeaves(program)).length === 2, { what: "the split" });
    const kept = await program.execute(
      "const list = document.querySelector('[data-feed-slide]').parentElement; return { same: list === window.__feed && list.isConnected, atSlide: list.scrollTop / list.clientHeight }",
    );
    assert.deepEqual(kept, { same: true, atSlide: 1 });
  } finally {
    await program.close();
  }
});

test("the rail's tooltip stays under the settings dialog and the palette", async () => {
  const program = await signedIn();
  try {
    await move(program, await railButton(program, "Home"));
    const tip = "document.querySelector('aside [role=tooltip]')";
    await waitFor(() => program.execute(`return getComputedStyle(${tip}).opacity === '1'`), { what: "the tooltip" });
    // What is drawn on top at the tooltip's centre, were it hit-testable.
    const onTop = () =>
      program.execute(`const tip = ${tip}; tip.style.pointerEvents = 'auto'; const r = tip.getBoundingClientRect();
        const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2); tip.style.pointerEvents = '';
        return tip.contains(hit) ? 'tooltip' : 'other'`);
    assert.equal(await onTop(), "tooltip");
    for (const chord of ["Control+,", "Control+k"]) {
      await keys(program, chord);
      await waitFor(() => program.execute("return !!document.querySelector('[role=dialog]')"), {
        what: `the dialog of ${chord}`,
      });
      assert.equal(await onTop(), "other", chord);
      await keys(program, "Escape");
      await waitFor(() => program.execute("return !document.querySelector('[role=dialog]')"), {
        what: `${chord} closed`,
      });
    }
  } finally {
    await program.close();
  }
});

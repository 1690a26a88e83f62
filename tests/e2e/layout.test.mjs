// The layout store in the real program: a change made from the page is announced, reaches its
// file within a flush period, is written at once when the last window closes, and a restart
// answers the stored tree and revisions; so for several identities at once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { startProgram, waitFor } from "./lib/driver.mjs";

const identity = "user-e2e";
const tree = {
  root: { kind: "leaf", id: "leaf-1", tabs: [{ id: "panel-1", section: "home" }], active: 0 },
  focused: "leaf-1",
  floating: [],
};

// JSON text with object keys sorted, the way the store writes values.
function sortedJson(value) {
  if (Array.isArray(value)) return `[${value.map(sortedJson).join(",")}]`;
  if (value && typeof value === "object") {
    return `{${Object.keys(value)
      .sort()
      .map((key) => `${JSON.stringify(key)}:${sortedJson(value[key])}`)
      .join(",")}}`;
  }
  return JSON.stringify(value);
}

test("a layout change reaches its file, survives the exit and is answered after a restart", async (t) => {
  const first = await startProgram();
  const file = join(first.home.env.XDG_DATA_HOME, "com.voram.desktop", "layout", `${identity}.json`);
  try {
    assert.equal(await first.listen("layout:changed"), true);
    assert.deepEqual(await first.invoke("layout_get", { identity }), {
      ok: { tree: { revision: 0, value: null }, panelState: { revision: 0, value: {} } },
    });

    const sent = Date.now();
    assert.deepEqual(
      await first.invoke("layout_set", { identity, mutation: { kind: "tree", value: tree, baseRevision: 0 } }),
      { ok: { status: "ok", revision: 1 } },
    );
    // Written while the program runs, by the background flush, not only on the way out.
    await waitFor(() => existsSync(file), { interval: 20, what: "the layout file" });
    t.diagnostic(`layout file written ${Date.now() - sent} ms after layout_set was sent`);
    assert.equal(
      readFileSync(file, "utf8"),
      `{"tree":{"revision":1,"value":${sortedJson(tree)}},"panel_state":{"revision":0,"value":{}}}`,
    );
    assert.equal(statSync(file).mode & 0o777, 0o600);
    assert.deepEqual(await first.received("layout:changed"), [{ identity, domain: "tree", revision: 1 }]);

    assert.deepEqual(await first.invoke("layout_set", { identity, mutation: ["tree", {}] }), {
      error:
        "invalid args `mutation` for command `layout_set`: invalid length 1, expected struct variant " +
        "LayoutMutation::Tree with 2 elements",
    });

    // A change made just before the last window closes is written on the way out.
    await first.execute(
      `const ipc = window.__VORAM_IPC__;
       ipc.invoke("layout_set", { identity: arguments[0], mutation: ["panelState", "panel-1", { scroll: 3 }] })
         .then(() => setTimeout(() => ipc.invoke("plugin:window|close", {}), 0));`,
      identity,
    );
    await waitFor(() => !first.alive(), { what: "the program to end" });
    assert.equal(JSON.parse(readFileSync(file, "utf8")).panel_state.revision, 1);
  } finally {
    await first.close({ keepHome: true });
  }

  const second = await startProgram({ home: first.home });
  try {
    assert.deepEqual(await second.invoke("layout_get", { identity }), {
      ok: { tree: { revision: 1, value: tree }, panelState: { revision: 1, value: { "panel-1": { scroll: 3 } } } },
    });
    assert.deepEqual(
      await second.invoke("layout_set", { identity, mutation: { kind: "tree", value: null, baseRevision: 0 } }),
      { ok: { status: "conflict", tree: { revision: 1, value: tree } } },
    );
  } finally {
    await second.close();
    rmSync(first.home.home, { recursive: true, force: true });
  }
});

test("changes of several identities all reach their files, within a period and on the way out", async () => {
  const program = await startProgram();
  const identities = ["user-a", "user-b", "user-c"];
  const fileOf = (id) => join(program.home.env.XDG_DATA_HOME, "com.voram.desktop", "layout", `${id}.json`);
  const stored = (id) => JSON.parse(readFileSync(fileOf(id), "utf8"));
  try {
    for (const id of identities) {
      assert.deepEqual(await program.invoke("layout_set", { identity: id, mutation: ["tree", { owner: id }, 0] }), {
        ok: { status: "ok", revision: 1 },
      });
    }
    await waitFor(() => identities.every((id) => existsSync(fileOf(id))), { what: "every layout file" });
    for (const id of identities) assert.deepEqual(stored(id).tree, { revision: 1, value: { owner: id } });

    // Changes of every identity just before the last window closes are all written on the way out.
    await program.execute(
      `const ipc = window.__VORAM_IPC__;
       Promise.all(arguments[0].map((id) => ipc.invoke("layout_set", { identity: id, mutation: ["panelState", "p1", id] })))
         .then(() => setTimeout(() => ipc.invoke("plugin:window|close", {}), 0));`,
      identities,
    );
    await waitFor(() => !program.alive(), { what: "the program to end" });
    for (const id of identities) {
      assert.deepEqual(stored(id), {
        tree: { revision: 1, value: { owner: id } },
        panel_state: { revision: 1, value: { p1: id } },
      });
    }
  } finally {
    await program.close();
  }
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createRoot } from "solid-js";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../platform/testing/fakeBridge";
import type { LayoutMutation } from "../../platform/commands";
import {
  findLeafById,
  findLeafByPanel,
  splitLeaf,
  type LayoutNode,
  type LayoutTree,
  type LeafNode,
} from "../layoutTree";
import { createWorkspaceStore, type WorkspaceStore } from "./workspaceStore";

// The native layout store as the web side sees it: per identity a tree with a revision; a push from
// the revision it holds is taken, anything else is a conflict. Like the program, it announces a
// change before it answers the push. `hold` keeps the next answers back until released.
function nativeStore(bridge: FakeBridge) {
  const trees = new Map<string, { revision: number; value: unknown }>();
  const held: Array<() => void> = [];
  let holding = false;
  let announcing = true;
  const announce = (identity: string, revision: number) =>
    announcing && bridge.dispatch("layout:changed", { identity, domain: "tree", revision });
  const tree = (identity: string) => trees.get(identity) ?? { revision: 0, value: null };
  const gate = () => (holding ? new Promise<void>((go) => held.push(go)) : Promise.resolve());
  bridge.answer("layout_get", async (args) => {
    const { identity } = args as { identity: string };
    await gate();
    return { tree: tree(identity), panelState: { revision: 0, value: {} } };
  });
  bridge.answer("layout_set", async (args) => {
    const { identity, mutation } = args as { identity: string; mutation: LayoutMutation };
    if (mutation.kind !== "tree") return { status: "ok", revision: 0 };
    const stored = tree(identity);
    if (mutation.baseRevision !== stored.revision) return { status: "conflict", tree: stored };
    const next = { revision: stored.revision + 1, value: mutation.value };
    trees.set(identity, next);
    announce(identity, next.revision);
    await gate();
    return { status: "ok", revision: next.revision };
  });
  return {
    tree,
    /** Another writer changes the stored tree (and announces it). */
    write(identity: string, value: unknown) {
      const next = { revision: tree(identity).revision + 1, value };
      trees.set(identity, next);
      announce(identity, next.revision);
    },
    /** From now on changes go unannounced: only a push's conflict tells of them. */
    quiet: () => void (announcing = false),
    hold: () => void (holding = true),
    release() {
      holding = false;
      held.splice(0).forEach((go) => go());
    },
  };
}

const settle = () => new Promise((r) => setTimeout(r, 0));
const pushes = (bridge: FakeBridge) =>
  bridge
    .callsOf("layout_set")
    .map((a) => a as { identity: string; mutation: LayoutMutation })
    .filter((a) => a.mutation.kind === "tree");
const leaf = (id: string, ...sections: LeafNode["tabs"][number]["section"][]): LeafNode => ({
  kind: "leaf",
  id,
  tabs: sections.map((section, i) => ({ id: `${id}${i}`, section })),
  active: 0,
});
const stored = (root: LayoutNode, focused: string | null = null, floating: unknown[] = []): LayoutTree =>
  ({ root, focused, floating }) as LayoutTree;

let bridge: FakeBridge;
let native: ReturnType<typeof nativeStore>;
let store: WorkspaceStore;
let end: (() => void) | undefined;

let disposeStore = () => {};

async function start(identity = "u1") {
  end = store.startLayoutSession(identity);
  await settle();
}

beforeEach(() => {
  bridge = installFakeBridge();
  native = nativeStore(bridge);
  store = createRoot((dispose) => ((disposeStore = dispose), createWorkspaceStore()));
});
afterEach(async () => {
  disposeStore();
  end?.();
  end = undefined;
  vi.useRealTimers();
  await settle();
  vi.useRealTimers();
  vi.restoreAllMocks();
  removeFakeBridge();
});

describe("layout session", () => {
  it("starts a new identity with one focused home panel and pushes from revision 0", async () => {
    localStorage.setItem("voram:desktop:layout:v1:u1", "old");
    await start();
    expect(localStorage.getItem("voram:desktop:layout:v1:u1")).toBeNull();
    const root = store.root() as LeafNode;
    expect(root.tabs.map((t) => t.section)).toEqual(["home"]);
    expect(store.focused()).toBe(root.id);
    store.openSection("flare");
    store.openSection("home");
    await store.whenPushed();
    expect(pushes(bridge).map((p) => (p.mutation as { baseRevision: number }).baseRevision)).toEqual([0, 1]);
    expect(native.tree("u1").revision).toBe(2);
  });

  it("adopts a stored tree, focusing its first leaf when the focus names none, and drops bad floating entries", async () => {
    const floating = [
      { id: "f1", section: "messages" },
      { id: "f2", section: "settings" },
      { id: 3, section: "home" },
      null,
    ];
    native.write(
      "u1",
      stored(
        { kind: "split", id: "s", dir: "row", children: [leaf("A", "home"), leaf("B", "flare")], sizes: [1, 1] },
        "gone",
        floating,
      ),
    );
    await start();
    expect(store.focused()).toBe("A");
    expect(store.floating()).toEqual([{ id: "f1", section: "messages" }]);
    expect(bridge.callsOf("open_panel_window")).toEqual([{ instanceId: "f1", section: "messages" }]);
  });

  it.each([
    ["an empty workspace", stored(null as unknown as LayoutNode)],
    [
      "an invalid root",
      stored({ kind: "leaf", id: "A", tabs: [], active: 0 } as LeafNode, "A", [{ id: "f", section: "home" }]),
    ],
    ["no document", null],
  ])("replaces %s with a home leaf and reopens nothing", async (_, value) => {
    native.write("u1", value);
    await start();
    expect((store.root() as LeafNode).tabs.map((t) => t.section)).toEqual(["home"]);
    expect(store.floating()).toEqual([]);
    expect(bridge.callsOf("open_panel_window")).toEqual([]);
  });

  it("gives a workspace emptied by tear-offs a home leaf and reopens its floating panels", async () => {
    native.write("u1", stored(null as unknown as LayoutNode, null, [{ id: "f1", section: "messages" }, { id: 2 }]));
    await start();
    expect((store.root() as LeafNode).tabs.map((t) => t.section)).toEqual(["home"]);
    expect(store.floating()).toEqual([{ id: "f1", section: "messages" }]);
    expect(bridge.callsOf("open_panel_window")).toEqual([{ instanceId: "f1", section: "messages" }]);
  });

  it("restores at most the cap of floating panels; the rest join the focused leaf as tabs", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const floating = Array.from({ length: 30 }, (_, i) => ({ id: `f${i}`, section: i % 2 ? "flare" : "circles" }));
    native.write(
      "u1",
      stored(
        { kind: "split", id: "s", dir: "row", children: [leaf("A", "home"), leaf("B", "messages")], sizes: [1, 1] },
        "B",
        floating,
      ),
    );
    await start();
    await store.whenPushed();
    expect(warn).toHaveBeenCalledWith("floating panel cap (8) reached — keeping it docked");
    expect(bridge.callsOf("open_panel_window")).toEqual(
      floating.slice(0, 8).map((p) => ({ instanceId: p.id, section: p.section })),
    );
    expect(store.floating()).toEqual(floating.slice(0, 8));
    const b = findLeafById(store.root(), "B")!;
    expect(b.tabs.map((t) => t.id)).toEqual(["B0", ...floating.slice(8).map((p) => p.id)]);
    expect(b.tabs[b.active]!.id).toBe("B0");
    const saved = native.tree("u1").value as LayoutTree;
    expect(saved.floating).toHaveLength(8);
    expect(findLeafById(saved.root, "B")!.tabs).toHaveLength(23);
  });

  it("docks a restored panel back when the window layer refuses its window", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.answer("open_panel_window", (args) => {
      if ((args as { instanceId: string }).instanceId.includes(" ")) throw "window label is invalid";
      return null;
    });
    const floating = [
      { id: "bad id", section: "circles" },
      { id: "f1", section: "flare" },
    ];
    native.write("u1", stored(leaf("A", "home"), "A", floating));
    await start();
    await settle();
    await store.whenPushed();
    expect(store.floating()).toEqual([{ id: "f1", section: "flare" }]);
    expect(findLeafByPanel(store.root(), "bad id")).not.toBeNull();
    expect((native.tree("u1").value as LayoutTree).floating).toEqual([{ id: "f1", section: "flare" }]);
    // The rail reaches the section again: opening it shows the docked panel.
    store.openSection("circles");
    expect(findLeafById(store.root(), store.focused()!)!.tabs[0]!.id).toBe("bad id");
  });

  it("adopts a conflict whole: tree, focus and floating list", async () => {
    await start();
    native.quiet();
    native.write("u1", stored(leaf("Z", "circles"), "Z", [{ id: "f", section: "flare" }]));
    store.openSection("messages");
    await store.whenPushed();
    expect(store.root()).toEqual(leaf("Z", "circles"));
    expect(store.focused()).toBe("Z");
    expect(store.floating()).toEqual([{ id: "f", section: "flare" }]);
    expect(pushes(bridge)).toHaveLength(1);
  });

  it("re-reads only for a newer tree revision of its own identity", async () => {
    await start();
    const reads = () => bridge.callsOf("layout_get").length;
    const before = reads();
    for (const change of [
      { identity: "other", domain: "tree", revision: 9 },
      { identity: "u1", domain: "panelState", instanceId: "x", revision: 9 },
      { identity: "u1", domain: "tree", revision: 0 },
    ]) {
      bridge.dispatch("layout:changed", change);
    }
    await store.whenPushed();
    expect(reads()).toBe(before);
    native.write("u1", stored(leaf("W", "messages"), "W"));
    await store.whenPushed();
    expect(reads()).toBe(before + 1);
    expect(store.root()).toEqual(leaf("W", "messages"));
  });

  it("keeps a change made while its own push is in flight, though that push's echo comes first", async () => {
    await start();
    native.hold();
    store.openSection("flare"); // push 1: its layout:changed arrives before its answer
    await settle();
    store.openSection("circles"); // made while push 1 is in flight
    native.release();
    await store.whenPushed();
    await store.whenPushed();
    expect((store.root() as LeafNode).tabs[0]!.section).toBe("circles");
    expect((native.tree("u1").value as LayoutTree).root).toEqual(store.root());
    expect(bridge.callsOf("layout_get")).toHaveLength(1); // only the session's first read
  });

  it("never sends one identity's tree or revision to the next identity", async () => {
    await start("alice");
    store.openSection("flare");
    store.openSection("messages");
    await store.whenPushed();
    native.hold();
    store.openSection("circles"); // still in flight for alice when she signs out
    await settle();
    end!();
    end = store.startLayoutSession("bob");
    store.openSection("profile"); // before bob's first read answers
    await settle();
    native.release();
    await store.whenPushed();
    await store.whenPushed();
    const toBob = pushes(bridge).filter((p) => p.identity === "bob");
    for (const push of toBob) {
      const value = (push.mutation as { value: LayoutTree }).value;
      expect(JSON.stringify(value)).not.toMatch(/flare|messages|circles/);
    }
    expect(toBob.map((p) => (p.mutation as { baseRevision: number }).baseRevision)).toEqual([0]);
    expect((store.root() as LeafNode).tabs.map((t) => t.section)).toEqual(["home"]);
    expect(native.tree("alice").revision).toBe(3);
  });
});

describe("workspace actions", () => {
  it("openSection activates an open tab, focuses a floating window, or swaps the focused leaf's panel", async () => {
    const A: LeafNode = { ...leaf("A", "home", "flare"), active: 0 };
    native.write(
      "u1",
      stored({ kind: "split", id: "s", dir: "row", children: [A, leaf("B", "home")], sizes: [1, 1] }, "B", [
        { id: "fm", section: "messages" },
      ]),
    );
    await start();
    const pushed = () => pushes(bridge).length;

    store.openSection("flare");
    expect(store.focused()).toBe("A");
    expect(findLeafById(store.root(), "A")!.active).toBe(1);

    await store.whenPushed();
    const before = pushed();
    store.openSection("messages");
    await store.whenPushed();
    expect(bridge.callsOf("focus_panel_window")).toEqual([{ instanceId: "fm" }]);
    expect(pushed()).toBe(before);

    store.focusLeaf("B");
    store.openSection("circles");
    await store.whenPushed();
    expect(findLeafById(store.root(), "B")!.tabs.map((t) => t.section)).toEqual(["circles"]);
    expect(bridge.callsOf("layout_set")).toContainEqual({
      identity: "u1",
      mutation: { kind: "panelState", instanceId: "B0", value: null },
    });
  });

  it("openSection returns to the leaf that last showed the section", async () => {
    native.write(
      "u1",
      stored(
        { kind: "split", id: "s", dir: "row", children: [leaf("A", "circles"), leaf("B", "circles")], sizes: [1, 1] },
        "A",
      ),
    );
    await start();
    store.focusLeaf("B");
    store.focusLeaf("A");
    store.openSection("circles");
    expect(store.focused()).toBe("A");
    store.focusLeaf("B");
    store.openSection("home");
    store.openSection("circles");
    expect(store.focused()).toBe("A"); // B no longer holds circles: the first leaf with it
  });

  it("dropping a section docks a new, independent panel and focuses it", async () => {
    await start();
    const home = store.root() as LeafNode;
    store.dropNewPanel("home", home.id, "right");
    const root = store.root()!;
    expect(root.kind).toBe("split");
    const [, right] = (root as { children: readonly LeafNode[] }).children;
    expect(right!.tabs[0]!.section).toBe("home");
    expect(right!.tabs[0]!.id).not.toBe(home.tabs[0]!.id);
    expect(store.focused()).toBe(right!.id);
  });

  it("saves a run of resize movements once, 150 ms after the last", async () => {
    const s = splitLeaf(leaf("A", "home"), "A", "right", leaf("B", "flare"));
    native.write("u1", stored(s, "A"));
    await start();
    vi.useFakeTimers();
    for (let i = 0; i < 5; i++) {
      store.resizeAndSave(s.id, 0, 0.01);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(pushes(bridge)).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(49);
    expect(pushes(bridge)).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(pushes(bridge)).toHaveLength(1);
    vi.useRealTimers();
    await store.whenPushed();
    expect(((native.tree("u1").value as LayoutTree).root as { sizes: readonly number[] }).sizes[0]).toBeCloseTo(0.55);
  });
});

describe("panel windows", () => {
  async function twoLeaves() {
    native.write(
      "u1",
      stored(
        { kind: "split", id: "s", dir: "row", children: [leaf("A", "home"), leaf("B", "flare")], sizes: [0.5, 0.5] },
        "A",
      ),
    );
    await start();
  }

  it("tears a panel off into its window after the push is stored", async () => {
    await twoLeaves();
    await store.tearOff("B0");
    expect(store.root()).toEqual(leaf("A", "home"));
    expect(store.floating()).toEqual([{ id: "B0", section: "flare" }]);
    expect((native.tree("u1").value as LayoutTree).floating).toEqual([{ id: "B0", section: "flare" }]);
    expect(bridge.callsOf("open_panel_window")).toEqual([{ instanceId: "B0", section: "flare" }]);
    expect(store.canClose("A0")).toBe(false);
    expect(store.canClose("B0")).toBe(true);
  });

  it("opens no window when the tear-off's push comes back as a conflict", async () => {
    await twoLeaves();
    native.quiet();
    native.write("u1", stored(leaf("C", "circles"), "C"));
    await store.tearOff("B0");
    expect(store.floating()).toEqual([]);
    expect(bridge.callsOf("open_panel_window")).toEqual([]);
  });

  it("docks the panel back when its window cannot be opened", async () => {
    await twoLeaves();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.answer("open_panel_window", () => {
      throw "no window";
    });
    await store.tearOff("B0");
    expect(error).toHaveBeenCalledWith("panel tear-off failed; re-docking", "no window");
    expect(store.floating()).toEqual([]);
    expect(store.root()).toMatchObject({ kind: "split", children: [{ id: "A" }, { tabs: [{ id: "B0" }] }] });
    expect(bridge.callsOf("close_panel_window")).toEqual([{ instanceId: "B0" }]);
  });

  it("keeps a ninth panel docked", async () => {
    let root: LayoutNode = leaf("L0", "home");
    for (let i = 1; i < 10; i++) root = splitLeaf(root, `L${i - 1}`, "right", leaf(`L${i}`, "home"));
    native.write("u1", stored(root, "L0"));
    await start();
    for (let i = 0; i < 8; i++) await store.tearOff(`L${i}0`);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const before = store.root();
    await store.tearOff("L80");
    expect(warn).toHaveBeenCalledWith("floating panel cap (8) reached — keeping it docked");
    expect(store.root()).toBe(before);
    expect(store.floating()).toHaveLength(8);
  });

  it("answers a panel window's requests: dock back right of the focused leaf, close", async () => {
    await twoLeaves();
    await store.tearOff("B0");
    await store.tearOff("A0"); // the last docked panel: the workspace empties
    expect(store.root()).toBeNull();
    bridge.dispatch("panel:redock", { instanceId: "A0" });
    expect(store.root()).toMatchObject({ kind: "leaf", tabs: [{ id: "A0" }] });
    expect(store.focused()).toBe((store.root() as LeafNode).id);
    bridge.dispatch("panel:redock", { instanceId: "B0" });
    const root = store.root() as { children: readonly LeafNode[]; sizes: readonly number[] };
    expect(root.children.map((c) => c.tabs[0]!.id)).toEqual(["A0", "B0"]);
    expect(root.sizes).toEqual([0.5, 0.5]);

    await store.tearOff("B0");
    bridge.dispatch("panel:close", { instanceId: "B0" });
    await store.whenPushed();
    expect(store.floating()).toEqual([]);
    expect(bridge.callsOf("close_panel_window")).toContainEqual({ instanceId: "B0" });
    expect(bridge.callsOf("layout_set")).toContainEqual({
      identity: "u1",
      mutation: { kind: "panelState", instanceId: "B0", value: null },
    });
    expect((native.tree("u1").value as LayoutTree).floating).toEqual([]);
  });

  it("closes a docked panel unless it is the last one", async () => {
    await twoLeaves();
    store.closePanel("A0");
    expect(store.root()).toEqual(leaf("B", "flare"));
    expect(store.focused()).toBe("B");
    store.closePanel("B0");
    expect(store.root()).toEqual(leaf("B", "flare"));
  });
});

describe("without a layout session", () => {
  it("changes the tree locally and writes nothing", async () => {
    store.openSection("flare");
    store.dropNewPanel("circles", (store.root() as LeafNode).id, "center");
    await store.whenPushed();
    expect(bridge.calls.filter(([cmd]) => cmd === "layout_set")).toEqual([]);
  });
});

import fc from "fast-check";
import { describe, expect, it } from "vitest";

import {
  activeIndex,
  addTab,
  countPanels,
  createLeaf,
  createPanel,
  type DockZone,
  findLeafById,
  findLeafByPanel,
  findLeafBySection,
  firstLeaf,
  isLayoutNode,
  isPanelInstance,
  type LayoutNode,
  type LeafNode,
  movePanel,
  type PanelInstance,
  removePanel,
  replaceActiveTab,
  resizeSplit,
  setActiveTab,
  type SplitNode,
  splitLeaf,
  splitWeights,
} from "./layoutTree";
import { SECTION_IDS, type SectionId } from "./sectionIds";

// Small fixtures with readable ids.
const panel = (id: string, section: SectionId = "home"): PanelInstance => ({ id, section });
const leaf = (id: string, tabs: string[], active = 0): LeafNode => ({
  kind: "leaf",
  id,
  tabs: tabs.map((t) => panel(t)),
  active,
});
const split = (id: string, dir: "row" | "col", children: LayoutNode[], sizes: number[]): SplitNode => ({
  kind: "split",
  id,
  dir,
  children,
  sizes,
});

function leaves(node: LayoutNode | null): LeafNode[] {
  if (!node) return [];
  return node.kind === "leaf" ? [node] : node.children.flatMap(leaves);
}
function splits(node: LayoutNode | null): SplitNode[] {
  if (!node || node.kind === "leaf") return [];
  return [node, ...node.children.flatMap(splits)];
}
const panelIds = (node: LayoutNode | null) => leaves(node).flatMap((l) => l.tabs.map((t) => t.id));
const sum = (xs: readonly number[]) => xs.reduce((s, x) => s + x, 0);

function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const child of Object.values(value)) deepFreeze(child);
  }
  return value;
}

describe("panels and leaves", () => {
  it("creates fresh ids and leaves entityId out when not given", () => {
    const a = createPanel("home");
    const b = createPanel("profile", "user-7");
    expect(Object.keys(a)).toEqual(["id", "section"]);
    expect(b).toEqual({ id: b.id, section: "profile", entityId: "user-7" });
    expect(a.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const l = createLeaf(a);
    expect(l).toEqual({ kind: "leaf", id: l.id, tabs: [a], active: 0 });
    expect(new Set([a.id, b.id, l.id]).size).toBe(3);
  });

  it("finds depth first and counts", () => {
    const tree = split(
      "s",
      "row",
      [
        split(
          "t",
          "col",
          [leaf("A", ["a1"]), { ...leaf("B", ["b1", "b2"]), tabs: [panel("b1"), panel("b2", "flare")] }],
          [1, 1],
        ),
        { ...leaf("C", ["c1"]), tabs: [panel("c1", "flare")] },
      ],
      [1, 1],
    );
    expect(findLeafByPanel(tree, "b2")?.id).toBe("B");
    expect(findLeafBySection(tree, "flare")?.id).toBe("B");
    expect(findLeafById(tree, "C")?.id).toBe("C");
    expect(findLeafById(tree, "nope")).toBeNull();
    expect(firstLeaf(tree).id).toBe("A");
    expect(countPanels(tree)).toBe(4);
    expect(countPanels(null)).toBe(0);
  });
});

describe("worked numbers", () => {
  const X = leaf("X", ["x"]);

  it("splits a root leaf into a fresh half-and-half split", () => {
    const A = leaf("A", ["a"]);
    const result = splitLeaf(A, "A", "right", X) as SplitNode;
    expect(result).toMatchObject({ kind: "split", dir: "row", children: [A, X], sizes: [0.5, 0.5] });
  });

  it.each([
    ["right", ["F", "A", "X"], [1, 0.3, 0.3]],
    ["left", ["F", "X", "A"], [1, 0.3, 0.3]],
  ] as const)("splits into a parent of the same direction without nesting (%s)", (zone, order, sizes) => {
    const row = split("s", "row", [leaf("F", ["f"]), leaf("A", ["a"])], [1, 0.6]);
    const result = splitLeaf(row, "A", zone, X) as SplitNode;
    expect(result.children.map((c) => c.id)).toEqual(order);
    expect(result.sizes).toEqual(sizes);
    expect(result.id).toBe("s");
  });

  it("wraps a leaf of a split of the other direction", () => {
    const row = split("s", "row", [leaf("F", ["f"]), leaf("A", ["a"])], [1, 0.6]);
    const result = splitLeaf(row, "A", "bottom", X) as SplitNode;
    expect(result.sizes).toEqual([1, 0.6]);
    expect(result.children[0]).toBe(row.children[0]);
    expect(result.children[1]).toMatchObject({
      kind: "split",
      dir: "col",
      children: [row.children[1], X],
      sizes: [0.5, 0.5],
    });
  });

  it.each([
    [[0.5, 0.5], 0, 0.6, [0.88, 0.12]],
    [[0.5, 0.5], 0, -0.6, [0.12, 0.88]],
    [[0.5, 0.5], 0, 0.1, [0.6, 0.4]],
    [[1, 1, 2], 1, 0.25, [1, 2, 1]],
    [[2, 2], 0, 0.1, [2.4, 1.6]], // weights are never normalised
  ])("resizes %j at %i by %f to %j", (sizes, index, delta, expected) => {
    const children = sizes.map((_, i) => leaf(`L${i}`, [`p${i}`]));
    const result = resizeSplit(split("s", "row", children, sizes), "s", index, delta) as SplitNode;
    result.sizes.forEach((w, i) => expect(w).toBeCloseTo(expected[i]!, 12));
    expect(result.children).toEqual(children);
  });

  it.each([
    ["the last child", 1, 0.2],
    ["a negative index", -1, 0.2],
    ["a delta that is not a number", 0, Number.NaN],
  ])("resizing with %s changes nothing", (_, index, delta) => {
    const tree = split("s", "row", [leaf("A", ["a"]), leaf("B", ["b"])], [0.5, 0.5]);
    expect(resizeSplit(tree, "s", index, delta)).toBe(tree);
  });

  it("spreads the freed weight over the rest in proportion", () => {
    const tree = split("s", "row", [leaf("A", ["a"]), leaf("B", ["b"]), leaf("C", ["c"])], [0.2, 0.3, 0.5]);
    const result = removePanel(tree, "a") as SplitNode;
    expect(result.children.map((c) => c.id)).toEqual(["B", "C"]);
    expect(result.sizes[0]).toBeCloseTo(0.375, 12);
    expect(result.sizes[1]).toBeCloseTo(0.625, 12);
  });

  it("puts the last child of a split in its place", () => {
    const B = leaf("B", ["b"]);
    const inner = split("t", "col", [leaf("A", ["a"]), B], [0.5, 0.5]);
    const outer = split("s", "row", [leaf("F", ["f"]), inner], [1, 0.6]);
    const result = removePanel(outer, "a") as SplitNode;
    expect(result.children[1]).toBe(B);
    expect(result.sizes).toEqual([1, 0.6]);
  });

  it.each([
    [2, ["a", "b"], 1],
    [0, ["b", "c"], 1],
    [1, ["a", "c"], 1],
  ])("removing tab %i of [a, b, c] with active 2 leaves %j with active %i", (index, tabs, active) => {
    const tree = leaf("L", ["a", "b", "c"], 2);
    const result = removePanel(tree, ["a", "b", "c"][index]!) as LeafNode;
    expect(result.tabs.map((t) => t.id)).toEqual(tabs);
    expect(result.active).toBe(active);
  });

  it("removing or moving the only panel", () => {
    const tree = leaf("L", ["a"]);
    expect(removePanel(tree, "a")).toBeNull();
    expect(movePanel(tree, tree.tabs[0]!, "L", "right")).toBe(tree);
    expect(movePanel(tree, tree.tabs[0]!, "elsewhere", "center")).toBe(tree);
  });

  it("returns the tree itself when an operation changes nothing", () => {
    const tree = split("s", "row", [leaf("A", ["a", "b"]), leaf("B", ["c"])], [0.5, 0.5]);
    expect(addTab(tree, "A", panel("b"))).toBe(tree);
    expect(setActiveTab(tree, "A", 5)).toBe(tree);
    expect(setActiveTab(tree, "A", 0.5)).toBe(tree);
    expect(setActiveTab(tree, "A", 0)).toBe(tree);
    expect(splitLeaf(tree, "nope", "left", leaf("X", ["x"]))).toBe(tree);
    expect(removePanel(tree, "nope")).toBe(tree);
    expect(movePanel(tree, panel("a"), "A", "left")).toBe(tree);
  });

  it("moves a panel as a tab or beside a leaf, and adds a new one", () => {
    const tree = split("s", "row", [leaf("A", ["a", "b"]), leaf("B", ["c"])], [0.5, 0.5]);
    const asTab = movePanel(tree, panel("a"), "B", "center") as SplitNode;
    expect(leaves(asTab).map((l) => [l.id, l.tabs.map((t) => t.id), l.active])).toEqual([
      ["A", ["b"], 0],
      ["B", ["c", "a"], 1],
    ]);
    const beside = movePanel(tree, panel("c"), "A", "top") as LayoutNode;
    expect(beside).toMatchObject({ kind: "split", dir: "col", children: [{ tabs: [{ id: "c" }] }, { id: "A" }] });
    const added = movePanel(tree, panel("new"), "B", "center");
    expect(panelIds(added)).toEqual(["a", "b", "c", "new"]);
  });

  it("a move onto a leaf that is not there keeps the panel where it was", () => {
    const tree = split("s", "row", [leaf("A", ["a", "b"]), leaf("B", ["c"])], [0.5, 0.5]);
    expect(movePanel(tree, panel("a"), "gone", "center")).toBe(tree);
    expect(movePanel(tree, panel("a"), "gone", "left")).toBe(tree);
  });
});

describe("validation", () => {
  const good = split("s", "row", [leaf("A", ["a", "b"], 1), leaf("B", ["c"])], [0.5, 0.5]);

  it("accepts a well-formed tree and a panel with an entity", () => {
    expect(isLayoutNode(good)).toBe(true);
    expect(isLayoutNode(JSON.parse(JSON.stringify(good)))).toBe(true);
    expect(isPanelInstance({ id: "p", section: "profile", entityId: "u" })).toBe(true);
  });

  const corruptions: [string, unknown][] = [
    ["null", null],
    ["an array", [good]],
    ["an unknown kind", { ...good, kind: "tabs" }],
    ["a node without id", { ...leaf("A", ["a"]), id: 7 }],
    ["a leaf with empty tabs", { ...leaf("A", ["a"]), tabs: [] }],
    ["a leaf whose tabs are not a list", { ...leaf("A", ["a"]), tabs: { 0: panel("a") } }],
    ["a panel of section settings", { ...leaf("A", ["a"]), tabs: [{ id: "a", section: "settings" }] }],
    ["a panel with a numeric entityId", { ...leaf("A", ["a"]), tabs: [{ id: "a", section: "home", entityId: 3 }] }],
    ["a panel without id", { ...leaf("A", ["a"]), tabs: [{ section: "home" }] }],
    ["active equal to the number of tabs", leaf("A", ["a", "b"], 2)],
    ["a negative active", leaf("A", ["a"], -1)],
    ["active as text", { ...leaf("A", ["a"]), active: "0" }],
    ["active missing", { kind: "leaf", id: "A", tabs: [panel("a")] }],
    ["a split with one child", split("s", "row", [leaf("A", ["a"])], [1])],
    ["sizes one shorter than children", { ...good, sizes: [1] }],
    ["an unknown direction", { ...good, dir: "diagonal" }],
    ["a weight that is text", { ...good, sizes: [0.5, "0.5"] }],
    ["a weight that became null in JSON", JSON.parse(JSON.stringify({ ...good, sizes: [Infinity, 1] }))],
    ["an invalid grandchild", split("t", "col", [good, { ...leaf("C", ["c"]), active: 3 }], [1, 1])],
  ];
  it.each(corruptions)("refuses %s", (_, value) => {
    expect(isLayoutNode(value)).toBe(false);
  });

  // Odd but well-shaped values are the user's layout all the same: they are kept and drawn.
  const oddities: [string, LayoutNode][] = [
    ["a fractional active", leaf("A", ["a", "b"], 1.5)],
    ["a zero weight", { ...good, sizes: [0, 1] }],
    ["a negative weight", { ...good, sizes: [-1, 2] }],
    ["an infinite weight", { ...good, sizes: [Infinity, 1] }],
    ["weights whose sum overflows", { ...good, sizes: [1e308, 1e308] }],
  ];
  it.each(oddities)("accepts %s", (_, value) => {
    expect(isLayoutNode(value)).toBe(true);
  });
});

describe("odd stored values", () => {
  const weightsOf = (sizes: number[]) =>
    splitWeights(split("s", "row", [leaf("A", ["a"]), leaf("B", ["b"]), leaf("C", ["c"])], sizes));

  it.each([
    ["usable weights as they are", [0.2, 0.3, 0.5], [0.2, 0.3, 0.5]],
    ["a zero weight gets the smallest usable share", [0, 1, 2], [0.5, 0.5, 1]],
    ["a negative and an infinite weight", [-3, Infinity, 4], [1, 1, 1]],
    ["no usable weight: equal shares", [0, -1, Number.NaN], [1, 1, 1]],
    ["a sum that overflows keeps the proportions", [1e308, 1e308, 5e307], [1, 1, 0.5]],
  ])("splitWeights: %s", (_, sizes, want) => {
    expect(weightsOf(sizes)).toEqual(want);
  });

  it.each([
    [0, 0],
    [1.5, 1],
    [2.999, 2],
  ])("a leaf with active %s shows tab %s", (active, shown) => {
    expect(activeIndex(leaf("A", ["a", "b", "c"], active))).toBe(shown);
  });

  it("replacing and removing tabs follow the tab a fractional active shows", () => {
    const l = leaf("A", ["a", "b", "c"], 1.5);
    expect(panelIds(replaceActiveTab(l, "A", panel("x")))).toEqual(["a", "x", "c"]);
    expect(removePanel(l, "a")).toMatchObject({ active: 0 });
    expect(removePanel(l, "b")).toMatchObject({ active: 1 });
    expect(removePanel(l, "c")).toMatchObject({ active: 1.5 });
    expect(removePanel(leaf("A", ["a", "b"], 0.5), "a")).toMatchObject({ active: 0 });
  });

  it("splits with unusable weights stay usable through every operation", () => {
    const zero = split("s", "row", [leaf("A", ["a"]), leaf("B", ["b"])], [0, 0]);
    expect((resizeSplit(zero, "s", 0, 0.1) as SplitNode).sizes).toEqual([1.2, 0.8]);
    const negative = split("s", "row", [leaf("A", ["a"]), leaf("B", ["b"])], [-1, 2]);
    expect((splitLeaf(negative, "A", "right", leaf("X", ["x"])) as SplitNode).sizes).toEqual([0.5, 0.5, 1]);
    const freed = split("s", "row", [leaf("A", ["a"]), leaf("B", ["b"]), leaf("C", ["c"])], [0, 0, 1]);
    expect((removePanel(freed, "c") as SplitNode).sizes).toEqual([1.5, 1.5]);
  });
});

// Random operation sequences from one leaf. Targets are picked by index among what exists at
// that moment (or a missing id), so most operations hit something.
type Op =
  | { op: "split"; leaf: number; zone: "left" | "right" | "top" | "bottom"; section: SectionId }
  | { op: "addNew"; leaf: number; section: SectionId }
  | { op: "addExisting"; leaf: number; tab: number }
  | { op: "setActive"; leaf: number; index: number }
  | { op: "replace"; leaf: number; section: SectionId }
  | { op: "resize"; split: number; index: number; delta: number }
  | { op: "remove"; panel: number }
  | { op: "move"; panel: number; leaf: number; zone: DockZone; fresh: boolean };

const target = fc.integer({ min: -1, max: 20 }); // -1: an id that is not in the tree
const section = fc.constantFrom(...SECTION_IDS);
const edge = fc.constantFrom("left", "right", "top", "bottom" as const);
const opArb: fc.Arbitrary<Op> = fc.oneof(
  fc.record({ op: fc.constant("split" as const), leaf: target, zone: edge, section }),
  fc.record({ op: fc.constant("addNew" as const), leaf: target, section }),
  fc.record({ op: fc.constant("addExisting" as const), leaf: target, tab: fc.nat(5) }),
  fc.record({
    op: fc.constant("setActive" as const),
    leaf: target,
    index: fc.oneof(fc.integer({ min: -2, max: 6 }), fc.double()),
  }),
  fc.record({ op: fc.constant("replace" as const), leaf: target, section }),
  fc.record({
    op: fc.constant("resize" as const),
    split: target,
    index: fc.integer({ min: -1, max: 5 }),
    delta: fc.double({ min: -3, max: 3, noNaN: true }),
  }),
  fc.record({ op: fc.constant("remove" as const), panel: target }),
  fc.record({
    op: fc.constant("move" as const),
    panel: target,
    leaf: target,
    zone: fc.constantFrom("left", "right", "top", "bottom", "center" as const),
    fresh: fc.boolean(),
  }),
);

const pick = <T>(xs: T[], i: number): T | undefined => (i < 0 || xs.length === 0 ? undefined : xs[i % xs.length]);

describe("random operation sequences", () => {
  it("keep every tree valid, unmutated, serialisable and its panel ids exact", () => {
    fc.assert(
      fc.property(fc.array(opArb, { maxLength: 40 }), (ops) => {
        let tree: LayoutNode | null = createLeaf(createPanel("home"));
        for (const step of ops) {
          if (!tree) break;
          const before: LayoutNode = deepFreeze(tree);
          const snapshot = JSON.stringify(before);
          const ids = panelIds(before);
          const leafId = (i: number) => pick(leaves(before), i)?.id ?? "missing-leaf";
          let after: LayoutNode | null;
          let expected: string[] = ids;
          switch (step.op) {
            case "split": {
              const p = createPanel(step.section);
              after = splitLeaf(before, leafId(step.leaf), step.zone, createLeaf(p));
              if (findLeafById(before, leafId(step.leaf))) expected = [...ids, p.id];
              break;
            }
            case "addNew": {
              const p = createPanel(step.section);
              after = addTab(before, leafId(step.leaf), p);
              if (findLeafById(before, leafId(step.leaf))) expected = [...ids, p.id];
              break;
            }
            case "addExisting": {
              const l = pick(leaves(before), step.leaf);
              after = addTab(
                before,
                l?.id ?? "missing-leaf",
                pick([...(l?.tabs ?? [])], step.tab) ?? createPanel("home"),
              );
              if (l) expect(after).toBe(before);
              break;
            }
            case "setActive":
              after = setActiveTab(before, leafId(step.leaf), step.index);
              break;
            case "replace": {
              const l = pick(leaves(before), step.leaf);
              const p = createPanel(step.section);
              after = replaceActiveTab(before, l?.id ?? "missing-leaf", p);
              if (l) expected = ids.map((id) => (id === l.tabs[l.active]!.id ? p.id : id));
              break;
            }
            case "resize": {
              const s = pick(splits(before), step.split);
              after = resizeSplit(before, s?.id ?? "missing-split", step.index, step.delta);
              const resized = s && (splits(after).find((x) => x.id === s.id) as SplitNode);
              if (s && resized && s.sizes[step.index + 1] !== undefined && step.index >= 0) {
                const pair = s.sizes[step.index]! + s.sizes[step.index + 1]!;
                const [a, b] = [resized.sizes[step.index]!, resized.sizes[step.index + 1]!];
                expect(a + b).toBeCloseTo(pair, 9);
                expect(a).toBeGreaterThanOrEqual(0.12 * pair - 1e-12);
                expect(a).toBeLessThanOrEqual(0.88 * pair + 1e-12);
                resized.sizes.forEach((w, i) => {
                  if (i !== step.index && i !== step.index + 1) expect(w).toBe(s.sizes[i]);
                });
              }
              break;
            }
            case "remove": {
              const id = pick(ids, step.panel) ?? "missing-panel";
              after = removePanel(before, id);
              expected = ids.filter((x) => x !== id);
              if (after === null) expect(ids).toEqual([id]);
              // Splits that survive keep their total weight.
              for (const s of splits(after)) {
                const old = splits(before).find((x) => x.id === s.id)!;
                expect(sum(s.sizes)).toBeCloseTo(sum(old.sizes), 9);
              }
              // The leaf that lost a tab shows the one the rule names.
              const from = findLeafByPanel(before, id);
              const left = from && findLeafById(after, from.id);
              if (from && left) {
                const r = from.tabs.findIndex((t) => t.id === id);
                const want =
                  r < from.active
                    ? from.active - 1
                    : r === from.active
                      ? Math.min(from.active, left.tabs.length - 1)
                      : from.active;
                expect(left.active).toBe(want);
              }
              break;
            }
            case "move": {
              const existingId = step.fresh ? undefined : pick(ids, step.panel);
              const existing = existingId && findLeafByPanel(before, existingId)!.tabs.find((t) => t.id === existingId);
              const p = existing || createPanel("circles");
              const to = leafId(step.leaf);
              after = movePanel(before, p, to, step.zone);
              if (!existing && findLeafById(before, to)) expected = [...ids, p.id];
              break;
            }
          }
          expect(JSON.stringify(before)).toBe(snapshot);
          if (after === null) return;
          expect(isLayoutNode(after)).toBe(true);
          expect(JSON.parse(JSON.stringify(after))).toEqual(after);
          const afterIds = panelIds(after);
          expect([...afterIds].sort()).toEqual([...expected].sort());
          expect(new Set(afterIds).size).toBe(afterIds.length);
          if (JSON.stringify(after) === snapshot) expect(after).toBe(before);
          tree = after;
        }
      }),
      { numRuns: 300 },
    );
  });
});

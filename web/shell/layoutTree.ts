// The workspace layout: leaves hold opened section views (panels), splits arrange their
// children with relative weights. Every operation is pure: it returns a new tree, shares the
// subtrees it did not change, and returns its input itself when nothing changed.
import { isSectionId, type SectionId } from "./sectionIds";

export interface PanelInstance {
  readonly id: string;
  readonly section: SectionId;
  readonly entityId?: string;
}

export interface LeafNode {
  readonly kind: "leaf";
  readonly id: string;
  readonly tabs: readonly PanelInstance[];
  /** Index of the shown tab; only the active panel of a leaf is rendered. */
  readonly active: number;
}

export type SplitDir = "row" | "col";

export interface SplitNode {
  readonly kind: "split";
  readonly id: string;
  readonly dir: SplitDir;
  readonly children: readonly LayoutNode[];
  /** Relative weights, one per child; never normalised. */
  readonly sizes: readonly number[];
}

export type LayoutNode = LeafNode | SplitNode;

/** The stored document: the docked tree, the focused leaf and the panels in their own windows. */
export interface LayoutTree {
  readonly root: LayoutNode | null;
  readonly focused: string | null;
  readonly floating: readonly PanelInstance[];
}

export type DockZone = "left" | "right" | "top" | "bottom" | "center";
export type EdgeZone = Exclude<DockZone, "center">;

/** A resize never lets either child of the pair go below this share of the pair's weight. */
export const MIN_PAIR_SHARE = 0.12;

const EDGE_SPLITS: Record<EdgeZone, { dir: SplitDir; before: boolean }> = {
  left: { dir: "row", before: true },
  right: { dir: "row", before: false },
  top: { dir: "col", before: true },
  bottom: { dir: "col", before: false },
};

export function newId(): string {
  return crypto.randomUUID();
}

export function createPanel(section: SectionId, entityId?: string): PanelInstance {
  // The key is left out rather than written as undefined, so the stored JSON stays the same.
  return entityId === undefined ? { id: newId(), section } : { id: newId(), section, entityId };
}

export function createLeaf(panel: PanelInstance): LeafNode {
  return { kind: "leaf", id: newId(), tabs: [panel], active: 0 };
}

function findLeaf(node: LayoutNode | null, test: (leaf: LeafNode) => boolean): LeafNode | null {
  if (!node) return null;
  if (node.kind === "leaf") return test(node) ? node : null;
  for (const child of node.children) {
    const found = findLeaf(child, test);
    if (found) return found;
  }
  return null;
}

export function findLeafByPanel(node: LayoutNode | null, panelId: string): LeafNode | null {
  return findLeaf(node, (leaf) => leaf.tabs.some((tab) => tab.id === panelId));
}

export function findLeafBySection(node: LayoutNode | null, section: SectionId): LeafNode | null {
  return findLeaf(node, (leaf) => leaf.tabs.some((tab) => tab.section === section));
}

export function findLeafById(node: LayoutNode | null, leafId: string): LeafNode | null {
  return findLeaf(node, (leaf) => leaf.id === leafId);
}

export function firstLeaf(node: LayoutNode): LeafNode {
  let current = node;
  while (current.kind === "split") current = current.children[0]!;
  return current;
}

/**
 * The tab a leaf shows. A stored `active` need not be a whole number; it shows the tab it falls in.
 */
export function activeIndex(leaf: LeafNode): number {
  return Math.min(Math.max(Math.floor(leaf.active) || 0, 0), leaf.tabs.length - 1);
}

const isUsableWeight = (w: number) => Number.isFinite(w) && w > 0;

/**
 * The weights a split is drawn and changed with. Stored weights may be zero, negative or so large
 * that their sum overflows; then the usable ones keep their proportions and every other child gets
 * the smallest usable share (all children equal shares when none is usable).
 */
export function splitWeights(split: SplitNode): readonly number[] {
  const { sizes } = split;
  if (sizes.every(isUsableWeight) && Number.isFinite(sizes.reduce((sum, w) => sum + w, 0))) return sizes;
  const largest = Math.max(0, ...sizes.filter(isUsableWeight));
  const scaled = sizes.map((w) => (isUsableWeight(w) ? w / largest : 0));
  const smallest = Math.min(1, ...scaled.filter((w) => w > 0));
  return scaled.map((w) => (w > 0 ? w : smallest));
}

export function countPanels(node: LayoutNode | null): number {
  if (!node) return 0;
  if (node.kind === "leaf") return node.tabs.length;
  return node.children.reduce((sum, child) => sum + countPanels(child), 0);
}

/** Copies `split` with new children unless every child is the one it had. */
function withChildren(split: SplitNode, children: LayoutNode[], sizes: readonly number[] = split.sizes): SplitNode {
  if (sizes === split.sizes && children.every((child, i) => child === split.children[i])) return split;
  return { ...split, children, sizes };
}

/** Applies `change` to every leaf with id `leafId`; unchanged subtrees are shared. */
function mapLeaf(node: LayoutNode, leafId: string, change: (leaf: LeafNode) => LeafNode): LayoutNode {
  if (node.kind === "leaf") return node.id === leafId ? change(node) : node;
  return withChildren(
    node,
    node.children.map((child) => mapLeaf(child, leafId, change)),
  );
}

export function splitLeaf(root: LayoutNode, leafId: string, zone: EdgeZone, node: LayoutNode): LayoutNode {
  const { dir, before } = EDGE_SPLITS[zone];
  const visit = (current: LayoutNode): LayoutNode => {
    if (current.kind === "leaf") {
      if (current.id !== leafId) return current;
      return {
        kind: "split",
        id: newId(),
        dir,
        children: before ? [node, current] : [current, node],
        sizes: [0.5, 0.5],
      };
    }
    const at = current.dir === dir ? current.children.findIndex((c) => c.kind === "leaf" && c.id === leafId) : -1;
    if (at >= 0) {
      // Same direction: the new node becomes a sibling and takes half of the leaf's weight.
      const weights = splitWeights(current);
      const half = weights[at]! / 2;
      const insertAt = before ? at : at + 1;
      const children = [...current.children];
      children.splice(insertAt, 0, node);
      const sizes = [...weights];
      sizes.splice(at, 1, half);
      sizes.splice(insertAt, 0, half);
      return { ...current, children, sizes };
    }
    return withChildren(current, current.children.map(visit));
  };
  return visit(root);
}

export function addTab(root: LayoutNode, leafId: string, panel: PanelInstance): LayoutNode {
  return mapLeaf(root, leafId, (leaf) =>
    leaf.tabs.some((tab) => tab.id === panel.id)
      ? leaf
      : { ...leaf, tabs: [...leaf.tabs, panel], active: leaf.tabs.length },
  );
}

export function setActiveTab(root: LayoutNode, leafId: string, index: number): LayoutNode {
  return mapLeaf(root, leafId, (leaf) =>
    Number.isInteger(index) && index >= 0 && index < leaf.tabs.length && index !== leaf.active
      ? { ...leaf, active: index }
      : leaf,
  );
}

export function replaceActiveTab(root: LayoutNode, leafId: string, panel: PanelInstance): LayoutNode {
  return mapLeaf(root, leafId, (leaf) =>
    leaf.tabs[activeIndex(leaf)] === panel
      ? leaf
      : { ...leaf, tabs: leaf.tabs.map((tab, i) => (i === activeIndex(leaf) ? panel : tab)) },
  );
}

export function resizeSplit(root: LayoutNode, splitId: string, index: number, delta: number): LayoutNode {
  const visit = (node: LayoutNode): LayoutNode => {
    if (node.kind === "leaf") return node;
    if (node.id !== splitId) return withChildren(node, node.children.map(visit));
    const weights = splitWeights(node);
    const a = weights[index];
    const b = weights[index + 1];
    if (a === undefined || b === undefined || Number.isNaN(delta)) return node;
    const pair = a + b;
    const total = weights.reduce((sum, w) => sum + w, 0);
    // The pointer moved `delta` of the split's length: the weight moves by that share of the total.
    const next = Math.min(Math.max(a + delta * total, MIN_PAIR_SHARE * pair), (1 - MIN_PAIR_SHARE) * pair);
    if (next === a) return node;
    const sizes = [...weights];
    sizes[index] = next;
    sizes[index + 1] = pair - next;
    return { ...node, sizes };
  };
  return visit(root);
}

/** Removes the panel with id `panelId`; null when that was the last panel of the tree. */
export function removePanel(root: LayoutNode, panelId: string): LayoutNode | null {
  const visit = (node: LayoutNode): LayoutNode | null => {
    if (node.kind === "leaf") {
      const removed = node.tabs.findIndex((tab) => tab.id === panelId);
      if (removed < 0) return node;
      if (node.tabs.length === 1) return null;
      const tabs = node.tabs.filter((_, i) => i !== removed);
      const shown = activeIndex(node);
      let active = node.active;
      if (removed < shown) active = shown - 1;
      else if (removed === shown) active = Math.min(shown, tabs.length - 1);
      return { ...node, tabs, active };
    }
    const visited = node.children.map(visit);
    if (visited.every((child, i) => child === node.children[i])) return node;
    const weights = splitWeights(node);
    const children: LayoutNode[] = [];
    const kept: number[] = [];
    let freed = 0;
    visited.forEach((child, i) => {
      if (child) {
        children.push(child);
        kept.push(weights[i]!);
      } else {
        freed += weights[i]!;
      }
    });
    if (children.length === 0) return null;
    if (children.length === 1) return children[0]!;
    if (freed === 0) return { ...node, children };
    // The freed weight goes to the others in proportion, so the split keeps its total.
    const remaining = kept.reduce((sum, w) => sum + w, 0);
    return { ...node, children, sizes: kept.map((w) => w + freed * (w / remaining)) };
  };
  return visit(root);
}

/**
 * Docks `panel` on the leaf `leafId`: as a tab for "center", else in a new leaf beside it. A
 * panel that is not in the tree yet is simply added.
 */
export function movePanel(root: LayoutNode, panel: PanelInstance, leafId: string, zone: DockZone): LayoutNode {
  if (findLeafByPanel(root, panel.id)?.id === leafId) return root;
  const rest = removePanel(root, panel.id);
  // Without a target to land on, taking the panel out would lose it.
  if (!rest || !findLeafById(rest, leafId)) return root;
  return zone === "center" ? addTab(rest, leafId, panel) : splitLeaf(rest, leafId, zone, createLeaf(panel));
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

export function isPanelInstance(value: unknown): value is PanelInstance {
  return (
    isRecord(value) &&
    typeof value.id === "string" &&
    isSectionId(value.section) &&
    (value.entityId === undefined || typeof value.entityId === "string")
  );
}

/**
 * Checks the shape of a tree that comes from outside (the native store, another window). A
 * fractional `active` and weights of any value pass: `activeIndex` and `splitWeights` make them
 * drawable, and refusing them would throw the user's whole layout away.
 */
export function isLayoutNode(value: unknown): value is LayoutNode {
  if (!isRecord(value) || typeof value.id !== "string") return false;
  if (value.kind === "leaf") {
    const { tabs, active } = value;
    return (
      Array.isArray(tabs) &&
      tabs.length > 0 &&
      tabs.every(isPanelInstance) &&
      typeof active === "number" &&
      active >= 0 &&
      active < tabs.length
    );
  }
  if (value.kind === "split") {
    const { dir, children, sizes } = value;
    return (
      (dir === "row" || dir === "col") &&
      Array.isArray(children) &&
      children.length >= 2 &&
      Array.isArray(sizes) &&
      sizes.length === children.length &&
      sizes.every((w) => typeof w === "number") &&
      children.every(isLayoutNode)
    );
  }
  return false;
}

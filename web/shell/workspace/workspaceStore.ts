// The main window's workspace: the layout tree as observable state, the user's workspace actions,
// and its sync with the native layout store for the signed-in identity. Only the main window
// starts a layout session, so only the main window writes the tree; panel windows ask it through
// "panel:redock" and "panel:close".
import { batch, createMemo, createSignal } from "solid-js";
import {
  closePanelWindow,
  focusPanelWindow,
  layoutGet,
  layoutSet,
  listenTo,
  openPanelWindow,
  type Versioned,
} from "../../platform/commands";
import type { UnlistenFn } from "../../platform/events";
import {
  activeIndex,
  addTab,
  countPanels,
  createLeaf,
  createPanel,
  findLeafById,
  findLeafByPanel,
  findLeafBySection,
  firstLeaf,
  isLayoutNode,
  movePanel,
  removePanel,
  replaceActiveTab,
  resizeSplit,
  setActiveTab,
  splitLeaf,
  type DockZone,
  type LayoutNode,
  type LeafNode,
  type PanelInstance,
} from "../layoutTree";
import { isSectionId, type SectionId } from "../sectionIds";

/** At most this many panels float in windows of their own. */
export const FLOATING_CAP = 8;
/** A resize is saved this long after its last movement. */
export const RESIZE_PUSH_DELAY_MS = 150;

const LEGACY_LAYOUT_KEY = "voram:desktop:layout:v1:";
const CAP_WARNING = `floating panel cap (${FLOATING_CAP}) reached — keeping it docked`;

const activeTab = (leaf: LeafNode): PanelInstance | undefined => leaf.tabs[activeIndex(leaf)];

function homeLeaf(): LeafNode {
  return createLeaf(createPanel("home"));
}

function isFloatingEntry(value: unknown): value is PanelInstance {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return typeof entry.id === "string" && isSectionId(entry.section);
}

function instanceIdOf(payload: unknown): string | null {
  const id = (payload as { instanceId?: unknown } | null)?.instanceId;
  return typeof id === "string" ? id : null;
}

export function createWorkspaceStore() {
  const initial = homeLeaf();
  const [root, setRoot] = createSignal<LayoutNode | null>(initial);
  const [focused, setFocused] = createSignal<string | null>(initial.id);
  const [floating, setFloating] = createSignal<readonly PanelInstance[]>([]);
  // Every panel's close button asks this: a resize, which keeps the count, wakes none of them.
  const dockedCount = createMemo(() => countPanels(root()));

  const focusMemory = new Map<SectionId, string>();
  let knownRevision = 0;
  // The identity whose tree the state holds; a session of another identity starts from scratch.
  let stateIdentity: string | null = null;
  let sessionIdentity: string | null = null;
  // Raised by every session start: work queued for an earlier session is dropped, so nothing of
  // one identity ever reaches another.
  let generation = 0;
  let chain: Promise<void> = Promise.resolve();
  let resizeTimer: ReturnType<typeof setTimeout> | undefined;
  let recheckQueued = false;

  function isSectionOpen(section: SectionId): boolean {
    return findLeafBySection(root(), section) !== null || floating().some((p) => p.section === section);
  }

  function focusedSection(): SectionId | null {
    const id = focused();
    const leaf = id === null ? null : findLeafById(root(), id);
    return (leaf && activeTab(leaf)?.section) ?? null;
  }

  function setFocus(leafId: string | null): void {
    setFocused(leafId);
    const leaf = leafId === null ? null : findLeafById(root(), leafId);
    const section = leaf && activeTab(leaf)?.section;
    if (leafId !== null && section) focusMemory.set(section, leafId);
  }

  function ensureFocus(): void {
    const tree = root();
    if (!tree) {
      setFocused(null);
      return;
    }
    const id = focused();
    if (id === null || !findLeafById(tree, id)) setFocus(firstLeaf(tree).id);
  }

  function resetState(): void {
    const leaf = homeLeaf();
    batch(() => {
      setRoot(leaf);
      setFocused(leaf.id);
      setFloating([]);
    });
    focusMemory.clear();
    knownRevision = 0;
  }

  function adoptTree(versioned: Versioned<unknown>): void {
    knownRevision = versioned.revision;
    const doc = versioned.value as { root?: unknown; focused?: unknown; floating?: unknown } | null;
    if (typeof doc !== "object" || doc === null || !isLayoutNode(doc.root)) {
      const leaf = homeLeaf();
      // A workspace emptied by tearing off its last docked panel keeps those floating panels.
      const kept = doc?.root === null && Array.isArray(doc.floating) ? doc.floating.filter(isFloatingEntry) : [];
      batch(() => {
        setRoot(leaf);
        setFocused(leaf.id);
        setFloating(kept);
      });
      return;
    }
    const tree = doc.root;
    batch(() => {
      setFloating(Array.isArray(doc.floating) ? doc.floating.filter(isFloatingEntry) : []);
      setFocused(typeof doc.focused === "string" && findLeafById(tree, doc.focused) ? doc.focused : firstLeaf(tree).id);
      setRoot(tree);
    });
  }

  /** Runs `step` after every step queued before it; a failed step does not stop the chain. */
  function enqueue(step: () => Promise<void>): Promise<void> {
    chain = chain.then(step);
    return chain;
  }

  function pushTree(): void {
    const identity = sessionIdentity;
    if (identity === null) return;
    const queuedIn = generation;
    void enqueue(async () => {
      if (queuedIn !== generation) return;
      try {
        const value = { root: root(), focused: focused(), floating: floating() };
        const reply = await layoutSet(identity, { kind: "tree", value, baseRevision: knownRevision });
        if (queuedIn !== generation) return;
        if (reply.status === "ok") knownRevision = reply.revision;
        else adoptTree(reply.tree);
      } catch (error) {
        console.error("layout: tree push failed", error);
      }
    });
  }

  function schedulePush(): void {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => {
      resizeTimer = undefined;
      pushTree();
    }, RESIZE_PUSH_DELAY_MS);
  }

  /** Resolves once every push queued so far has been answered. */
  function whenPushed(): Promise<void> {
    return chain;
  }

  function clearPanelState(instanceId: string): void {
    if (sessionIdentity === null) return;
    void layoutSet(sessionIdentity, { kind: "panelState", instanceId, value: null }).catch(() => {});
  }

  function openSection(section: SectionId): void {
    const tree = root();
    if (!tree) {
      const leaf = createLeaf(createPanel(section));
      setRoot(leaf);
      setFocus(leaf.id);
      pushTree();
      return;
    }
    const remembered = focusMemory.get(section);
    const rememberedLeaf = remembered === undefined ? null : findLeafById(tree, remembered);
    const leaf =
      rememberedLeaf && rememberedLeaf.tabs.some((t) => t.section === section)
        ? rememberedLeaf
        : findLeafBySection(tree, section);
    if (leaf) {
      setRoot(
        setActiveTab(
          tree,
          leaf.id,
          leaf.tabs.findIndex((t) => t.section === section),
        ),
      );
      setFocus(leaf.id);
      pushTree();
      return;
    }
    const floatingPanel = floating().find((p) => p.section === section);
    if (floatingPanel) {
      void focusPanelWindow(floatingPanel.id).catch(() => {});
      return;
    }
    const id = focused();
    const target = (id !== null && findLeafById(tree, id)) || firstLeaf(tree);
    const replaced = activeTab(target);
    setRoot(replaceActiveTab(tree, target.id, createPanel(section)));
    if (replaced) clearPanelState(replaced.id);
    setFocus(target.id);
    pushTree();
  }

  function dropNewPanel(section: SectionId, leafId: string, zone: DockZone): void {
    const tree = root();
    if (!tree) return;
    const panel = createPanel(section);
    const next = movePanel(tree, panel, leafId, zone);
    setRoot(next);
    const holder = findLeafByPanel(next, panel.id);
    if (holder) setFocus(holder.id);
    pushTree();
  }

  /** Moves weight between two cells of a split; a drag saves once it ends (`pushTree`). */
  function resize(splitId: string, index: number, delta: number): void {
    const tree = root();
    if (tree) setRoot(resizeSplit(tree, splitId, index, delta));
  }

  function resizeAndSave(splitId: string, index: number, delta: number): void {
    if (!root()) return;
    resize(splitId, index, delta);
    schedulePush();
  }

  function canClose(instanceId: string): boolean {
    return floating().some((p) => p.id === instanceId) || dockedCount() > 1;
  }

  function closePanel(instanceId: string): void {
    if (!canClose(instanceId)) return;
    clearPanelState(instanceId);
    if (floating().some((p) => p.id === instanceId)) {
      setFloating(floating().filter((p) => p.id !== instanceId));
      void closePanelWindow(instanceId).catch(() => {});
      pushTree();
      return;
    }
    const tree = root();
    if (!tree) return;
    setRoot(removePanel(tree, instanceId));
    ensureFocus();
    pushTree();
  }

  async function tearOff(instanceId: string): Promise<void> {
    if (floating().length >= FLOATING_CAP) {
      console.warn(CAP_WARNING);
      return;
    }
    const tree = root();
    const leaf = tree && findLeafByPanel(tree, instanceId);
    const panel = leaf?.tabs.find((t) => t.id === instanceId);
    if (!tree || !panel) return;
    batch(() => {
      setRoot(removePanel(tree, instanceId));
      setFloating([...floating(), panel]);
      ensureFocus();
    });
    pushTree();
    await whenPushed();
    // A conflict may have replaced the tree meanwhile: a window only for a panel that still floats.
    if (!floating().some((p) => p.id === panel.id)) return;
    try {
      await openPanelWindow(panel.id, panel.section);
    } catch (error) {
      console.error("panel tear-off failed; re-docking", error);
      redock(panel.id);
    }
  }

  function redock(instanceId: string): void {
    const panel = floating().find((p) => p.id === instanceId);
    if (!panel) return;
    batch(() => {
      setFloating(floating().filter((p) => p.id !== instanceId));
      const tree = root();
      const leaf = createLeaf(panel);
      if (tree) {
        const id = focused();
        const beside = (id !== null && findLeafById(tree, id)) || firstLeaf(tree);
        setRoot(splitLeaf(tree, beside.id, "right", leaf));
      } else {
        setRoot(leaf);
      }
      setFocus(leaf.id);
    });
    void closePanelWindow(instanceId).catch(() => {});
    pushTree();
  }

  /**
   * Reopens the stored floating panels under the rules of a tear-off: only as many as the cap
   * float, the rest join the focused leaf as tabs; a panel whose window cannot open is docked
   * back, so that its section stays within reach of the rail.
   */
  function restoreFloating(session: number): void {
    const stored = floating();
    const tree = root();
    if (stored.length > FLOATING_CAP && tree) {
      console.warn(CAP_WARNING);
      const id = focused();
      const target = (id !== null && findLeafById(tree, id)) || firstLeaf(tree);
      let next = tree;
      for (const panel of stored.slice(FLOATING_CAP)) next = addTab(next, target.id, panel);
      batch(() => {
        setFloating(stored.slice(0, FLOATING_CAP));
        setRoot(setActiveTab(next, target.id, activeIndex(target)));
      });
      pushTree();
    }
    for (const panel of floating()) {
      void openPanelWindow(panel.id, panel.section).catch((error) => {
        if (session !== generation) return;
        console.error("panel window failed to open; re-docking", error);
        redock(panel.id);
      });
    }
  }

  /** Re-reads the stored tree after another writer raised its revision. */
  function recheck(revision: number, identity: string): void {
    if (recheckQueued) return;
    recheckQueued = true;
    const queuedIn = generation;
    void enqueue(async () => {
      recheckQueued = false;
      // Our own push answered meanwhile carries this revision: nothing new to read.
      if (queuedIn !== generation || revision <= knownRevision) return;
      try {
        const layout = await layoutGet(identity);
        if (queuedIn === generation && layout.tree.revision > knownRevision) adoptTree(layout.tree);
      } catch (error) {
        console.error("layout: re-read failed", error);
      }
    });
  }

  function startLayoutSession(identity: string): () => void {
    generation += 1;
    const session = generation;
    recheckQueued = false;
    if (stateIdentity !== identity) resetState();
    stateIdentity = identity;
    sessionIdentity = identity;
    try {
      localStorage.removeItem(LEGACY_LAYOUT_KEY + identity);
    } catch {
      // storage unavailable: nothing to remove
    }
    // The first read goes through the chain, so no push of this session can go out before it.
    void enqueue(async () => {
      if (session !== generation) return;
      try {
        const layout = await layoutGet(identity);
        performance.mark("voram:layout-read");
        if (session !== generation) return;
        adoptTree(layout.tree);
        restoreFloating(session);
      } catch (error) {
        console.error("layout: initial get failed", error);
      }
    });
    const listeners: Promise<UnlistenFn | void>[] = [
      listenTo("layout:changed", (change) => {
        if (session !== generation) return;
        if (change.identity === identity && change.domain === "tree" && change.revision > knownRevision) {
          recheck(change.revision, identity);
        }
      }),
      listenTo("panel:redock", (payload) => {
        const id = instanceIdOf(payload);
        if (id !== null) redock(id);
      }),
      listenTo("panel:close", (payload) => {
        const id = instanceIdOf(payload);
        if (id !== null) closePanel(id);
      }),
    ].map((p) => p.catch((error) => console.error("layout: listen failed", error)));
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      for (const pending of listeners) void pending.then((off) => off?.());
    };
  }

  /** Saves a resize still waiting for its delay; after this the store saves nothing more. */
  function dispose(): void {
    if (resizeTimer !== undefined) {
      clearTimeout(resizeTimer);
      resizeTimer = undefined;
      pushTree();
    }
    sessionIdentity = null;
  }

  return {
    root,
    focused,
    floating,
    isSectionOpen,
    focusedSection,
    setFocus,
    ensureFocus,
    focusLeaf: setFocus,
    pushTree,
    whenPushed,
    clearPanelState,
    openSection,
    dropNewPanel,
    resize,
    resizeAndSave,
    canClose,
    closePanel,
    tearOff,
    redock,
    startLayoutSession,
    dispose,
  };
}

export type WorkspaceStore = ReturnType<typeof createWorkspaceStore>;
/** What a shortcut or a palette command acts on. */
export type SectionOpener = Pick<WorkspaceStore, "openSection">;

// The content of each docked panel, made once and kept for as long as the panel shows in the
// tree. A split around a panel, or a new root above it, rebuilds the tiles; the content moves to
// the panel's new place instead of being built again, so a draft, a scroll position or an open
// dialog survives the docking of another panel.
import { createContext, createRoot, getOwner, useContext } from "solid-js";
import { css } from "../../../styled-system/css";
import { SectionHost } from "../../sections/SectionHost";
import { activeIndex, type LayoutNode, type PanelInstance } from "../layoutTree";

// The content lays out as if it sat directly in the panel's scrolling area.
const holder = css({ display: "contents" });

interface Made {
  element: HTMLElement;
  /** Where the content and the boxes in it were scrolled to: a move out of the page loses it. */
  offsets: Map<Element, [number, number]>;
  dispose: () => void;
}

export interface PanelContents {
  /** The panel's content, made on first use. */
  of(panel: PanelInstance): HTMLElement;
  /** Scrolls the content, once in its new place, back to where it was. */
  restoreScroll(element: HTMLElement): void;
  /** Ends the content of every panel the tree no longer shows. */
  keepShown(root: LayoutNode | null): void;
  dispose(): void;
}

/** Made by the workspace view: the contents live under its owner, with its contexts. */
export function createPanelContents(): PanelContents {
  const owner = getOwner();
  const made = new Map<string, Made>();
  const shownIds = (node: LayoutNode | null, ids = new Set<string>()): Set<string> => {
    if (node?.kind === "leaf") ids.add(node.tabs[activeIndex(node)]!.id);
    else if (node) for (const child of node.children) shownIds(child, ids);
    return ids;
  };
  return {
    of(panel) {
      let entry = made.get(panel.id);
      if (!entry) {
        const offsets = new Map<Element, [number, number]>();
        const noteScroll = (event: Event) => {
          const box = event.target as Element;
          offsets.set(box, [box.scrollTop, box.scrollLeft]);
        };
        entry = createRoot(
          (dispose) => ({
            element: (
              <div class={holder} on:scroll={{ handleEvent: noteScroll, capture: true, passive: true }}>
                <SectionHost section={panel.section} instanceId={panel.id} />
              </div>
            ) as HTMLElement,
            offsets,
            dispose,
          }),
          owner ?? undefined,
        );
        made.set(panel.id, entry);
      }
      return entry.element;
    },
    restoreScroll(element) {
      const entry = [...made.values()].find((candidate) => candidate.element === element);
      for (const [box, [top, left]] of entry?.offsets ?? []) {
        if (!element.contains(box)) entry!.offsets.delete(box);
        else if (box.scrollTop !== top || box.scrollLeft !== left) box.scrollTo(left, top);
      }
    },
    keepShown(root) {
      const shown = shownIds(root);
      for (const [id, entry] of made) {
        if (shown.has(id)) continue;
        entry.dispose();
        made.delete(id);
      }
    },
    dispose() {
      for (const entry of made.values()) entry.dispose();
      made.clear();
    },
  };
}

export const PanelContentsContext = createContext<PanelContents>();

export function usePanelContents(): PanelContents {
  const contents = useContext(PanelContentsContext);
  if (!contents) throw new Error("usePanelContents must be used inside the workspace view");
  return contents;
}

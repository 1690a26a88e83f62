// One docked leaf: the active panel's section, its pop-out and close controls on hover or while
// the focus is in it, and the drop overlay while a drag targets it.
import { createEffect, createMemo, Show } from "solid-js";
import ExternalLink from "lucide-solid/icons/external-link";
import X from "lucide-solid/icons/x";
import { css } from "../../../styled-system/css";
import { SectionRegistry, sectionBackground } from "../../sections/registry";
import { activeIndex, type LeafNode } from "../layoutTree";
import { chromeTexts } from "./chromeTexts";
import { drag } from "./dragDock";
import { panelButton } from "./panelButton";
import { DropOverlay } from "./DropOverlay";
import { usePanelContents } from "./panelContents";
import { useWorkspace } from "./useWorkspace";

const panel = css({
  position: "relative",
  flex: 1,
  display: "flex",
  flexDirection: "column",
  minWidth: 0,
  minHeight: 0,
  overflow: "hidden",
  // Shown while the pointer is over the panel or the focus is in it; hidden, they take no focus.
  "&:hover [data-panel-controls], &:focus-within [data-panel-controls]": { opacity: 1, visibility: "visible" },
});
const content = css({ flex: 1, minHeight: 0, overflow: "auto" });
const controls = css({
  position: "absolute",
  top: "8px",
  right: "8px",
  zIndex: 6,
  display: "flex",
  gap: "2px",
  opacity: 0,
  visibility: "hidden",
  transition: "opacity 0.12s, visibility 0.12s",
});
export function PanelView(props: { leaf: LeafNode; isDropTarget: (leafId: string) => boolean }) {
  const workspace = useWorkspace();
  const active = () => props.leaf.tabs[activeIndex(props.leaf)]!;
  const closable = () => workspace.canClose(active().id);
  const keep = (event: PointerEvent) => event.stopPropagation();
  const contents = usePanelContents();
  const shown = createMemo(() => contents.of(active()));
  return (
    <section
      class={panel}
      data-leaf-id={props.leaf.id}
      aria-label={SectionRegistry[active().section].label}
      style={{ background: sectionBackground(active().section) }}
      onPointerDown={() => workspace.focusLeaf(props.leaf.id)}
    >
      <div
        class={content}
        ref={(box) => createEffect(() => (box.replaceChildren(shown()), contents.restoreScroll(shown())))}
      />
      <div class={controls} data-panel-controls lang="en">
        <button
          type="button"
          class={panelButton({ on: "panel" })}
          title={chromeTexts.popOut}
          onPointerDown={keep}
          onClick={() => void workspace.tearOff(active().id)}
        >
          <ExternalLink size={15} />
        </button>
        <button
          type="button"
          class={panelButton({ on: "panel" })}
          title={closable() ? chromeTexts.close : chromeTexts.lastPanelStays}
          disabled={!closable()}
          onPointerDown={keep}
          onClick={() => workspace.closePanel(active().id)}
        >
          <X size={15} />
        </button>
      </div>
      <Show when={props.isDropTarget(props.leaf.id) && drag()}>
        {(state) => <DropOverlay zone={state().target!.zone} section={state().section} />}
      </Show>
    </section>
  );
}

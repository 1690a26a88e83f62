// The docked panels of the main window: the layout tree drawn as nested weighted rows and
// columns. Tiles are keyed by node id; a panel's content is kept apart from its tile, so it
// stays whatever the tree does around the panel.
import { createEffect, createMemo, createSelector, For, Match, onCleanup, Show, Switch } from "solid-js";
import { css } from "../../../styled-system/css";
import { splitWeights, type LayoutNode, type SplitNode } from "../layoutTree";
import { chromeTexts } from "./chromeTexts";
import { drag } from "./dragDock";
import { DragGhost } from "./DragGhost";
import { createPanelContents, PanelContentsContext } from "./panelContents";
import { PanelView } from "./PanelView";
import { SplitHandle } from "./SplitHandle";
import { useWorkspace } from "./useWorkspace";

const box = css({
  position: "relative",
  width: "100%",
  height: "100%",
  minWidth: 0,
  minHeight: 0,
  overflow: "hidden",
  display: "flex",
});
const empty = css({
  height: "100%",
  width: "100%",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  textAlign: "center",
  padding: "0 32px",
  color: "onSurfaceSubtle",
  fontSize: "0.9rem",
});
const splitBox = css({ display: "flex", flex: 1, minWidth: 0, minHeight: 0 });
const cell = css({
  position: "relative",
  flexBasis: 0,
  minWidth: 0,
  minHeight: 0,
  display: "flex",
  overflow: "hidden",
});

// Only the targeted panel re-renders while a drag moves.
const isDropTarget = createSelector(() => drag()?.target?.leafId);

const asLeaf = (node: LayoutNode) => (node.kind === "leaf" ? node : undefined);
const asSplit = (node: LayoutNode) => (node.kind === "split" ? node : undefined);

function Tile(props: { node: LayoutNode }) {
  return (
    <Switch>
      <Match when={asLeaf(props.node)}>{(leaf) => <PanelView leaf={leaf()} isDropTarget={isDropTarget} />}</Match>
      <Match when={asSplit(props.node)}>{(split) => <SplitView split={split()} />}</Match>
    </Switch>
  );
}

function SplitView(props: { split: SplitNode }) {
  const ids = createMemo(() => props.split.children.map((child) => child.id), [], {
    equals: (a, b) => a.length === b.length && a.every((id, i) => id === b[i]),
  });
  const byId = createMemo(() => new Map(props.split.children.map((child) => [child.id, child])));
  const weights = createMemo(() => splitWeights(props.split));
  return (
    <div class={splitBox} style={{ "flex-direction": props.split.dir === "row" ? "row" : "column" }}>
      <For each={ids()}>
        {(id, i) => (
          <>
            <Show when={i() > 0}>
              <SplitHandle
                splitId={props.split.id}
                index={i() - 1}
                dir={props.split.dir}
                share={(100 * weights()[i() - 1]!) / (weights()[i() - 1]! + weights()[i()]!)}
              />
            </Show>
            <div class={cell} style={{ "flex-grow": weights()[i()] ?? 1 }}>
              <Show when={byId().get(id)}>{(node) => <Tile node={node()} />}</Show>
            </div>
          </>
        )}
      </For>
    </div>
  );
}

export function Workspace() {
  const workspace = useWorkspace();
  const rootId = () => workspace.root()?.id;
  const contents = createPanelContents();
  createEffect(() => contents.keepShown(workspace.root()));
  onCleanup(() => contents.dispose());
  return (
    <PanelContentsContext.Provider value={contents}>
      <div class={box}>
        <Show
          when={rootId()}
          keyed
          fallback={
            <p lang="en" class={empty}>
              {chromeTexts.noPanels}
            </p>
          }
        >
          {(id) => (
            <Show when={workspace.root()?.id === id && workspace.root()}>{(node) => <Tile node={node()} />}</Show>
          )}
        </Show>
        <DragGhost />
      </div>
    </PanelContentsContext.Provider>
  );
}

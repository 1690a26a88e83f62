// The window's workspace store, given to everything below like auth and chat. The store's code
// loads with the workspace rather than with the first screen, so it is made on first use, under
// the provider, and ends with it.
import { createContext, getOwner, onCleanup, onMount, runWithOwner, useContext, type ParentProps } from "solid-js";
import { setDropHandler } from "./dragDock";
import type { WorkspaceStore } from "./workspaceStore";

export interface WorkspaceSlot {
  /** The window's store, made by `make` the first time it is asked for. */
  use(make: () => WorkspaceStore): WorkspaceStore;
}

const WorkspaceContext = createContext<WorkspaceSlot>();

export function WorkspaceProvider(props: ParentProps<{ store?: WorkspaceStore }>) {
  const owner = getOwner();
  let store = props.store;
  onMount(() => onCleanup(setDropHandler((...drop) => store?.dropNewPanel(...drop))));
  onCleanup(() => store?.dispose());
  const slot: WorkspaceSlot = { use: (make) => (store ??= runWithOwner(owner, make)!) };
  return <WorkspaceContext.Provider value={slot}>{props.children}</WorkspaceContext.Provider>;
}

export function useWorkspaceSlot(): WorkspaceSlot {
  const slot = useContext(WorkspaceContext);
  if (!slot) throw new Error("useWorkspace must be used inside <WorkspaceProvider>");
  return slot;
}

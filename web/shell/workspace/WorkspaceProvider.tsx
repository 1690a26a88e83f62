import { createContext, onCleanup, onMount, useContext, type ParentProps } from "solid-js";
import { setDropHandler } from "./dragDock";
import { createWorkspaceStore, type WorkspaceStore } from "./workspaceStore";

const WorkspaceContext = createContext<WorkspaceStore>();

/** Makes the window's workspace store once; a section dropped from the rail lands in it while it is mounted. */
export function WorkspaceProvider(props: ParentProps<{ store?: WorkspaceStore }>) {
  const store = props.store ?? createWorkspaceStore();
  onMount(() => onCleanup(setDropHandler(store.dropNewPanel)));
  onCleanup(() => store.dispose());
  return <WorkspaceContext.Provider value={store}>{props.children}</WorkspaceContext.Provider>;
}

export function useWorkspace(): WorkspaceStore {
  const store = useContext(WorkspaceContext);
  if (!store) throw new Error("useWorkspace must be used inside <WorkspaceProvider>");
  return store;
}

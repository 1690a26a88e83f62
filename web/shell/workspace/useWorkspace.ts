import { useWorkspaceSlot } from "./WorkspaceProvider";
import { createWorkspaceStore, type WorkspaceStore } from "./workspaceStore";

/** The window's workspace store. */
export function useWorkspace(): WorkspaceStore {
  return useWorkspaceSlot().use(createWorkspaceStore);
}

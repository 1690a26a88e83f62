// The main window's frame: it starts the sign-in life cycle, keeps the window mode in step with
// the phase and shows the phase's screen, with the overlays of the workspace phase above it.
import { createEffect, lazy, on, onCleanup, onMount, Show } from "solid-js";
import { Dynamic } from "solid-js/web";
import { useAuth } from "./auth";
import { useWorkspaceSlot } from "./workspace/WorkspaceProvider";
import { trackIdleClasses } from "./idleClasses";
import { LoadingScreen } from "./LoadingScreen";
import { phaseScreens, preloadWorkspace } from "./phaseScreens";
import { keepReturningFlag } from "./returningFlag";
import { SignInBackdrop } from "./signin/SignInBackdrop";
import { paletteOpen } from "./palette/paletteState";
import { settingsOpen } from "./settings/settingsState";
import { applyWindowMode, canvasModeFor } from "./windowMode";

const UpdatePrompts = lazy(() => import("./frame/UpdatePrompts"));
const SettingsDialog = lazy(() => import("./settings/SettingsDialog"));
const CommandPalette = lazy(() => import("./palette/CommandPalette"));

export function AppShell(props: { returning: boolean }) {
  const auth = useAuth();
  const workspace = useWorkspaceSlot();

  onMount(() => {
    trackIdleClasses();
    void auth.initialize();
    if (props.returning) preloadWorkspace();
    // The shortcuts act in the workspace only: their table (sections, workspace store) is loaded
    // beside the first screen rather than in it.
    let uninstall: (() => void) | undefined;
    let unmounted = false;
    void Promise.all([import("./keybinds/keybindRegistry"), import("./workspace/workspaceStore")]).then(
      ([{ installKeybindDispatcher }, { createWorkspaceStore }]) => {
        if (unmounted) return;
        uninstall = installKeybindDispatcher(workspace.use(createWorkspaceStore), () => auth.phase() === "ready");
      },
    );
    onCleanup(() => {
      unmounted = true;
      uninstall?.();
    });
  });

  createEffect(
    on(auth.phase, (phase) => {
      // Where the window stands, readable from outside the page (automation, diagnostics).
      document.documentElement.dataset.phase = phase;
      keepReturningFlag(phase);
      void applyWindowMode(canvasModeFor(phase, props.returning));
    }),
  );

  const screen = () => {
    const phase = auth.phase();
    return phase === "checking" ? LoadingScreen : phaseScreens[phase];
  };

  return (
    <>
      <Show when={canvasModeFor(auth.phase(), props.returning)}>
        <SignInBackdrop />
      </Show>
      <Dynamic component={screen()} />
      <Show when={auth.phase() === "ready"}>
        <UpdatePrompts />
      </Show>
      <Show when={auth.phase() === "ready" && settingsOpen()}>
        <SettingsDialog />
      </Show>
      <Show when={auth.phase() === "ready" && paletteOpen()}>
        <CommandPalette />
      </Show>
    </>
  );
}

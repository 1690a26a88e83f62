// The main window once signed in: the navigation rail on the left, the title bar and the
// workspace on the right. Its mount is the layout session of the signed-in identity.
import { onCleanup, onMount } from "solid-js";
import { css } from "../../../styled-system/css";
import { closePanelWindow } from "../../platform/commands";
import { getCurrentWindow, type UnlistenFn } from "../../platform";
import { useAuth } from "../auth";
import { NavigationRail } from "./NavigationRail";
import { TitleBar } from "./TitleBar";
import { Workspace } from "./Workspace";
import { useWorkspace } from "./useWorkspace";

const RAIL_WIDTH = "60px";
const TITLE_BAR_HEIGHT = "38px";

// Its own stacking context: what rises inside it (the rail's tooltips, the drag ghost) stays under
// the frame's dialogs and the palette.
const layout = css({
  isolation: "isolate",
  display: "grid",
  width: "100vw",
  height: "100vh",
  overflow: "hidden",
  background: "canvas",
  color: "onSurface",
  fontFamily: "ui",
});
const column = css({ display: "grid", minWidth: 0, minHeight: 0 });
const holder = css({ overflow: "hidden", minWidth: 0, minHeight: 0 });

export default function MainLayout() {
  const auth = useAuth();
  const workspace = useWorkspace();
  onMount(() => {
    const identity = auth.identityId();
    const endSession = identity ? workspace.startLayoutSession(identity) : undefined;
    // The panel windows close with the main window; the stored tree keeps them floating, so
    // they come back with the next start.
    let stopListening: UnlistenFn | undefined;
    let unmounted = false;
    getCurrentWindow()
      .onCloseRequested(() => {
        for (const panel of workspace.floating()) void closePanelWindow(panel.id).catch(() => {});
      })
      .then((off) => (unmounted ? off() : (stopListening = off)))
      .catch((error: unknown) => console.error("close listener failed", error));
    onCleanup(() => {
      unmounted = true;
      endSession?.();
      stopListening?.();
    });
  });
  return (
    <div class={layout} style={{ "grid-template-columns": `${RAIL_WIDTH} 1fr` }}>
      <NavigationRail
        isOpen={workspace.isSectionOpen}
        focused={workspace.focusedSection()}
        status="online"
        onSignOut={() => void auth.signOut()}
      />
      <div class={column} style={{ "grid-template-rows": `${TITLE_BAR_HEIGHT} 1fr` }}>
        <TitleBar section={workspace.focusedSection()} />
        <main class={holder}>
          <Workspace />
        </main>
      </div>
    </div>
  );
}

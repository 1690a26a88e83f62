// The root of every window: the main window gets the sign-in life cycle, the phase screens and
// the intro; a panel window only mirrors the main window's session.
import { createSignal, onMount, Show } from "solid-js";
import { AppShell } from "./AppShell";
import { AuthProvider, useAuth } from "./auth";
import { IntroOverlay } from "./IntroOverlay";
import type { PanelInstance } from "./layoutTree";
import { ChatProvider } from "./chat";
import { BrandedCursor } from "./frame/cursor/BrandedCursor";
import { PanelWindowShell } from "./phaseScreens";
import { WorkspaceProvider } from "./workspace/WorkspaceProvider";
import type { WindowRole } from "./windowRole";

function MainRoot(props: { returning: boolean }) {
  const [intro, setIntro] = createSignal(true);
  return (
    <AuthProvider>
      <ChatProvider>
        <WorkspaceProvider>
          <AppShell returning={props.returning} />
        </WorkspaceProvider>
      </ChatProvider>
      <Show when={intro()}>
        <IntroOverlay silent={props.returning} onDone={() => setIntro(false)} />
      </Show>
    </AuthProvider>
  );
}

function PanelRoot(props: { instance: PanelInstance }) {
  const auth = useAuth();
  onMount(() => {
    auth.mirrorSession().catch((error: unknown) => console.warn("panel session mirror failed", error));
  });
  return <PanelWindowShell instance={props.instance} />;
}

export function App(props: { role: WindowRole; returning: boolean }) {
  return (
    <>
      <WindowRoot role={props.role} returning={props.returning} />
      <BrandedCursor />
    </>
  );
}

function WindowRoot(props: { role: WindowRole; returning: boolean }) {
  const role = props.role;
  if (role.kind === "main") return <MainRoot returning={props.returning} />;
  if (role.kind === "panel") {
    return (
      <AuthProvider>
        <ChatProvider>
          <WorkspaceProvider>
            <PanelRoot instance={role.instance} />
          </WorkspaceProvider>
        </ChatProvider>
      </AuthProvider>
    );
  }
  return null;
}

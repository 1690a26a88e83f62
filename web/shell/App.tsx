// The root of every window: the main window gets the sign-in life cycle, the phase screens and
// the intro; a panel window only mirrors the main window's session.
import { createSignal, onMount, Show } from "solid-js";
import { Dynamic } from "solid-js/web";
import { AppShell } from "./AppShell";
import { AuthProvider, useAuth } from "./auth";
import { IntroOverlay } from "./IntroOverlay";
import type { PanelInstance } from "./layoutTree";
import { panelWindowShell } from "./phaseScreens";
import type { WindowRole } from "./windowRole";

function MainRoot(props: { returning: boolean }) {
  const [intro, setIntro] = createSignal(true);
  return (
    <AuthProvider>
      <AppShell returning={props.returning} />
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
  return <Dynamic component={panelWindowShell} instance={props.instance} />;
}

export function App(props: { role: WindowRole; returning: boolean }) {
  const role = props.role;
  if (role.kind === "main") return <MainRoot returning={props.returning} />;
  if (role.kind === "panel") {
    return (
      <AuthProvider>
        <PanelRoot instance={role.instance} />
      </AuthProvider>
    );
  }
  return null;
}

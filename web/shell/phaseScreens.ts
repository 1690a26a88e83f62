// The screen each sign-in phase shows in the main window ("checking" shows the LoadingScreen),
// and what a panel window shows. The sign-in screen is the first screen and comes with the page;
// the others load when their phase first comes.
import { lazy, type Component } from "solid-js";
import type { AuthPhase } from "./auth";
import type { PanelInstance } from "./layoutTree";
import { SignInScreen } from "./signin/SignInScreen";

const workspace = lazy(() =>
  import("./workspace/MainLayout").finally(() => performance.mark("voram:workspace-module")),
);

export const phaseScreens: Record<Exclude<AuthPhase, "checking">, Component> = {
  unavailable: lazy(() => import("./region/RegionScreen")),
  signedOut: SignInScreen,
  onboarding: lazy(() => import("./onboarding/OnboardingWizard").then((m) => ({ default: m.OnboardingWizard }))),
  ready: workspace,
};

/**
 * Loads the workspace's code while a returning user's session is being restored: most such
 * starts end in the workspace, and loading code decides nothing. The home section's code comes
 * along: the stored layout is read only once signed in, and most layouts show it (the first does).
 */
export function preloadWorkspace(): void {
  workspace.preload().catch(() => {});
  import("../sections/home").catch(() => {});
}

export const PanelWindowShell: Component<{ instance: PanelInstance }> = lazy(
  () => import("./workspace/PanelWindowShell"),
);

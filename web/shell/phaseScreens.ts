// The screen each sign-in phase shows in the main window ("checking" shows the LoadingScreen).
// A phase without a screen yet shows nothing. Each screen is loaded when its phase first comes.
import type { Component } from "solid-js";
import type { AuthPhase } from "./auth";
import type { PanelInstance } from "./layoutTree";

export const phaseScreens: Record<Exclude<AuthPhase, "checking">, Component | undefined> = {
  // The RegionScreen.
  unavailable: undefined,

  // The SignInScreen.
  signedOut: undefined,

  // The OnboardingWizard.
  onboarding: undefined,

  // The main workspace layout.
  ready: undefined,
};

/** What a panel window shows for its panel instance: the PanelWindowShell. */
export const panelWindowShell: Component<{ instance: PanelInstance }> | undefined = undefined;

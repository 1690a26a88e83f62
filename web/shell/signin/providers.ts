// The five browser sign-in providers, in ring order, with the colour each one glows in and the
// message that names its button.
import { siApple, siDiscord, siGoogle, siSteam, siTwitch } from "simple-icons";
import { m } from "../../i18n";

export type ProviderId = "steam" | "discord" | "google" | "twitch" | "apple";

export interface Provider {
  id: ProviderId;
  glow: string;
  label: () => string;
  /** The brand mark: one path in a 24 x 24 view box. */
  path: string;
}

// Brand colours are the providers' own, not part of our palette.
export const providers: readonly Provider[] = [
  { id: "steam", glow: "#66c0f4", label: () => m.signIn.continueWithSteam(), path: siSteam.path },
  { id: "discord", glow: "#5865F2", label: () => m.signIn.continueWithDiscord(), path: siDiscord.path },
  { id: "google", glow: "#4285F4", label: () => m.signIn.continueWithGoogle(), path: siGoogle.path },
  { id: "twitch", glow: "#9146FF", label: () => m.signIn.continueWithTwitch(), path: siTwitch.path },
  { id: "apple", glow: "#f5f5f7", label: () => m.signIn.continueWithApple(), path: siApple.path },
];

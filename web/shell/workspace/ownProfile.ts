// The user menu's "Profile" is the user's own profile: every open profile view goes back to it
// from whichever profile it was showing.
import { createSignal } from "solid-js";

const [ownProfileAsked, setOwnProfileAsked] = createSignal(0);

/** Counts the requests; a view follows the changes, not the count. */
export { ownProfileAsked };

export function askForOwnProfile(): void {
  setOwnProfileAsked((count) => count + 1);
}

// Whether this computer has reached the workspace before: it decides the first window mode of
// the next launch (the decorated window at once, and the intro without sound).
const KEY = "voram:returning";

export function readReturningFlag(): boolean {
  try {
    return localStorage.getItem(KEY) === "1";
  } catch {
    return false;
  }
}

/** "ready" marks the computer as returning; "signedOut" forgets it. */
export function keepReturningFlag(phase: string): void {
  try {
    if (phase === "ready") localStorage.setItem(KEY, "1");
    else if (phase === "signedOut") localStorage.removeItem(KEY);
  } catch {
    // Without storage the next launch simply starts as a new user's.
  }
}

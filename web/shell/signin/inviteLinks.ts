// Invite codes arrive as voram://invite/<code> deep links from a second launch of the program.
import { commands } from "../../platform";

const INVITE_PREFIX = "voram://invite/";

/** The code a deep link carries, upper-cased and without query or fragment; none when empty. */
export function parseInviteLink(url: string): string | undefined {
  if (!url.startsWith(INVITE_PREFIX)) return undefined;
  const raw = url.slice(INVITE_PREFIX.length).split(/[?#]/, 1)[0] ?? "";
  let code: string;
  try {
    code = decodeURIComponent(raw);
  } catch {
    // A malformed escape is not a code anyone was given.
    return undefined;
  }
  return code === "" ? undefined : code.toUpperCase();
}

/** Calls `onCode` with the code of every invite link that arrives, in order, until stopped. */
export function listenForInviteLinks(onCode: (code: string) => void): () => void {
  let stopped = false;
  const listening = commands
    .listenTo("deep-link", (urls) => {
      for (const url of Array.isArray(urls) ? urls : []) {
        const code = typeof url === "string" ? parseInviteLink(url) : undefined;
        if (code && !stopped) onCode(code);
      }
    })
    .catch((error: unknown) => {
      console.warn("invite link listener failed", error);
      return undefined;
    });
  return () => {
    stopped = true;
    void listening.then((unlisten) => unlisten?.());
  };
}

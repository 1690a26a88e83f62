// A message's text, set as text; web addresses in it become links that open only through the
// desktop's URL opener, never in the app's own window. The links carry no href: the engine's own
// handling of a modified click (Ctrl, middle button) would open the address a second time.
import { For } from "solid-js";
import { css } from "../../../styled-system/css";
import { openUrl } from "../../platform";

const LINK = /\bhttps?:\/\/[^\s<>"']+[^\s<>"'.,;:!?)\]]/gi;

const link = css({ color: "inherit", textDecoration: "underline", cursor: "pointer", wordBreak: "break-all" });

export type MessagePart = { text: string; url?: string };

/** The text cut into plain runs and web addresses, in order. */
export function splitLinks(text: string): MessagePart[] {
  const parts: MessagePart[] = [];
  let from = 0;
  for (const match of text.matchAll(LINK)) {
    if (match.index > from) parts.push({ text: text.slice(from, match.index) });
    // The opener takes schemes in lower case only; "HTTPS://" is the same address.
    parts.push({ text: match[0], url: match[0].replace(/^https?/i, (scheme) => scheme.toLowerCase()) });
    from = match.index + match[0].length;
  }
  if (from < text.length) parts.push({ text: text.slice(from) });
  return parts;
}

const open = (url: string) => openUrl(url).catch((error: unknown) => console.error("opening the link failed", error));

export function MessageText(props: { text: string }) {
  return (
    <For each={splitLinks(props.text)}>
      {(part) =>
        part.url === undefined ? (
          part.text
        ) : (
          <a
            class={link}
            role="link"
            tabIndex={0}
            title={part.url}
            onClick={(event) => {
              event.preventDefault();
              open(part.url!);
            }}
            onKeyDown={(event) => {
              if (event.key !== "Enter") return;
              event.preventDefault();
              open(part.url!);
            }}
          >
            {part.text}
          </a>
        )
      }
    </For>
  );
}

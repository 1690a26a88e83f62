// The sections' own glyphs: filled, in the current text colour, on a 24-unit square.
import type { JSX } from "solid-js";

export interface SectionIconProps {
  size?: number;
  class?: string;
}

function glyph(viewBox: string, body: () => JSX.Element) {
  return (props: SectionIconProps) => (
    <svg
      width={props.size ?? 24}
      height={props.size ?? 24}
      viewBox={viewBox}
      fill="currentColor"
      class={props.class}
      aria-hidden="true"
    >
      {body()}
    </svg>
  );
}

/** A house with a round window under a roof stroke. */
export const HomeIcon = glyph("0 0 24 24", () => (
  <>
    <path d="M11.3 2.3a1 1 0 0 1 1.4 0l9 8.2a1 1 0 1 1-1.4 1.5L12 4.4 3.7 12a1 1 0 1 1-1.4-1.5z" />
    <path
      fill-rule="evenodd"
      d="M5 12.6 12 6.3l7 6.3V20a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2zm7 1.4a2.5 2.5 0 1 0 0 5 2.5 2.5 0 0 0 0-5z"
    />
  </>
));

/** A jagged flame. */
export const FlareIcon = glyph("0 0 24 24", () => (
  <path d="M12.6 1.5c.4 3.2-1.2 4.8-2.7 6.3-.5-1-.6-2-.4-3.1C6.6 6.9 4.5 10.3 4.5 14a7.5 7.5 0 0 0 15 0c0-2.7-1.2-4.9-2.6-6.6l-.9 2.9-1.6-2.4-1 2.6c-.4-3.4.1-6.3-.8-9zm-.3 11.3 1.4 2.3 1-1.5c.6.8 1 1.7 1 2.7a3.7 3.7 0 0 1-7.4 0c0-1.5.8-2.9 2-3.9l.6 1.6z" />
));

/** Three linked circles. */
export const CirclesIcon = glyph("0 0 25 24", () => (
  <path
    fill-rule="evenodd"
    d="M12.5 1.5a5.5 5.5 0 0 1 5.3 6.9 5.5 5.5 0 1 1-5.3 9.3 5.5 5.5 0 1 1-5.3-9.3 5.5 5.5 0 0 1 5.3-6.9zm0 2a3.5 3.5 0 0 0-3.4 4.4 5.5 5.5 0 0 1 3.4 2.4 5.5 5.5 0 0 1 3.4-2.4 3.5 3.5 0 0 0-3.4-4.4zM7 10.2a3.5 3.5 0 1 0 3.5 6 5.5 5.5 0 0 1 .8-4.7A3.5 3.5 0 0 0 7 10.2zm11 0a3.5 3.5 0 0 0-4.3 1.3 5.5 5.5 0 0 1 .8 4.7 3.5 3.5 0 1 0 3.5-6z"
  />
));

/** An open envelope. */
export const MessagesIcon = glyph("0 0 24 24", () => (
  <>
    <path d="M11.4 1.7a1 1 0 0 1 1.2 0l8.6 6.5-9.2 6.1-9.2-6.1z" />
    <path d="M2 10.1l9.4 6.3a1 1 0 0 0 1.2 0l9.4-6.3V20a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2z" />
  </>
));

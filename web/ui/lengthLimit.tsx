// How a field with a length limit treats text over it: the text is kept whole (line breaks and
// all) and a note says by how much it is over, and the form refuses to send it. Cutting it at the
// limit instead would drop what the user wrote without a word.
import { Show } from "solid-js";
import { css } from "../../styled-system/css";
import { m } from "../i18n";

/** Characters as the user counts them (a pair of UTF-16 halves is one). */
export const textLength = (text: string) => [...text].length;

/** Whether the text, as it would be sent (trimmed), is over the limit. */
export const overLimit = (text: string, max: number) => textLength(text.trim()) > max;

const note = css({ fontSize: "12px", color: "danger", margin: 0, overflowWrap: "anywhere" });

/** The note under a field whose text is over its limit; nothing while it is within. */
export function LengthNote(props: {
  text: string;
  max: number;
  id?: string;
  message?: (input: { count: number; max: number }) => string;
  class?: string;
}) {
  return (
    <Show when={overLimit(props.text, props.max)}>
      <p class={props.class ?? note} id={props.id} role="status">
        {(props.message ?? m.input.tooLong)({ count: textLength(props.text.trim()), max: props.max })}
      </p>
    </Show>
  );
}

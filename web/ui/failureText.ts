// What a failed action shows: the service's own words when it answered (bounded, so a text of any
// length never pushes a control out of reach), the catalogue's text when it could not be reached
// (the page's own network failure, a time-out, an answer that could not be read), and the
// screen's fallback when there are no words or the answer was malformed.
import { m } from "../i18n";
import { MalformedReplyError, RequestTimeoutError, VoramGraphQLError } from "../sdk";

/** The most of a service text any screen shows. */
export const MAX_SERVICE_TEXT = 200;

export function boundedServiceText(text: string): string {
  const chars = [...text.trim()];
  return chars.length <= MAX_SERVICE_TEXT ? chars.join("") : `${chars.slice(0, MAX_SERVICE_TEXT - 1).join("")}…`;
}

/** The service could not be reached: the page's network failure, a time-out, an unreadable answer. */
export const isTransportFailure = (error: unknown): boolean =>
  error instanceof TypeError || error instanceof RequestTimeoutError || error instanceof SyntaxError;

export function failureText(error: unknown, fallback: string): string {
  if (isTransportFailure(error)) return m.errors.unreachable();
  // Its text is the client's own, not words for the user.
  if (error instanceof MalformedReplyError) return fallback;
  let text = "";
  if (error instanceof VoramGraphQLError)
    text = error.errors.map((e) => (typeof e.message === "string" ? e.message : "")).join("\n");
  else if (error instanceof Error) text = error.message;
  return text.trim() === "" ? fallback : boundedServiceText(text);
}

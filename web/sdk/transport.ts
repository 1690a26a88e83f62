import { GatewayCommandError, VoramApiError, VoramGraphQLError, VoramSDKError } from "./errors";

// The one place that bounds how long the service may take. A request that outlasts the time-out
// fails like one that never reached the service, so a stalled service never keeps a screen
// loading or a button disabled.

/** How long a REST or GraphQL request, or a gateway command, may wait for its answer. */
export const REQUEST_TIMEOUT_MS = 15_000;

/** The service did not answer in time; callers treat it as the service being unreachable. */
export class RequestTimeoutError extends Error {
  override readonly name = "RequestTimeoutError";

  constructor() {
    super("The service did not answer in time");
  }
}

/**
 * Runs `fetch` and then `read` on its response under one time-out, so a body that stalls halfway
 * times out too. The caller's own signal still cancels the request as before.
 */
export async function timedFetch<T>(
  url: string,
  init: RequestInit,
  read: (response: Response) => Promise<T>,
  timeoutMs: number = REQUEST_TIMEOUT_MS,
): Promise<T> {
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeoutMs);
  const caller = init.signal;
  const forward = () => controller.abort(caller?.reason);
  if (caller?.aborted) forward();
  else caller?.addEventListener("abort", forward, { once: true });
  try {
    return await read(await fetch(url, { ...init, signal: controller.signal }));
  } catch (error) {
    throw timedOut ? new RequestTimeoutError() : error;
  } finally {
    clearTimeout(timer);
    caller?.removeEventListener("abort", forward);
  }
}

/**
 * Whether a failed request may still have been carried out: the service answered nothing (a cut
 * connection, a time-out, an unreadable answer). An answer of the service, or the client's own
 * refusal before sending, means it was not.
 */
export function mayHaveReachedService(error: unknown): boolean {
  return !(
    error instanceof VoramApiError ||
    error instanceof VoramGraphQLError ||
    error instanceof VoramSDKError ||
    error instanceof GatewayCommandError
  );
}

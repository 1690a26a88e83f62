import { defaultEndpoints, withoutTrailingSlashes } from "./endpoints";
import { VoramApiError } from "./errors";
import { timedFetch } from "./transport";

/** The options of one REST request; `apiRequest` sends them as given. */
export interface RequestOptions {
  readonly method?: string;
  readonly headers?: HeadersInit;
  readonly body?: BodyInit | null;
  readonly signal?: AbortSignal;
}

export interface RestReply<T = Record<string, unknown>> {
  readonly data: T;
  readonly status: number;
  readonly headers: Headers;
}

// One REST base per page; each window constructs its own service client.
let restBase = withoutTrailingSlashes(defaultEndpoints.apiBaseUrl);

export function setApiBaseUrl(url: string): void {
  restBase = withoutTrailingSlashes(url);
}

export function apiBaseUrl(): string {
  return restBase;
}

// These statuses carry no body worth reading.
const BODYLESS_STATUSES = new Set([204, 205, 304]);

/**
 * Sends one request to the REST base + `path`. Adds no header of its own (the caller adds
 * `Authorization` where a call needs it) and never retries; a service that does not answer in
 * time fails it with `RequestTimeoutError`.
 */
export async function apiRequest<T = Record<string, unknown>>(
  path: string,
  options: RequestOptions = {},
): Promise<RestReply<T>> {
  const { response, data } = await timedFetch(restBase + path, options, async (response) => ({
    response,
    data: await readJsonBody(response),
  }));
  if (response.status < 200 || response.status > 299) {
    const envelope = errorEnvelope(data);
    throw new VoramApiError(
      response.status,
      envelope.code ?? "unknown_error",
      envelope.message ?? `Request failed with status ${response.status}`,
    );
  }
  return { data: data as T, status: response.status, headers: response.headers };
}

/** The body as JSON: nothing for a bodyless status or an empty text gives {}; bad JSON fails. */
export async function readJsonBody(response: Response): Promise<unknown> {
  if (BODYLESS_STATUSES.has(response.status)) return {};
  const text = await response.text();
  return text === "" ? {} : JSON.parse(text);
}

function errorEnvelope(data: unknown): { code?: string; message?: string } {
  const error = isRecord(data) ? data.error : undefined;
  if (!isRecord(error)) return {};
  return { code: nonEmptyText(error.code), message: nonEmptyText(error.message) };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

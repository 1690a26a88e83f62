/**
 * The REST calls of the service, one function per call. Bodies are snake_case objects: an
 * absent member is left out of the JSON text, a null one is sent as null. The issuing client adds
 * `Authorization` and `X-Device-Fingerprint` through `options` where a call needs them.
 */
import { readJsonBody, apiRequest, type RequestOptions, type RestReply } from "./rest";
import { VoramSDKError } from "./errors";
import { timedFetch } from "./transport";

export interface AgePolicy {
  readonly min_account_age?: number;
  readonly teen_band_ceiling?: number;
  readonly digital_consent_age?: number;
  readonly requires_assurance?: boolean;
}

export interface AvailabilityReply {
  readonly status?: string;
  readonly country?: string;
  readonly registration_mode?: string;
  readonly age_policy?: AgePolicy;
}

export interface InterestBody {
  readonly country?: string | null;
  readonly email?: string | null;
}

export interface TokenResponse {
  readonly access_token: string;
  readonly refresh_token?: string;
  readonly device_id?: string;
}

export interface RefreshReply {
  readonly access_token: string;
  readonly refresh_token: string;
}

export interface Device {
  readonly id: string;
  readonly [member: string]: unknown;
}

export interface OAuthStartBody {
  readonly client_redirect: string;
  readonly handoff_challenge: string;
  readonly claim_code?: string | null;
  readonly email?: string | null;
}

interface DeviceMembers {
  readonly device_name?: string | null;
  readonly device_type?: string | null;
  readonly app_version?: string | null;
}

export interface OAuthHandoffBody extends DeviceMembers {
  readonly handoff_code: string;
  readonly handoff_verifier: string;
}

export interface PasskeyStartBody {
  readonly email: string;
  readonly code?: string | null;
}

export interface PasskeyStartReply {
  readonly action?: "register" | "authenticate" | "code_required";
  readonly options?: Record<string, unknown>;
  readonly session_id?: string;
}

/** `session_id`, `email`, the credential record's members, the device members, `claim_code`. */
export type PasskeyFinishBody = DeviceMembers & {
  readonly session_id: string;
  readonly email?: string | null;
  readonly claim_code?: string | null;
  readonly [member: string]: unknown;
};

type Json = Record<string, unknown>;

export const getAvailability = (options?: RequestOptions) =>
  apiRequest<AvailabilityReply>("/v1/availability", bodiless("GET", options));

export const registerInterest = (body: InterestBody, options?: RequestOptions) =>
  apiRequest<Json>("/v1/availability/interest", withJsonBody("POST", body, options));

export const redeemClaimCode = (body: { readonly claim_code: string }, options?: RequestOptions) =>
  apiRequest<Json>("/v1/claim-code/redeem", withJsonBody("POST", body, options));

export const listDevices = (options?: RequestOptions) =>
  apiRequest<{ devices: Device[] }>("/v1/devices", bodiless("GET", options));

export const removeDevice = (id: string, options?: RequestOptions) =>
  apiRequest<Json>(`/v1/devices/${pathParameter("id", id)}`, bodiless("DELETE", options));

export const registerPushToken = (id: string, body: { readonly push_token: string }, options?: RequestOptions) =>
  apiRequest<Json>(`/v1/devices/${pathParameter("id", id)}/push-token`, withJsonBody("PUT", body, options));

export const removePushToken = (id: string, options?: RequestOptions) =>
  apiRequest<Json>(`/v1/devices/${pathParameter("id", id)}/push-token`, bodiless("DELETE", options));

export const generateInvite = (options?: RequestOptions) =>
  apiRequest<Json>("/v1/invites/generate", bodiless("POST", options));

export const getInviteQuota = (options?: RequestOptions) =>
  apiRequest<Json>("/v1/invites/quota", bodiless("GET", options));

export const startOAuth = (provider: string, body: OAuthStartBody, options?: RequestOptions) =>
  apiRequest<{ auth_url: string }>(
    `/v1/oauth/${pathParameter("provider", provider)}/start`,
    withJsonBody("POST", body, options),
  );

export const oauthHandoff = (body: OAuthHandoffBody, options?: RequestOptions) =>
  apiRequest<TokenResponse>("/v1/oauth/handoff", withJsonBody("POST", body, options));

export const startPasskey = (body: PasskeyStartBody, options?: RequestOptions) =>
  apiRequest<PasskeyStartReply>("/v1/passkeys/start", withJsonBody("POST", body, options));

export const finishPasskey = (body: PasskeyFinishBody, options?: RequestOptions) =>
  apiRequest<TokenResponse>("/v1/passkeys/finish", withJsonBody("POST", body, options));

export const requestRecoveryCode = (body: { readonly email: string }, options?: RequestOptions) =>
  apiRequest<Json>("/v1/recovery/email-code/request", withJsonBody("POST", body, options));

export const refreshToken = (body: { readonly refresh_token: string }, options?: RequestOptions) =>
  apiRequest<RefreshReply>("/v1/token/refresh", withJsonBody("POST", body, options));

/**
 * The development sign-in. It goes to `apiBaseUrl` as given (trailing slashes kept), not through
 * the REST base, and any failure is the client's own error rather than the service's envelope.
 */
export async function createDevSession(
  apiBaseUrl: string,
  options?: RequestOptions,
): Promise<RestReply<TokenResponse>> {
  const init = {
    ...options,
    method: "POST",
    headers: mergedHeaders({ "Content-Type": "application/json" }, options?.headers),
  };
  return timedFetch(apiBaseUrl + "/v1/dev/session", init, async (response) => {
    if (response.status < 200 || response.status > 299) {
      throw new VoramSDKError(`dev session failed (${response.status}) — is gate running with APP_ENV=development?`);
    }
    return {
      data: (await readJsonBody(response)) as TokenResponse,
      status: response.status,
      headers: response.headers,
    };
  });
}

/**
 * A path parameter goes into its segment percent-encoded; an empty one, or "." or "..", would
 * address another path and is refused before anything is sent.
 */
export function pathParameter(name: string, value: string): string {
  if (value === "" || value === "." || value === "..") {
    throw new VoramSDKError(`Invalid path parameter ${name}: ${JSON.stringify(value)}`);
  }
  return encodeURIComponent(value);
}

function bodiless(method: string, options: RequestOptions = {}): RequestOptions {
  return { ...options, method };
}

function withJsonBody(method: string, body: object, options: RequestOptions = {}): RequestOptions {
  return {
    ...options,
    method,
    headers: mergedHeaders({ "Content-Type": "application/json" }, options.headers),
    body: JSON.stringify(body),
  };
}

/** The caller's header wins over ours, whatever the case of its name. */
function mergedHeaders(ours: Record<string, string>, callers: HeadersInit | undefined): Headers {
  const headers = new Headers(ours);
  new Headers(callers).forEach((value, name) => headers.set(name, value));
  return headers;
}

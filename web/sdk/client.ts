// The service client of one window: the four protocol clients, the window's tokens, the browser
// and passkey sign-ins, refresh with rotation and sign-out. What is desktop-specific (the wait
// for the deep link, the passkey ceremony, the device fingerprint) is handed in by its maker.
import { defaultEndpoints, serviceAddresses, type EndpointOptions } from "./endpoints";
import { VoramApiError, VoramSDKError } from "./errors";
import { GatewayClient } from "./gateway";
import { GraphQLClient } from "./graphql/client";
import { setApiBaseUrl, type RequestOptions } from "./rest";
import * as rest from "./restCalls";
import type { TokenResponse } from "./restCalls";
import type { UploadClient } from "./upload";
import { isText } from "./validate";
import type { VoiceClient } from "./voice";

export class PasskeyCodeRequiredError extends VoramSDKError {
  override readonly name: string = "PasskeyCodeRequiredError";

  constructor() {
    super("Email-possession code required — call requestRecoveryCode() and retry with the code");
  }
}

export interface DeviceInfo {
  readonly deviceName?: string;
  readonly deviceType?: string;
  readonly appVersion?: string;
}

export interface DeviceFingerprintProvider {
  /** The fingerprint, or null when it cannot be had. */
  fingerprint(): Promise<string | null>;
}

/**
 * Gives the callback URL the browser was sent back to; with `accept`, only a callback it accepts
 * ends the wait (the others belong to someone else).
 */
export type OAuthCallbackHandler = (
  authorizationUrl: string,
  accept?: (callbackUrl: string) => boolean,
) => Promise<string>;

export type PasskeyAction = "register" | "authenticate";

/** Runs the ceremony for the service's options and gives the credential record. */
export type PasskeyCeremonyProvider = (
  action: PasskeyAction,
  options: Record<string, unknown>,
) => Promise<Record<string, unknown>>;

export type TokenRefreshHandler = (accessToken: string) => void;

/** The request options carrying the fingerprint header, or none when there is no fingerprint. */
export async function fingerprintHeaders(
  provider: DeviceFingerprintProvider | null,
): Promise<RequestOptions | undefined> {
  const fingerprint = provider ? await provider.fingerprint() : null;
  return fingerprint ? { headers: { "X-Device-Fingerprint": fingerprint } } : undefined;
}

/** 32 random bytes as 64 lower-case hex digits, and the hex SHA-256 of that text. */
export async function makeHandoffVerifier(): Promise<{ verifier: string; challenge: string }> {
  const verifier = hex(crypto.getRandomValues(new Uint8Array(32)));
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return { verifier, challenge: hex(new Uint8Array(digest)) };
}

function hex(bytes: Uint8Array): string {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

function deviceMembers(device: DeviceInfo) {
  return { device_name: device.deviceName, device_type: device.deviceType, app_version: device.appVersion };
}

/** The client the module gives; a module that failed to load is asked for again next time. */
function loadOnce<T>(loading: Promise<T>, forget: () => void): Promise<T> {
  return loading.catch((error: unknown) => {
    forget();
    throw error;
  });
}

export class VoramClient {
  readonly chat: GatewayClient;
  readonly graphql: GraphQLClient;
  readonly apiBaseUrl: string;

  accessToken: string | null = null;
  refreshToken: string | null = null;
  deviceId: string | null = null;
  readonly tokenRefreshHandlers = new Set<TokenRefreshHandler>();
  fingerprintProvider: DeviceFingerprintProvider | null = null;
  oauthCallbackHandler: OAuthCallbackHandler | null = null;
  passkeyCeremonyProvider: PasskeyCeremonyProvider | null = null;

  // Counts the sessions this client has held; a refresh answered after its session ended is dropped.
  private session = 0;
  private refreshing: Promise<void> | null = null;
  private readonly addresses: ReturnType<typeof serviceAddresses>;
  private voiceClient: Promise<VoiceClient> | null = null;
  private uploadClient: Promise<UploadClient> | null = null;

  constructor(options: Partial<EndpointOptions> = {}) {
    const addresses = serviceAddresses(options);
    this.addresses = addresses;
    this.apiBaseUrl = options.apiBaseUrl ?? defaultEndpoints.apiBaseUrl;
    setApiBaseUrl(addresses.restBase);
    const token = () => this.getToken();
    this.chat = new GatewayClient(addresses.gatewayUrl, token);
    this.graphql = new GraphQLClient(addresses.graphqlEndpoint, token);
  }

  // The voice and upload clients are made on first use: only a signed-in window needs them, so
  // their code stays out of the first screen.
  voice(): Promise<VoiceClient> {
    this.voiceClient ??= loadOnce(
      import("./voice").then(({ VoiceClient }) => new VoiceClient(this.addresses.voiceUrl, () => this.getToken())),
      () => (this.voiceClient = null),
    );
    return this.voiceClient;
  }

  uploads(): Promise<UploadClient> {
    this.uploadClient ??= loadOnce(
      import("./upload").then(
        ({ UploadClient }) => new UploadClient(this.addresses.graphqlEndpoint, () => this.getToken()),
      ),
      () => (this.uploadClient = null),
    );
    return this.uploadClient;
  }

  setOAuthCallbackHandler(handler: OAuthCallbackHandler): void {
    this.oauthCallbackHandler = handler;
  }

  waitForOAuthCallback(authorizationUrl: string, accept?: (callbackUrl: string) => boolean): Promise<string> {
    if (!this.oauthCallbackHandler) return Promise.reject(new VoramSDKError("No OAuth callback handler installed"));
    return this.oauthCallbackHandler(authorizationUrl, accept);
  }

  setPasskeyCeremonyProvider(provider: PasskeyCeremonyProvider): void {
    this.passkeyCeremonyProvider = provider;
  }

  setDeviceFingerprintProvider(provider: DeviceFingerprintProvider): void {
    this.fingerprintProvider = provider;
  }

  async loginWithOAuth(
    provider: string,
    clientRedirect: string,
    device: DeviceInfo = {},
    extra: { claimCode?: string; email?: string } = {},
  ): Promise<TokenResponse> {
    const { verifier, challenge } = await makeHandoffVerifier();
    const { data: start } = await rest.startOAuth(provider, {
      client_redirect: clientRedirect,
      handoff_challenge: challenge,
      claim_code: extra.claimCode,
      email: extra.email,
    });
    const callback = new URL(await this.waitForOAuthCallback(start.auth_url));
    const error = callback.searchParams.get("error");
    if (error !== null) throw new VoramApiError(400, error, "OAuth sign-in could not complete");
    const handoff = callback.searchParams.get("handoff");
    if (handoff === null) throw new VoramSDKError("OAuth callback missing handoff code");
    const { data } = await rest.oauthHandoff(
      { handoff_code: handoff, handoff_verifier: verifier, ...deviceMembers(device) },
      await fingerprintHeaders(this.fingerprintProvider),
    );
    this.holdSignIn(data);
    return data;
  }

  async loginWithPasskey(
    email: string,
    device: DeviceInfo = {},
    extra: { claimCode?: string } = {},
    code?: string,
  ): Promise<TokenResponse> {
    const { data: start } = await rest.startPasskey({ email, code });
    if (start.action === "code_required" || !start.action || !start.options || !start.session_id) {
      throw new PasskeyCodeRequiredError();
    }
    if (!this.passkeyCeremonyProvider) throw new VoramSDKError("Passkeys are not available on this platform");
    const credential = await this.passkeyCeremonyProvider(start.action, start.options);
    const { data } = await rest.finishPasskey(
      { session_id: start.session_id, email, ...credential, ...deviceMembers(device), claim_code: extra.claimCode },
      await fingerprintHeaders(this.fingerprintProvider),
    );
    this.holdSignIn(data);
    return data;
  }

  async requestRecoveryCode(email: string) {
    return (await rest.requestRecoveryCode({ email })).data;
  }

  async getAvailability() {
    return (await rest.getAvailability()).data;
  }

  async registerInterest(body: { country?: string | null; email?: string | null }) {
    return (await rest.registerInterest(body)).data;
  }

  async redeemClaimCode(code: string) {
    return (await rest.redeemClaimCode({ claim_code: code }, this.bearer())).data;
  }

  async removeDevice(id: string): Promise<void> {
    await rest.removeDevice(id);
  }

  async removePushToken(): Promise<void> {
    if (this.deviceId) await rest.removePushToken(this.deviceId);
  }

  async registerPushToken(pushToken: string) {
    if (!this.deviceId) throw new VoramSDKError("No device_id. Login first.");
    return (await rest.registerPushToken(this.deviceId, { push_token: pushToken })).data;
  }

  async listDevices() {
    return (await rest.listDevices()).data.devices;
  }

  async getInviteQuota() {
    return (await rest.getInviteQuota(this.bearer())).data;
  }

  async generateInvite() {
    return (await rest.generateInvite(this.bearer())).data;
  }

  async devLogin(): Promise<TokenResponse> {
    const { data } = await rest.createDevSession(this.apiBaseUrl);
    this.holdSignIn(data);
    return data;
  }

  /**
   * Replaces both tokens with the service's rotated pair. A refresh already under way is shared,
   * never doubled: with rotation a second one would spend a refresh token the first replaced.
   */
  refreshAccessToken(): Promise<void> {
    this.refreshing ??= this.rotate().finally(() => (this.refreshing = null));
    return this.refreshing;
  }

  private async rotate(): Promise<void> {
    if (!this.refreshToken) throw new VoramSDKError("No refresh token. Login first.");
    const session = this.session;
    const { data } = await rest.refreshToken(
      { refresh_token: this.refreshToken },
      await fingerprintHeaders(this.fingerprintProvider),
    );
    if (session !== this.session) throw new VoramSDKError("The session ended during the token refresh");
    // An answer without the new pair is unreadable, not a refusal: the tokens held stay as they are.
    if (
      !isText(data.access_token) ||
      data.access_token === "" ||
      !isText(data.refresh_token) ||
      data.refresh_token === ""
    ) {
      throw new VoramSDKError("The token refresh answered without a new token pair");
    }
    this.accessToken = data.access_token;
    this.refreshToken = data.refresh_token;
    this.notifyTokenChange(data.access_token);
  }

  /** Drops a refresh under way: its answer will not replace the tokens or reach the handlers. */
  dropPendingRefresh(): void {
    this.session += 1;
  }

  setTokens(accessToken: string, refreshToken?: string, deviceId?: string): void {
    this.session += 1;
    this.accessToken = accessToken;
    this.refreshToken = refreshToken ?? null;
    if (deviceId !== undefined) this.deviceId = deviceId;
    this.notifyTokenChange(accessToken);
  }

  getToken(): string {
    if (!this.accessToken) throw new VoramSDKError("No access token. Call setTokens() or login first.");
    return this.accessToken;
  }

  getDeviceId(): string | null {
    return this.deviceId;
  }

  getRefreshToken(): string | null {
    return this.refreshToken;
  }

  onTokenRefresh(handler: TokenRefreshHandler): () => void {
    this.tokenRefreshHandlers.add(handler);
    return () => this.tokenRefreshHandlers.delete(handler);
  }

  logout(): void {
    this.removePushToken().catch(() => {});
    this.chat.disconnect();
    this.voiceClient?.then(
      (voice) => voice.disconnect(),
      () => {},
    );
    this.session += 1;
    this.accessToken = null;
    this.refreshToken = null;
    this.deviceId = null;
    this.tokenRefreshHandlers.clear();
  }

  private holdSignIn(tokens: TokenResponse): void {
    this.session += 1;
    this.accessToken = tokens.access_token;
    this.refreshToken = tokens.refresh_token ?? null;
    this.deviceId = tokens.device_id ?? null;
  }

  private notifyTokenChange(accessToken: string): void {
    for (const handler of [...this.tokenRefreshHandlers]) handler(accessToken);
  }

  private bearer(): RequestOptions {
    return { headers: { Authorization: `Bearer ${this.getToken()}` } };
  }
}

/**
 * The four service endpoints. Three are build settings with loopback fallbacks for development
 * builds; a production build that lacks one refuses to load rather than talk to the loopback.
 */

export type EndpointSetting = "API_BASE_URL" | "RIG_URL" | "WS_URL";

export const developmentFallbacks: Readonly<Record<EndpointSetting, string>> = {
  API_BASE_URL: "http://localhost:4010",
  RIG_URL: "http://localhost:4020",
  WS_URL: "ws://localhost:4050",
};

export interface EndpointSettings {
  readonly API_BASE_URL: string;
  readonly RIG_URL: string;
  readonly WS_URL: string;
  /** The voice endpoint has no development fallback; no screen uses it. */
  readonly VOICE_URL: string;
}

export type GivenSettings = Partial<Record<EndpointSetting | "VOICE_URL", string | undefined>>;

export function resolveEndpointSettings(given: GivenSettings, production: boolean): EndpointSettings {
  const resolve = (setting: EndpointSetting): string => {
    const value = given[setting];
    if (value) return value;
    const fallback = developmentFallbacks[setting];
    if (production) {
      throw new Error(`${setting} is unset in a production build — refusing to fall back to ${fallback}`);
    }
    return fallback;
  };
  return {
    API_BASE_URL: resolve("API_BASE_URL"),
    RIG_URL: resolve("RIG_URL"),
    WS_URL: resolve("WS_URL"),
    VOICE_URL: given.VOICE_URL ?? "",
  };
}

/** Resolved once, as the web application loads; a refusal here stops the load. */
export const endpointSettings: EndpointSettings = resolveEndpointSettings(
  {
    API_BASE_URL: import.meta.env.VITE_API_BASE_URL,
    RIG_URL: import.meta.env.VITE_RIG_URL,
    WS_URL: import.meta.env.VITE_WS_URL,
    VOICE_URL: import.meta.env.VITE_VOICE_URL,
  },
  import.meta.env.PROD,
);

export const { API_BASE_URL, RIG_URL, WS_URL, VOICE_URL } = endpointSettings;

/** The service client's options: four base addresses. */
export interface EndpointOptions {
  readonly apiBaseUrl: string;
  readonly graphqlBaseUrl: string;
  readonly wsBaseUrl: string;
  readonly voiceBaseUrl: string;
}

export const defaultEndpoints: EndpointOptions = {
  apiBaseUrl: API_BASE_URL,
  graphqlBaseUrl: RIG_URL,
  wsBaseUrl: WS_URL,
  voiceBaseUrl: VOICE_URL,
};

export interface ServiceAddresses {
  /** Handed to `setApiBaseUrl`. */
  readonly restBase: string;
  readonly graphqlEndpoint: string;
  readonly gatewayUrl: string;
  readonly voiceUrl: string;
}

export function withoutTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, "");
}

/** Only the REST base loses trailing slashes; the other three are joined as given. */
export function serviceAddresses(options: Partial<EndpointOptions> = {}): ServiceAddresses {
  const merged = { ...defaultEndpoints, ...stripUndefined(options) };
  return {
    restBase: withoutTrailingSlashes(merged.apiBaseUrl),
    graphqlEndpoint: merged.graphqlBaseUrl + "/graphql",
    gatewayUrl: merged.wsBaseUrl + "/ws?encoding=json&compress=none",
    voiceUrl: merged.voiceBaseUrl + "/koe",
  };
}

function stripUndefined<T extends object>(record: T): Partial<T> {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as Partial<T>;
}

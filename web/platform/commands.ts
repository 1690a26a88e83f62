// Every native command and window event of the program, with its arguments and answers. The rest
// of the web application calls these functions and names these events; nothing else spells a
// command name.
import { invoke } from "./ipc";
import { emit, listen, type Event, type UnlistenFn } from "./events";

// Layout store

export interface Versioned<T> {
  revision: number;
  value: T;
}

export interface IdentityLayout {
  tree: Versioned<unknown>;
  panelState: Versioned<Record<string, unknown>>;
}

export type LayoutMutation =
  { kind: "tree"; value: unknown; baseRevision: number } | { kind: "panelState"; instanceId: string; value: unknown };

export type LayoutSetResult = { status: "ok"; revision: number } | { status: "conflict"; tree: Versioned<unknown> };

export type LayoutChange =
  | { identity: string; domain: "tree"; revision: number }
  | { identity: string; domain: "panelState"; instanceId: string; revision: number };

export const layoutGet = (identity: string) => invoke<IdentityLayout>("layout_get", { identity });
export const layoutSet = (identity: string, mutation: LayoutMutation) =>
  invoke<LayoutSetResult>("layout_set", { identity, mutation });

// Panel windows and the window's look

export interface PanelWindowBounds {
  x?: number;
  y?: number;
  width?: number;
  height?: number;
}

export const openPanelWindow = (instanceId: string, section: string, bounds: PanelWindowBounds = {}) =>
  invoke<null>("open_panel_window", { instanceId, section, ...bounds });
export const closePanelWindow = (instanceId: string) => invoke<null>("close_panel_window", { instanceId });
export const focusPanelWindow = (instanceId: string) => invoke<null>("focus_panel_window", { instanceId });
/** Opaque gives the calling window the dark background; not opaque clears it. */
export const setWindowOpaque = (opaque: boolean) => invoke<null>("set_window_opaque", { opaque });
export const setBrandedCursor = (enabled: boolean) => invoke<null>("set_branded_cursor", { enabled });

// Session, device fingerprint and passkeys

/** The stored session, as `session_load` answers it. */
export interface PersistedSession {
  refresh_token: string;
  device_id: string | null;
}

export const sessionSave = (refreshToken: string, deviceId: string | null) =>
  invoke<null>("session_save", { refreshToken, deviceId });
export const sessionLoad = () => invoke<PersistedSession | null>("session_load");
export const sessionClear = () => invoke<null>("session_clear");
export const getDeviceFingerprint = () => invoke<string>("get_device_fingerprint");

/** The credential record a ceremony answers; its members go into the service's finish call. */
export type PasskeyCredential = Record<string, unknown>;

export const passkeyRegister = (challenge: Record<string, unknown>, origin: string) =>
  invoke<PasskeyCredential>("passkey_register", { challenge, origin });
export const passkeyAuthenticate = (challenge: Record<string, unknown>, origin: string) =>
  invoke<PasskeyCredential>("passkey_authenticate", { challenge, origin });

/** The macOS passkey plug-in's commands; no such plug-in exists on other systems. */
export const macosRegisterPasskey = (args: {
  domain: string;
  challenge: number[];
  username: string;
  userId: number[];
  salt: number[];
}) => invoke<Record<string, string | null | undefined>>("plugin:macos-passkey|register_passkey", args);
export const macosLoginPasskey = (args: { domain: string; challenge: number[]; salt: number[] }) =>
  invoke<Record<string, string | null | undefined>>("plugin:macos-passkey|login_passkey", args);

// Updates

export const setUpdateChannel = (channel: string) => invoke<null>("set_update_channel", { channel });
/** On success the process ends and the updater applies the staged release. */
export const applyUpdate = () => invoke<null>("apply_update");

// Window events

export interface AccessTokenBroadcast {
  accessToken: string;
  identityId: string | null;
}

/** Events between the program and the windows, and between the windows, with their payloads. */
export interface WindowEvents {
  "layout:changed": LayoutChange;
  "update://ready": string;
  "deep-link": string[];
  "auth:request": null;
  "auth:access-token": AccessTokenBroadcast;
  "auth:signed-out": null;
  "panel:redock": { instanceId: string };
  "panel:close": { instanceId: string };
  /** The pointer left the window (the native side may tell this when the page cannot). */
  "cursor-window-left": null;
}

export type WindowEventName = keyof WindowEvents;

export function listenTo<E extends WindowEventName>(
  event: E,
  handler: (payload: WindowEvents[E]) => void,
): Promise<UnlistenFn> {
  return listen<WindowEvents[E]>(event, (e: Event<WindowEvents[E]>) => handler(e.payload));
}

export function emitEvent<E extends WindowEventName>(
  event: E,
  ...payload: WindowEvents[E] extends null ? [] : [WindowEvents[E]]
): Promise<void> {
  return emit(event, payload[0]);
}

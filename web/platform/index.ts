export { invoke, currentWindowLabel } from "./ipc";
export { listen, emit, emitTo, type Event, type UnlistenFn } from "./events";
export * from "./window";
export { getName, getVersion } from "./app";
export { openUrl } from "./opener";
export * as commands from "./commands";
export type { WindowEvents, WindowEventName, PersistedSession, AccessTokenBroadcast } from "./commands";

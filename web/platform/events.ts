// The event bus: events from native code and from any window reach the windows that listen.
import { addPageListener, invoke, removePageListener, type IpcEvent } from "./ipc";

export type { IpcEvent as Event } from "./ipc";
export type UnlistenFn = () => void;

// Listens for `event` in this window until the returned function is called.
export async function listen<T>(event: string, handler: (event: IpcEvent<T>) => void): Promise<UnlistenFn> {
  const id = addPageListener<T>(event, handler);
  try {
    await invoke("plugin:event|listen", { event });
  } catch (error) {
    removePageListener(id);
    throw error;
  }
  let listening = true;
  return () => {
    if (!listening) return;
    listening = false;
    removePageListener(id);
    void invoke("plugin:event|unlisten", { event }).catch(() => {});
  };
}

// Sends `event` to every window (and native listeners).
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke("plugin:event|emit", { event, payload: payload ?? null });
}

// Sends `event` to the window labelled `target` only.
export function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  return invoke("plugin:event|emit_to", { target, event, payload: payload ?? null });
}

// The only way the web application reaches native code: the IPC script that the native layer
// injects into every app page (window.__VORAM_IPC__).

export interface IpcEvent<T> {
  event: string;
  id: number;
  payload: T;
}

interface IpcBridge {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  listen(event: string, callback: (event: IpcEvent<unknown>) => void): number;
  unlisten(id: number): void;
}

declare global {
  interface Window {
    __VORAM_IPC__?: IpcBridge;
    __VORAM_WINDOW__?: { label: string };
  }
}

function bridge(): IpcBridge {
  const ipc = window.__VORAM_IPC__;
  if (!ipc) throw new Error("native IPC is not available in this page");
  return ipc;
}

// Calls a native command. Resolves with its value; rejects with its error text (a string). Never
// throws: without the bridge (a page outside the app) the promise rejects too.
export async function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> | Uint8Array | ArrayBuffer = {},
): Promise<T> {
  return (await bridge().invoke(cmd, args)) as T;
}

// Page-local listener registration; native delivery is arranged by events.ts.
export function addPageListener<T>(event: string, callback: (event: IpcEvent<T>) => void): number {
  return bridge().listen(event, callback as (event: IpcEvent<unknown>) => void);
}

export function removePageListener(id: number): void {
  bridge().unlisten(id);
}

// The label of the window this page is in ("main", or "panel-<section>__<instanceId>").
export function currentWindowLabel(): string {
  return window.__VORAM_WINDOW__?.label ?? "main";
}

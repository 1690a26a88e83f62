// A stand-in for the IPC script the program injects into its pages, for unit tests of stores and
// components: it records every call, answers commands with the test's handlers (null otherwise;
// a handler rejects by throwing) and delivers events to the page's listeners. Like the real bus,
// an event the page emits also reaches the page's own listeners.
import type { IpcEvent } from "../ipc";

export type CommandHandler = (args: unknown) => unknown;

export interface FakeBridge {
  readonly calls: Array<[string, unknown]>;
  /** The arguments of every call of `cmd`, in order. */
  callsOf(cmd: string): unknown[];
  /** Replaces how `cmd` is answered. */
  answer(cmd: string, handler: CommandHandler): void;
  /**
   * Delivers an event to the page's listeners, as the program does, and hands back what the
   * callbacks returned (the real script drops it: a rejection there would go unhandled).
   */
  dispatch(event: string, payload: unknown): unknown[];
  /** The payloads the page emitted under `event`. */
  emitted(event: string): unknown[];
  readonly listeners: Map<number, { event: string; callback: (e: IpcEvent<unknown>) => void }>;
}

export function installFakeBridge(
  options: { label?: string; answers?: Record<string, CommandHandler> } = {},
): FakeBridge {
  const calls: Array<[string, unknown]> = [];
  const answers = new Map(Object.entries(options.answers ?? {}));
  const listeners: FakeBridge["listeners"] = new Map();
  let next = 1;
  const dispatch = (event: string, payload: unknown): unknown[] =>
    [...listeners].filter(([, l]) => l.event === event).map(([id, l]) => l.callback({ event, id, payload }));
  window.__VORAM_WINDOW__ = { label: options.label ?? "main" };
  window.__VORAM_IPC__ = {
    invoke: async (cmd, args) => {
      calls.push([cmd, args]);
      if (cmd === "plugin:event|emit") {
        const { event, payload } = args as { event: string; payload: unknown };
        queueMicrotask(() => dispatch(event, payload));
      }
      const handler = answers.get(cmd);
      return handler ? handler(args) : null;
    },
    listen: (event, callback) => {
      listeners.set(next, { event, callback });
      return next++;
    },
    unlisten: (id) => void listeners.delete(id),
  };
  return {
    calls,
    listeners,
    dispatch,
    callsOf: (cmd) => calls.filter(([c]) => c === cmd).map(([, args]) => args),
    answer: (cmd, handler) => void answers.set(cmd, handler),
    emitted: (event) =>
      calls
        .filter(([c, args]) => c === "plugin:event|emit" && (args as { event: string }).event === event)
        .map(([, args]) => (args as { payload: unknown }).payload),
  };
}

export function removeFakeBridge(): void {
  delete window.__VORAM_IPC__;
  delete window.__VORAM_WINDOW__;
}

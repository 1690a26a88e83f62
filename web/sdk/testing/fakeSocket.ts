// A stand-in for the page's WebSocket that a test drives by hand: it opens, receives frames and
// closes only when the test says so, and keeps what the client sent.
import { encode } from "@msgpack/msgpack";
import { afterEach, beforeEach, vi } from "vitest";

export class FakeSocket {
  static instances: FakeSocket[] = [];

  readyState = 0;
  binaryType = "blob";
  readonly sent: unknown[] = [];
  /** The code of the client's own `close`, when it called it. */
  closedWith: number | undefined;
  readonly openedAt = Date.now();
  onopen: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onclose: ((event: { code: number }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;

  constructor(readonly url: string) {
    FakeSocket.instances.push(this);
  }

  send(text: string): void {
    if (this.readyState !== 1) throw new Error("send on a socket that is not open");
    this.sent.push(JSON.parse(text));
  }

  /** The client's close: the closing handshake ends a moment later, as in a browser. */
  close(code = 1005): void {
    if (this.readyState >= 2) return;
    this.closedWith = code;
    this.readyState = 2;
    void Promise.resolve().then(() => this.drop(code));
  }

  accept(): void {
    this.readyState = 1;
    this.onopen?.({});
  }

  receive(frame: object): void {
    this.onmessage?.({ data: JSON.stringify(frame) });
  }

  receiveText(text: string): void {
    this.onmessage?.({ data: text });
  }

  receiveMessagePack(frame: object): void {
    const bytes = encode(frame);
    this.onmessage?.({ data: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) });
  }

  /** The connection ends from the far side (or the handshake ends). */
  drop(code = 1006): void {
    if (this.readyState === 3) return;
    this.readyState = 3;
    this.onclose?.({ code });
  }

  /** The connection could not be made at all. */
  refuse(): void {
    this.readyState = 3;
    this.onerror?.({});
    this.onclose?.({ code: 1006 });
  }
}

/** Fake timers and this socket in place of the page's WebSocket, for every test of the file. */
export function useFakeSockets(): void {
  beforeEach(() => {
    vi.useFakeTimers();
    FakeSocket.instances = [];
    vi.stubGlobal("WebSocket", FakeSocket);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });
}

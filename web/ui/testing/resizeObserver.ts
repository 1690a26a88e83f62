// Test support: jsdom has no ResizeObserver. Views that only start one when mounted get one that
// never reports; the stub goes with `vi.unstubAllGlobals()`.
import { vi } from "vitest";

export function stubResizeObserver(): void {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      disconnect() {}
    },
  );
}

// The cursor setting of this window: mode and size live in local storage, so a change made in one
// window reaches every other through the storage event; the override is this window's own.
import { createSignal } from "solid-js";

export type CursorMode = "branded" | "native";
export type CursorSize = "sm" | "md" | "lg";

export const CURSOR_MODE_KEY = "voram:desktop:cursor-mode";
export const CURSOR_SIZE_KEY = "voram:desktop:cursor-size";

const SIZE_PX: Record<CursorSize, number> = { sm: 28, md: 32, lg: 42 };

function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

const parseMode = (value: string | null): CursorMode => (value === "branded" ? "branded" : "native");
const parseSize = (value: string | null): CursorSize =>
  value === "sm" || value === "md" || value === "lg" ? value : "md";

const [cursorMode, setModeState] = createSignal<CursorMode>(parseMode(readStored(CURSOR_MODE_KEY)));
const [cursorSize, setSizeState] = createSignal<CursorSize>(parseSize(readStored(CURSOR_SIZE_KEY)));
const [cursorOverride, setCursorOverride] = createSignal<string | null>(null);

export { cursorMode, cursorSize, cursorOverride, setCursorOverride };

export const cursorSizePx = () => SIZE_PX[cursorSize()];

/** Writes first: a write that fails leaves the setting as it was. */
function store(key: string, value: string): boolean {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function setCursorMode(mode: CursorMode): void {
  if (store(CURSOR_MODE_KEY, mode)) setModeState(mode);
}

export function setCursorSize(size: CursorSize): void {
  if (store(CURSOR_SIZE_KEY, size)) setSizeState(size);
}

if (typeof window !== "undefined") {
  window.addEventListener("storage", (event) => {
    if (event.key === CURSOR_MODE_KEY || event.key === null) setModeState(parseMode(readStored(CURSOR_MODE_KEY)));
    if (event.key === CURSOR_SIZE_KEY || event.key === null) setSizeState(parseSize(readStored(CURSOR_SIZE_KEY)));
  });
}

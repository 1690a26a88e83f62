// The main window's keyboard shortcuts: the fixed list, the user's overrides, the combo grammar
// and its mapping to physical key codes (so a shortcut sits on the same keys on every layout),
// the matcher and the document-wide dispatcher.
import { createSignal } from "solid-js";
import { railSections } from "../../sections/registry";
import { openPalette, paletteOpen } from "../palette/paletteState";
import { openSettings, settingsOpen } from "../settings/settingsState";
import type { SectionOpener } from "../workspace/workspaceStore";

export interface Keybind {
  id: string;
  combo: string;
  label: string;
  category: string;
  when?: () => boolean;
  run: (workspace: SectionOpener) => void;
}

export const keybinds: readonly Keybind[] = [
  ...railSections.map((section, index) => ({
    id: `nav:${section.id}`,
    combo: String(index + 1),
    label: section.label,
    category: "Navigation",
    when: () => !settingsOpen() && !paletteOpen(),
    run: (workspace: SectionOpener) => workspace.openSection(section.id),
  })),
  {
    id: "command-palette",
    combo: "mod+k",
    label: "Command palette",
    category: "General",
    when: () => !settingsOpen(),
    run: openPalette,
  },
  { id: "settings", combo: "mod+,", label: "Settings", category: "General", run: openSettings },
];

export const keybindCategories: readonly string[] = [...new Set(keybinds.map((k) => k.category))];

export const isMac = /mac/i.test(navigator.userAgent);

const punctuationCodes: Record<string, string> = {
  ",": "Comma",
  ".": "Period",
  "/": "Slash",
  ";": "Semicolon",
  "'": "Quote",
  "[": "BracketLeft",
  "]": "BracketRight",
  "-": "Minus",
  "=": "Equal",
  "`": "Backquote",
  "\\": "Backslash",
};
const punctuationKeys = new Map(Object.entries(punctuationCodes).map(([key, code]) => [code, key]));

export const keybindsStorageKey = "voram:keybinds";

export type KeybindOverrides = Readonly<Record<string, string>>;

// Only text entries of a stored object count: anything else written there (by hand, by another
// build) must neither break matching nor hide the other overrides.
export function parseOverrides(raw: string | null): KeybindOverrides {
  if (raw === null) return {};
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return {};
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  return Object.fromEntries(
    Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === "string"),
  );
}

function readOverrides(): KeybindOverrides {
  try {
    return parseOverrides(localStorage.getItem(keybindsStorageKey));
  } catch {
    return {};
  }
}

const [overrides, setOverrides] = createSignal<KeybindOverrides>(readOverrides());
export { overrides as keybindOverrides };

function storeOverrides(next: KeybindOverrides): void {
  setOverrides(next);
  try {
    localStorage.setItem(keybindsStorageKey, JSON.stringify(next));
  } catch {
    // The change still holds for this page.
  }
}

export function setKeybindOverride(id: string, combo: string): void {
  storeOverrides({ ...overrides(), [id]: combo });
}

export function resetKeybind(id: string): void {
  const { [id]: _removed, ...rest } = overrides();
  storeOverrides(rest);
}

export function isKeybindCustomised(id: string): boolean {
  return Object.hasOwn(overrides(), id);
}

export function effectiveCombo(keybind: Keybind): string {
  return overrides()[keybind.id] ?? keybind.combo;
}

export interface ParsedCombo {
  key: string;
  mod: boolean;
  shift: boolean;
  alt: boolean;
}

export function parseCombo(combo: string): ParsedCombo {
  const tokens = combo.toLowerCase().split("+");
  return {
    key: tokens[tokens.length - 1] ?? "",
    mod: tokens.includes("mod"),
    shift: tokens.includes("shift"),
    alt: tokens.includes("alt"),
  };
}

export function keyToCode(key: string): string {
  if (/^[0-9]$/.test(key)) return `Digit${key}`;
  if (/^[a-z]$/.test(key)) return `Key${key.toUpperCase()}`;
  return punctuationCodes[key] ?? key;
}

export function codeToKey(code: string): string | undefined {
  const digit = /^Digit([0-9])$/.exec(code);
  if (digit) return digit[1];
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1]!.toLowerCase();
  return punctuationKeys.get(code);
}

type KeyState = Pick<KeyboardEvent, "code" | "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">;

export function matchesCombo(event: KeyState, combo: string, mac = isMac): boolean {
  const c = parseCombo(combo);
  const mod = mac ? event.metaKey : event.ctrlKey;
  if (c.mod !== mod) return false;
  if (!c.mod && (event.metaKey || event.ctrlKey)) return false;
  if (c.shift !== event.shiftKey || c.alt !== event.altKey) return false;
  return event.code === keyToCode(c.key);
}

export function formatCombo(combo: string, mac = isMac): string[] {
  const c = parseCombo(combo);
  const parts: string[] = [];
  if (c.mod) parts.push(mac ? "⌘" : "Ctrl");
  if (c.shift) parts.push(mac ? "⇧" : "Shift");
  if (c.alt) parts.push(mac ? "⌥" : "Alt");
  parts.push(c.key.length === 1 ? c.key.toUpperCase() : c.key);
  return parts;
}

export function shortcutParts(id: string): string[] | undefined {
  const keybind = keybinds.find((k) => k.id === id);
  return keybind ? formatCombo(effectiveCombo(keybind)) : undefined;
}

export function findKeybindConflict(combo: string, editedId: string): Keybind | undefined {
  return keybinds.find((k) => k.id !== editedId && effectiveCombo(k) === combo);
}

const lonelyModifiers = new Set(["Meta", "Control", "Shift", "Alt"]);

export function comboFromEvent(event: KeyState, mac = isMac): string | undefined {
  if (lonelyModifiers.has(event.key)) return undefined;
  const key = codeToKey(event.code);
  if (key === undefined) return undefined;
  const tokens: string[] = [];
  if (mac ? event.metaKey : event.ctrlKey) tokens.push("mod");
  if (event.shiftKey) tokens.push("shift");
  if (event.altKey) tokens.push("alt");
  tokens.push(key);
  return tokens.join("+");
}

function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable;
}

export function installKeybindDispatcher(workspace: SectionOpener, guard?: () => boolean): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (guard && !guard()) return;
    if (isTyping(event.target)) return;
    for (const keybind of keybinds) {
      if (keybind.when && !keybind.when()) continue;
      if (!matchesCombo(event, effectiveCombo(keybind))) continue;
      event.preventDefault();
      keybind.run(workspace);
      return;
    }
  };
  document.addEventListener("keydown", onKeyDown);
  return () => document.removeEventListener("keydown", onKeyDown);
}

/** Whether the keybinds page is capturing a new combination (Escape then belongs to it). */
export const [keybindCapturing, setKeybindCapturing] = createSignal(false);

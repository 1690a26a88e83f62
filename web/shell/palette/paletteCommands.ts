// The command palette's commands, its fuzzy matching and the recently run commands.
import Settings from "lucide-solid/icons/settings";
import { createSignal, type Component } from "solid-js";
import { railSections } from "../../sections/registry";
import { openSettings } from "../settings/settingsState";
import type { SectionOpener } from "../workspace/workspaceStore";
import { closePalette } from "./paletteState";

export interface PaletteCommand {
  id: string;
  label: string;
  group: string;
  icon?: Component<{ size?: number }>;
  keywords?: string[];
  shortcutId?: string;
  run: (workspace: SectionOpener) => void;
}

export const paletteCommands: readonly PaletteCommand[] = [
  ...railSections.map((section) => ({
    id: `go:${section.id}`,
    label: section.label,
    group: "Go to",
    icon: section.icon,
    keywords: [section.id, section.tagline],
    shortcutId: `nav:${section.id}`,
    run: (workspace: SectionOpener) => workspace.openSection(section.id),
  })),
  {
    id: "settings",
    label: "Settings",
    group: "Actions",
    icon: Settings,
    keywords: ["preferences", "config", "keybinds", "appearance", "language"],
    shortcutId: "settings",
    run: openSettings,
  },
];

const groupOrder: readonly string[] = [...new Set(paletteCommands.map((c) => c.group))];

export const recentsStorageKey = "voram:command-recents";
const RECENTS_MAX = 5;

export function parseRecents(raw: string | null): string[] {
  if (raw === null) return [];
  try {
    const value: unknown = JSON.parse(raw);
    return Array.isArray(value) ? value.filter((id): id is string => typeof id === "string") : [];
  } catch {
    return [];
  }
}

function readRecents(): string[] {
  try {
    return parseRecents(localStorage.getItem(recentsStorageKey));
  } catch {
    return [];
  }
}

const [recents, setRecents] = createSignal<readonly string[]>(readRecents());
export { recents };

export function recordRecentCommand(id: string): void {
  const next = [id, ...recents().filter((other) => other !== id)].slice(0, RECENTS_MAX);
  setRecents(next);
  try {
    localStorage.setItem(recentsStorageKey, JSON.stringify(next));
  } catch {
    // The list still holds for this page.
  }
}

export function runPaletteCommand(command: PaletteCommand, workspace: SectionOpener): void {
  recordRecentCommand(command.id);
  closePalette();
  command.run(workspace);
}

export interface FuzzyMatch {
  score: number;
  positions: number[];
}

const separators = new Set([" ", "\t", "\n", "-", "_", "/", "."]);
const isSeparator = (char: string | undefined) => char !== undefined && (separators.has(char) || /\s/.test(char));

export function fuzzyScore(query: string, text: string): FuzzyMatch | undefined {
  const q = query.toLowerCase();
  const t = text.toLowerCase();
  if (q.length === 0) return { score: 0, positions: [] };
  const positions: number[] = [];
  let score = 0;
  let pointer = 0;
  for (let i = 0; i < t.length && pointer < q.length; i++) {
    if (t[i] !== q[pointer]) continue;
    let points = 1;
    const previous = positions[positions.length - 1];
    if (previous !== undefined && i === previous + 1) points += 5;
    if (i === 0 || isSeparator(t[i - 1])) points += 8;
    score += points;
    positions.push(i);
    pointer++;
  }
  if (pointer < q.length) return undefined;
  return { score: score - positions[0]!, positions };
}

export interface HighlightRun {
  text: string;
  matched: boolean;
}

export function highlightRuns(label: string, positions: readonly number[]): HighlightRun[] {
  const matched = new Set(positions);
  const runs: HighlightRun[] = [];
  for (let i = 0; i < label.length; i++) {
    const isMatched = matched.has(i);
    const last = runs[runs.length - 1];
    if (last && last.matched === isMatched) last.text += label[i];
    else runs.push({ text: label[i]!, matched: isMatched });
  }
  return runs;
}

export interface PaletteItem {
  command: PaletteCommand;
  positions: number[];
}

export interface PaletteGroup {
  name: string;
  items: PaletteItem[];
}

export interface PaletteResults {
  groups: PaletteGroup[];
  flat: PaletteItem[];
}

function grouped(items: readonly PaletteItem[]): PaletteGroup[] {
  return groupOrder
    .map((name) => ({ name, items: items.filter((item) => item.command.group === name) }))
    .filter((group) => group.items.length > 0);
}

export function paletteResults(query: string, recentIds: readonly string[]): PaletteResults {
  const commands = paletteCommands;
  const trimmed = query.trim();
  let groups: PaletteGroup[];
  if (trimmed === "") {
    const recent = recentIds
      .map((id) => commands.find((c) => c.id === id))
      .filter((c): c is PaletteCommand => c !== undefined)
      .map((command) => ({ command, positions: [] }));
    groups = [
      ...(recent.length > 0 ? [{ name: "Recent", items: recent }] : []),
      ...grouped(commands.map((command) => ({ command, positions: [] }))),
    ];
  } else {
    const scored: (PaletteItem & { score: number })[] = [];
    for (const command of commands) {
      const label = fuzzyScore(trimmed, command.label);
      if (label) {
        scored.push({ command, positions: label.positions, score: label.score + 12 });
        continue;
      }
      const keywordScores = (command.keywords ?? [])
        .map((keyword) => fuzzyScore(trimmed, keyword)?.score)
        .filter((score): score is number => score !== undefined);
      if (keywordScores.length > 0) scored.push({ command, positions: [], score: Math.max(...keywordScores) });
    }
    // Array sort is stable: equal scores keep the command order.
    scored.sort((a, b) => b.score - a.score);
    groups = grouped(scored.map(({ command, positions }) => ({ command, positions })));
  }
  return { groups, flat: groups.flatMap((group) => group.items) };
}

// What this window is, from its label: the main window, a panel window of one section, or a
// window whose label fits neither. Decided once, at load.
import type { PanelInstance } from "./layoutTree";
import { isSectionId } from "./sectionIds";

export type WindowRole = { kind: "main" } | { kind: "panel"; instance: PanelInstance } | { kind: "unknown" };

const PANEL_PREFIX = "panel-";

export function windowRole(label: string): WindowRole {
  if (!label.startsWith(PANEL_PREFIX)) return { kind: "main" };
  const parts = label.slice(PANEL_PREFIX.length).split("__");
  const [section, id] = parts;
  // A malformed panel label must not make a second main window: two would both restore and
  // rotate the one stored session and sign each other out.
  if (parts.length !== 2 || !isSectionId(section) || !id) return { kind: "unknown" };
  return { kind: "panel", instance: { id, section } };
}

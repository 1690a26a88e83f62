// Whether the main window's settings dialog is open. Only closing clears it: after a sign-out it
// stays set, so the dialog is back the next time the workspace shows.
import { createSignal } from "solid-js";

const [settingsOpen, setSettingsOpen] = createSignal(false);

export { settingsOpen };

export function openSettings(): void {
  setSettingsOpen(true);
}

export function closeSettings(): void {
  setSettingsOpen(false);
}

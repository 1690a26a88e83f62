import { afterEach, expect, it } from "vitest";
import { createSignal, Show, type Component } from "solid-js";
import { render } from "solid-js/web";
import { Modal } from "../ui/Modal";
import CommandPalette from "./palette/CommandPalette";
import { closePalette, openPalette, paletteOpen } from "./palette/paletteState";
import SettingsDialog from "./settings/SettingsDialog";
import { closeSettings, openSettings, settingsOpen } from "./settings/settingsState";

// jsdom lays nothing out; the palette scrolls its selected row into view.
Element.prototype.scrollIntoView ??= () => {};

let dispose = () => {};
afterEach(() => {
  dispose();
  document.body.replaceChildren();
  closePalette();
  closeSettings();
  setModalOpen(false);
});

const [modalOpen, setModalOpen] = createSignal(false);
const SectionDialog = () => (
  <Show when={modalOpen()}>
    <Modal label="Probe" maxWidth={400} maxHeightPercent={80} onClose={() => setModalOpen(false)}>
      <input />
    </Modal>
  </Show>
);

const dialogs: [string, Component, () => void, () => boolean][] = [
  ["command palette", CommandPalette, openPalette, paletteOpen],
  ["settings", SettingsDialog, openSettings, settingsOpen],
  ["section dialog", SectionDialog, () => setModalOpen(true), modalOpen],
];

const pressAndRelease = (down: Element, up: Element) => {
  down.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }));
  // The browser sends the click to the nearest element holding both ends of the gesture.
  up.dispatchEvent(new MouseEvent("click", { bubbles: true }));
};

it.each(dialogs)("the %s closes only for a press that starts and ends on the dimmed area", (_, Dialog, open, isOpen) => {
  open();
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(() => <Dialog />, host);
  const backdrop = host.firstElementChild!;
  const dialog = host.querySelector("[role=dialog]")!;

  pressAndRelease(dialog.querySelector("button, input")!, backdrop);
  expect(isOpen(), "a selection let go outside the dialog").toBe(true);
  pressAndRelease(backdrop, backdrop);
  expect(isOpen()).toBe(false);
});

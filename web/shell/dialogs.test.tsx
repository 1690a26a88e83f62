import { afterEach, expect, it } from "vitest";
import { createSignal, Show, type Component } from "solid-js";
import { render } from "solid-js/web";
import { Modal } from "../ui/Modal";
import CommandPalette from "./palette/CommandPalette";
import { closePalette, openPalette, paletteOpen } from "./palette/paletteState";
import SettingsDialog from "./settings/SettingsDialog";
import { closeSettings, openSettings, settingsOpen } from "./settings/settingsState";
import { WorkspaceProvider } from "./workspace/WorkspaceProvider";

// jsdom lays nothing out; the palette scrolls its selected row into view.
Element.prototype.scrollIntoView ??= () => {};

let dispose = () => {};
afterEach(() => {
  dispose();
  document.body.replaceChildren();
  closePalette();
  closeSettings();
  setModalOpen(false);
  setLocked(false);
});

const [modalOpen, setModalOpen] = createSignal(false);
const [locked, setLocked] = createSignal(false);
const SectionDialog = () => (
  <Show when={modalOpen()}>
    <Modal
      label="Probe"
      maxWidth={400}
      maxHeightPercent={80}
      dismissible={!locked()}
      onClose={() => setModalOpen(false)}
    >
      <input aria-label="first" />
      <button type="button" disabled>
        off
      </button>
      <button type="button">last</button>
    </Modal>
  </Show>
);

// Each dialog is shown while its open state holds, as the app frame and the sections show them.
const dialogs: [string, Component, () => void, () => boolean][] = [
  [
    "command palette",
    () => (
      <WorkspaceProvider>
        <Show when={paletteOpen()}>
          <CommandPalette />
        </Show>
      </WorkspaceProvider>
    ),
    openPalette,
    paletteOpen,
  ],
  [
    "settings",
    () => (
      <Show when={settingsOpen()}>
        <SettingsDialog />
      </Show>
    ),
    openSettings,
    settingsOpen,
  ],
  ["section dialog", SectionDialog, () => setModalOpen(true), modalOpen],
];

const pressAndRelease = (down: Element, up: Element) => {
  down.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }));
  // The browser sends the click to the nearest element holding both ends of the gesture.
  up.dispatchEvent(new MouseEvent("click", { bubbles: true }));
};

it.each(dialogs)(
  "the %s closes only for a press that starts and ends on the dimmed area",
  (_, Dialog, open, isOpen) => {
    open();
    const host = document.body.appendChild(document.createElement("div"));
    dispose = render(() => <Dialog />, host);
    const backdrop = host.firstElementChild!;
    const dialog = host.querySelector("[role=dialog]")!;

    pressAndRelease(dialog.querySelector("button, input")!, backdrop);
    expect(isOpen(), "a selection let go outside the dialog").toBe(true);
    pressAndRelease(backdrop, backdrop);
    expect(isOpen()).toBe(false);
  },
);

const key = (key: string, shiftKey = false) => {
  const event = new KeyboardEvent("keydown", { key, shiftKey, bubbles: true, cancelable: true });
  (document.activeElement ?? document.body).dispatchEvent(event);
  return event.defaultPrevented;
};

function mount(Dialog: Component) {
  const opener = document.body.appendChild(document.createElement("button"));
  opener.textContent = "opener";
  opener.focus();
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(() => <Dialog />, host);
  return opener;
}

it.each(dialogs)(
  "the %s takes the focus, keeps it on Tab and Shift+Tab, and gives it back after Escape",
  (_, Dialog, open, isOpen) => {
    const opener = mount(Dialog);
    open();
    const dialog = document.querySelector<HTMLElement>("[role=dialog]")!;
    expect(dialog.contains(document.activeElement), "focus moved in").toBe(true);

    const stops = [...dialog.querySelectorAll<HTMLElement>("button:not([disabled]), input")];
    stops.at(-1)!.focus();
    expect(key("Tab")).toBe(true);
    expect(document.activeElement).toBe(stops[0]);
    expect(key("Tab", true)).toBe(true);
    expect(document.activeElement).toBe(stops.at(-1));

    opener.focus();
    expect(dialog.contains(document.activeElement), "focus taken back from behind").toBe(true);

    key("Escape");
    expect(isOpen()).toBe(false);
    expect(document.activeElement).toBe(opener);
  },
);

it("a dialog opened over the settings answers Escape alone, then the settings do", () => {
  const opener = mount(() => (
    <>
      <Show when={settingsOpen()}>
        <SettingsDialog />
      </Show>
      <SectionDialog />
    </>
  ));
  openSettings();
  const inSettings = document.activeElement as HTMLElement;
  setModalOpen(true);
  expect(document.querySelector("[aria-label=Probe]")!.contains(document.activeElement)).toBe(true);

  key("Escape");
  expect([modalOpen(), settingsOpen()]).toEqual([false, true]);
  expect(document.activeElement).toBe(inSettings);
  key("Escape");
  expect(settingsOpen()).toBe(false);
  expect(document.activeElement).toBe(opener);
});

it("a dialog that may not be dismissed ignores Escape but still keeps the focus", () => {
  mount(SectionDialog);
  setLocked(true);
  setModalOpen(true);
  key("Escape");
  expect(modalOpen()).toBe(true);
  document.querySelector<HTMLElement>("[aria-label=Probe] button:not([disabled])")!.focus();
  key("Tab");
  expect(document.activeElement?.getAttribute("aria-label")).toBe("first");
});

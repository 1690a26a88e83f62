// Shows every keybind by category and changes one by capturing the next key combination.
import { createSignal, For, onCleanup, Show } from "solid-js";
import { css } from "../../../styled-system/css";
import {
  comboFromEvent,
  effectiveCombo,
  findKeybindConflict,
  formatCombo,
  isKeybindCustomised,
  keybindCategories,
  keybinds,
  resetKeybind,
  setKeybindCapturing,
  setKeybindOverride,
} from "../keybinds/keybindRegistry";
import { SettingsPage, SettingsRow, SettingsSection } from "./layout";

const controls = css({ display: "inline-flex", alignItems: "center", gap: "8px" });
const chipButton = css.raw({
  display: "inline-flex",
  alignItems: "center",
  gap: "4px",
  minHeight: "34px",
  padding: "3px 7px",
  borderRadius: "9px",
  border: "1px solid transparent",
  background: "transparent",
  cursor: "pointer",
  transition: "background 0.12s, border-color 0.12s",
  _hover: { background: "overlay.5", borderColor: "border" },
});
const editing = css.raw({
  borderColor: "accent",
  background: "color-mix(in oklab, token(colors.accent) 12%, transparent)",
  _hover: { borderColor: "accent", background: "color-mix(in oklab, token(colors.accent) 12%, transparent)" },
});
const keyChip = css({
  fontFamily: "ui-monospace, monospace",
  fontSize: "0.72rem",
  minWidth: "24px",
  textAlign: "center",
  padding: "4px 7px",
  borderRadius: "5px",
  color: "onSurfaceMuted",
  background: "overlay.7",
  border: "1px solid token(colors.border)",
});
const prompt = css({ color: "accent", fontSize: "0.8rem", paddingInline: "4px" });
const conflictText = css({ color: "ui.destructive", fontSize: "0.8rem", paddingInline: "4px" });
const resetButton = css({
  fontSize: "0.78rem",
  fontWeight: 500,
  color: "onSurfaceSubtle",
  cursor: "pointer",
  padding: "4px 6px",
  borderRadius: "6px",
  background: "transparent",
  border: "none",
  _hover: { color: "onSurface" },
});

export default function KeybindsPage() {
  const [edited, setEdited] = createSignal<string | null>(null);
  const [conflict, setConflict] = createSignal<string | null>(null);

  const stopEditing = () => {
    setEdited(null);
    setConflict(null);
    setKeybindCapturing(false);
  };

  // Capture phase on the window: the capture sees every key before the shortcuts and the
  // dialog's Escape do.
  const onKeyDown = (event: KeyboardEvent) => {
    const id = edited();
    if (id === null) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.key === "Escape") return stopEditing();
    const combo = comboFromEvent(event);
    if (combo === undefined) return;
    const taken = findKeybindConflict(combo, id);
    if (taken) return setConflict(`In use by ${taken.label}, try another`);
    setKeybindOverride(id, combo);
    stopEditing();
  };
  window.addEventListener("keydown", onKeyDown, true);
  onCleanup(() => {
    window.removeEventListener("keydown", onKeyDown, true);
    setKeybindCapturing(false);
  });

  const startEditing = (id: string) => {
    setEdited(id);
    setConflict(null);
    setKeybindCapturing(true);
  };

  return (
    <SettingsPage title="Keybinds">
      <For each={keybindCategories}>
        {(category) => (
          <SettingsSection title={category}>
            <For each={keybinds.filter((k) => k.category === category)}>
              {(keybind) => (
                <SettingsRow label={keybind.label}>
                  <div class={controls}>
                    <button
                      type="button"
                      class={css(chipButton, edited() === keybind.id && editing)}
                      data-keybind={keybind.id}
                      onClick={() => startEditing(keybind.id)}
                    >
                      <Show
                        when={edited() === keybind.id}
                        fallback={
                          <For each={formatCombo(effectiveCombo(keybind))}>
                            {(part) => <kbd class={keyChip}>{part}</kbd>}
                          </For>
                        }
                      >
                        <Show when={conflict()} fallback={<span class={prompt}>Press keys… · Esc cancels</span>}>
                          <span class={conflictText}>{conflict()}</span>
                        </Show>
                      </Show>
                    </button>
                    <Show when={isKeybindCustomised(keybind.id)}>
                      <button type="button" class={resetButton} onClick={() => resetKeybind(keybind.id)}>
                        Reset
                      </button>
                    </Show>
                  </div>
                </SettingsRow>
              )}
            </For>
          </SettingsSection>
        )}
      </For>
    </SettingsPage>
  );
}

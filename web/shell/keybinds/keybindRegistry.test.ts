import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Registry = typeof import("./keybindRegistry");

const key = (
  code: string,
  mods: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>> = {},
  name = "",
) => ({ code, key: name || code, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods });

/** The registry loaded afresh over the given stored overrides. */
async function loadWith(stored: string | null): Promise<Registry> {
  vi.resetModules();
  localStorage.clear();
  if (stored !== null) localStorage.setItem("voram:keybinds", stored);
  return import("./keybindRegistry");
}

describe("combos", () => {
  let registry: Registry;
  beforeEach(async () => {
    registry = await loadWith(null);
  });

  it.each([
    ["mod+k on Control+K", "mod+k", key("KeyK", { ctrlKey: true }), false, true],
    ["mod+k on Meta+K on a Mac", "mod+k", key("KeyK", { metaKey: true }), true, true],
    ["mod+k also on Meta+Control+K", "mod+k", key("KeyK", { ctrlKey: true, metaKey: true }), false, true],
    ["mod+k not on Control+Shift+K", "mod+k", key("KeyK", { ctrlKey: true, shiftKey: true }), false, false],
    ["mod+k not on Meta+K off a Mac", "mod+k", key("KeyK", { metaKey: true }), false, false],
    ["1 on the digit row", "1", key("Digit1"), false, true],
    ["1 not on the keypad", "1", key("Numpad1"), false, false],
    ["1 not with Control", "1", key("Digit1", { ctrlKey: true }), false, false],
    ["1 not with Meta", "1", key("Digit1", { metaKey: true }), false, false],
    ["mod+, on the physical comma key", "mod+,", key("Comma", { ctrlKey: true }, ";"), false, true],
    ["shift+alt+/ needs both", "shift+alt+/", key("Slash", { shiftKey: true }), false, false],
    ["Upper-case combo text", "MOD+K", key("KeyK", { ctrlKey: true }), false, true],
  ])("%s", (_name, combo, event, mac, expected) => {
    expect(registry.matchesCombo(event, combo, mac)).toBe(expected);
  });

  it.each([
    ["mod+shift+k", false, ["Ctrl", "Shift", "K"]],
    ["alt+shift+mod+k", true, ["⌘", "⇧", "⌥", "K"]],
    ["mod+,", false, ["Ctrl", ","]],
    ["1", true, ["1"]],
  ])("formats %s (mac %s)", (combo, mac, parts) => {
    expect(registry.formatCombo(combo, mac)).toEqual(parts);
  });

  it.each([
    ["F1", key("F1"), undefined],
    ["an arrow", key("ArrowUp"), undefined],
    ["Space", key("Space", {}, " "), undefined],
    ["Enter", key("Enter"), undefined],
    ["Control alone", key("ControlLeft", { ctrlKey: true }, "Control"), undefined],
    ["Shift+2", key("Digit2", { shiftKey: true }, "@"), "shift+2"],
    ["Control+Alt+Shift+[", key("BracketLeft", { ctrlKey: true, altKey: true, shiftKey: true }), "mod+shift+alt+["],
    ["a German Z key stays physical", key("KeyY", {}, "z"), "y"],
  ])("captures %s", (_name, event, combo) => {
    expect(registry.comboFromEvent(event, false)).toBe(combo);
  });

  it("maps keys and codes both ways", () => {
    for (const [k, code] of [
      ["7", "Digit7"],
      ["q", "KeyQ"],
      [",", "Comma"],
      ["\\", "Backslash"],
      ["`", "Backquote"],
    ]) {
      expect(registry.keyToCode(k!)).toBe(code);
      expect(registry.codeToKey(code!)).toBe(k);
    }
    expect(registry.keyToCode("f1")).toBe("f1");
    expect(registry.codeToKey("Numpad1")).toBeUndefined();
  });
});

describe("overrides", () => {
  afterEach(() => localStorage.clear());

  it.each([
    ["missing", null, {}],
    ["invalid JSON", "{", {}],
    ["an array", '["mod+j"]', {}],
    ["a number", "7", {}],
    ["null", "null", {}],
    ["an object", '{"settings":"mod+j"}', { settings: "mod+j" }],
    ["an object with a non-text entry", '{"settings":5,"nav:home":"9","command-palette":null}', { "nav:home": "9" }],
  ])("read from a stored value that is %s", async (_name, stored, expected) => {
    const registry = await loadWith(stored);
    expect(registry.keybindOverrides()).toEqual(expected);
  });

  it("change, persist, reset, and conflicts against effective combos", async () => {
    const registry = await loadWith(null);
    expect(registry.findKeybindConflict("mod+k", "nav:home")?.label).toBe("Command palette");
    expect(registry.findKeybindConflict("1", "nav:home")).toBeUndefined();
    registry.setKeybindOverride("nav:home", "1");
    expect(registry.isKeybindCustomised("nav:home")).toBe(true);
    registry.setKeybindOverride("command-palette", "mod+p");
    expect(JSON.parse(localStorage.getItem("voram:keybinds")!)).toEqual({
      "nav:home": "1",
      "command-palette": "mod+p",
    });
    expect(registry.findKeybindConflict("mod+k", "nav:home")).toBeUndefined();
    expect(registry.shortcutParts("command-palette")).toEqual(["Ctrl", "P"]);
    registry.resetKeybind("command-palette");
    expect(registry.shortcutParts("command-palette")).toEqual(["Ctrl", "K"]);
    expect(JSON.parse(localStorage.getItem("voram:keybinds")!)).toEqual({ "nav:home": "1" });
    expect(registry.shortcutParts("nope")).toBeUndefined();
  });
});

describe("dispatcher", () => {
  let registry: Registry;
  let stop: () => void;
  let ready = true;
  const press = (target: EventTarget, init: KeyboardEventInit) => {
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };

  async function install(stored: string | null) {
    registry = await loadWith(stored);
    const settings = await import("../settings/settingsState");
    const palette = await import("../palette/paletteState");
    const opened = vi.fn();
    stop = registry.installKeybindDispatcher({ openSection: opened }, () => ready);
    return { settings, palette, opened };
  }

  afterEach(() => {
    stop();
    ready = true;
    document.body.innerHTML = "";
  });

  it("runs the first matching keybind unless typing, guarded or excluded by its condition", async () => {
    const { settings, palette, opened } = await install(null);
    expect(press(document.body, { code: "Digit3", key: "3" })).toBe(true);
    expect(opened).toHaveBeenLastCalledWith("circles");

    const input = document.body.appendChild(document.createElement("input"));
    expect(press(input, { code: "Digit1", key: "1" })).toBe(false);
    ready = false;
    expect(press(document.body, { code: "Digit1", key: "1" })).toBe(false);
    ready = true;

    settings.openSettings();
    expect(press(document.body, { code: "Digit1", key: "1" })).toBe(false);
    expect(press(document.body, { code: "KeyK", key: "k", ctrlKey: true })).toBe(false);
    expect(palette.paletteOpen()).toBe(false);
    expect(press(document.body, { code: "Comma", key: ",", ctrlKey: true })).toBe(true);
    settings.closeSettings();

    expect(press(document.body, { code: "KeyK", key: "k", ctrlKey: true })).toBe(true);
    expect(palette.paletteOpen()).toBe(true);
    expect(press(document.body, { code: "Digit2", key: "2" })).toBe(false);
    palette.closePalette();
    expect(opened).toHaveBeenCalledTimes(1);
  });

  it("a stored value of the wrong kind leaves the text overrides working", async () => {
    const { opened } = await install('{"nav:home":{"combo":"5"},"nav:flare":"shift+9","settings":[1]}');
    expect(press(document.body, { code: "Digit1", key: "1" })).toBe(true);
    expect(opened).toHaveBeenLastCalledWith("home");
    expect(press(document.body, { code: "Digit9", key: "(", shiftKey: true })).toBe(true);
    expect(opened).toHaveBeenLastCalledWith("flare");
    expect(press(document.body, { code: "Digit2", key: "2" })).toBe(false);
  });
});

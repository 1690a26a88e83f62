import { afterEach, expect, it } from "vitest";
import { render } from "solid-js/web";
import { installFakeBridge, removeFakeBridge } from "../../platform/testing/fakeBridge";
import { resetKeybind, setKeybindOverride } from "../keybinds/keybindRegistry";
import { closePalette, paletteOpen } from "../palette/paletteState";
import { TitleBar } from "./TitleBar";

let dispose = () => {};
afterEach(() => {
  dispose();
  document.body.replaceChildren();
  removeFakeBridge();
  resetKeybind("command-palette");
  closePalette();
});

it("the search field opens the palette and shows the keys that open it", () => {
  installFakeBridge({ answers: { "plugin:window|is_fullscreen": () => false } });
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(() => <TitleBar section={null} />, host);
  const search = [...host.querySelectorAll("button")].find((b) => b.textContent?.startsWith("Search or jump to…"))!;
  const chips = () => [...search.querySelectorAll("kbd")].map((k) => k.textContent);
  expect(chips()).toEqual(["Ctrl", "K"]);
  setKeybindOverride("command-palette", "mod+shift+p");
  expect(chips()).toEqual(["Ctrl", "Shift", "P"]);
  search.click();
  expect(paletteOpen()).toBe(true);
});

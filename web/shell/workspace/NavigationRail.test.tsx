import { afterEach, expect, it } from "vitest";
import { render } from "solid-js/web";
import { resetKeybind, setKeybindOverride } from "../keybinds/keybindRegistry";
import { NavigationRail } from "./NavigationRail";

let dispose = () => {};
afterEach(() => {
  dispose();
  resetKeybind("nav:flare");
});

it("each section's tooltip shows its keybind's current keys", () => {
  const host = document.createElement("div");
  dispose = render(() => <NavigationRail isOpen={() => false} focused={null} onSignOut={() => {}} />, host);
  const chips = () =>
    [...host.querySelectorAll("[role=tooltip]")].map((tip) => [
      tip.firstChild?.textContent,
      [...tip.querySelectorAll("kbd")].map((k) => k.textContent).join(" "),
    ]);
  expect(chips()).toEqual([
    ["Home", "1"],
    ["Flare", "2"],
    ["Circles", "3"],
    ["Messages", "4"],
  ]);
  setKeybindOverride("nav:flare", "mod+shift+f");
  expect(chips()[1]).toEqual(["Flare", "Ctrl Shift F"]);
  resetKeybind("nav:flare");
  expect(chips()[1]).toEqual(["Flare", "2"]);
});

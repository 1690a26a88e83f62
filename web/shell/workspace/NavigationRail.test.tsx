import { afterEach, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import { resetKeybind, setKeybindOverride } from "../keybinds/keybindRegistry";
import { NavigationRail } from "./NavigationRail";
import { ownProfileAsked } from "./ownProfile";
import { WorkspaceProvider } from "./WorkspaceProvider";
import { createWorkspaceStore } from "./workspaceStore";

let dispose = () => {};
afterEach(() => {
  dispose();
  resetKeybind("nav:flare");
});

it("each section's tooltip shows its keybind's current keys", () => {
  const host = document.createElement("div");
  dispose = render(
    () => (
      <WorkspaceProvider>
        <NavigationRail isOpen={() => false} focused={null} onSignOut={() => {}} />
      </WorkspaceProvider>
    ),
    host,
  );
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

it("the user menu's Profile opens the profile section and asks for the user's own profile", () => {
  const workspace = createWorkspaceStore();
  const open = vi.spyOn(workspace, "openSection").mockImplementation(() => {});
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(
    () => (
      <WorkspaceProvider store={workspace}>
        <NavigationRail isOpen={() => false} focused={null} onSignOut={() => {}} />
      </WorkspaceProvider>
    ),
    host,
  );
  const asked = ownProfileAsked();
  host.querySelector<HTMLButtonElement>('button[aria-haspopup="menu"]')!.click();
  [...host.querySelectorAll<HTMLButtonElement>('[role="menu"] button, [role="menuitem"]')]
    .find((b) => b.textContent === "Profile")!
    .click();
  expect([open.mock.calls, ownProfileAsked()]).toEqual([[["profile"]], asked + 1]);
  host.remove();
});

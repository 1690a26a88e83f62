import { afterEach, expect, it } from "vitest";
import { render } from "solid-js/web";
import { ProfileOptionsMenu } from "../sections/profile/page/ProfileOptionsMenu";
import { UserMenu } from "../shell/workspace/UserMenu";

let dispose = () => {};
afterEach(() => {
  dispose();
  document.body.replaceChildren();
});

const key = (key: string) => {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
  (document.activeElement ?? document.body).dispatchEvent(event);
};

const menus = [
  ["user menu", () => <UserMenu label="Ada" onSelect={() => {}} onSignOut={() => {}} />, 4],
  [
    "profile options",
    () => <ProfileOptionsMenu self={false} username="ada" onSettings={() => {}} onReport={() => {}} />,
    2,
  ],
] as const;

it.each(menus)(
  "the %s opens on its first item, moves with the arrows, Home and End, and closes back to its button",
  (_, Owner, count) => {
    dispose = render(Owner, document.body.appendChild(document.createElement("div")));
    const button = document.querySelector<HTMLButtonElement>("[aria-haspopup=menu]")!;
    const open = () => {
      button.focus();
      button.click();
      return document.querySelector("[role=menu]");
    };

    const menu = open()!;
    // Only menu items, directly or in groups, stand in the menu.
    expect(
      [...menu.querySelectorAll("*")].filter((e) => e.matches("button") && e.getAttribute("role") !== "menuitem"),
    ).toEqual([]);
    expect([...menu.children].every((e) => ["menuitem", "group"].includes(e.getAttribute("role")!))).toBe(true);

    const items = [...menu.querySelectorAll("[role=menuitem]")];
    expect(items).toHaveLength(count);
    const at = () => items.indexOf(document.activeElement!);
    const walk = (keys: string[]) =>
      keys.map((k) => {
        key(k);
        return at();
      });
    const last = count - 1;
    expect(at()).toBe(0);
    expect(walk(["ArrowDown", "End", "ArrowDown", "ArrowUp", "Home", "ArrowUp"])).toEqual([1, last, 0, last, 0, last]);

    for (const close of ["Escape", "Tab"]) {
      key(close);
      expect(document.querySelector("[role=menu]"), close).toBeNull();
      expect(document.activeElement, close).toBe(button);
      expect(button.getAttribute("aria-expanded")).toBe("false");
      open();
    }
  },
);

// Reaching the signed-in player's own profile in a shown window, as a user does: the avatar's menu.
import { waitFor } from "./driver.mjs";
import { dismissIntro } from "./session.mjs";
import { find, press, showWindow } from "./ui.mjs";

export async function openOwnProfile(program) {
  await showWindow(program);
  await dismissIntro(program);
  await press(program, await find(program, { selector: "button[title=You]" }));
  // The user menu grows out of the avatar; its entries take input once the transition ends.
  const entry = await find(program, { role: "menuitem", name: "Profile" });
  await waitFor(
    () =>
      press(program, entry).then(
        () => true,
        () => false,
      ),
    { what: "the user menu to take input" },
  );
}

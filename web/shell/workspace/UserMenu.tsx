// The avatar at the foot of the rail and the menu card that grows out of it: the profile, the
// settings and signing out.
import { createSignal, For, Show } from "solid-js";
import LogOut from "lucide-solid/icons/log-out";
import Settings from "lucide-solid/icons/settings";
import User from "lucide-solid/icons/user";
import { css } from "../../../styled-system/css";
import type { SystemStyleObject } from "../../../styled-system/types";
import { currentLocale, m } from "../../i18n";
import { Avatar, type PresenceStatus } from "../../ui/Avatar";
import { Menu } from "../../ui/Menu";
import { chromeTexts } from "./chromeTexts";
import { openSettings } from "../settings/settingsState";

export type UserMenuKey = "profile" | "settings" | "signout";

const MENU_CARD = "voram-menu-card";

// Keyframes and view-transition rules belong to this menu alone.
const sheet = `
@keyframes umBorder { from { border-radius: 50%; } to { border-radius: 18px; } }
@keyframes umCardIn { from { opacity: 0; } to { opacity: 1; } }
@keyframes umFallback { from { opacity: 0; transform: scale(0.6); } to { opacity: 1; transform: scale(1); } }
@keyframes umGlow {
  from { box-shadow: 0 0 0 0 transparent, 0 0 0 0 transparent; }
  to { box-shadow: 0 24px 64px -16px rgba(0, 0, 0, 0.74), 0 0 30px -10px color-mix(in oklab, oklch(0.723 0.225 144.3) 26%, transparent); }
}
::view-transition-group(${MENU_CARD}) {
  animation-name: -ua-view-transition-group-anim-${MENU_CARD}, umBorder;
  animation-duration: 0.32s;
  animation-timing-function: cubic-bezier(0.22, 1, 0.36, 1);
  overflow: clip;
}
::view-transition-old(${MENU_CARD}) { display: none; }
::view-transition-new(${MENU_CARD}) { animation: umCardIn 0.26s ease both; width: 100%; height: 100%; }
::view-transition-group(root), ::view-transition-old(root), ::view-transition-new(root) { animation: none; }
`;

const anchor = css({ position: "relative" });
const trigger = css({
  display: "flex",
  borderRadius: "50%",
  cursor: "pointer",
  transition: "filter 0.15s",
  _hover: { filter: "brightness(1.15)" },
});
const backdrop = css({ position: "fixed", inset: 0, zIndex: 40 });
const card = css.raw({
  position: "absolute",
  top: "-22px",
  left: "-8px",
  zIndex: 41,
  width: "252px",
  borderRadius: "18px",
  overflow: "hidden",
  background: "consoleBg",
  border: "1px solid color-mix(in oklab, token(colors.accent) 16%, token(colors.border))",
  animation: "umGlow 0.4s ease 0.3s both",
});
const fallbackIn = css.raw({
  animation: "umFallback 0.32s cubic-bezier(0.16, 1, 0.3, 1), umGlow 0.4s ease 0.3s both",
  transformOrigin: "25px 29px",
});
const header = css({
  display: "flex",
  alignItems: "center",
  gap: "11px",
  width: "100%",
  padding: "12px 14px 13px 8px",
  textAlign: "left",
  cursor: "pointer",
  background:
    "radial-gradient(120% 140% at 0% 0%, color-mix(in oklab, token(colors.accent) 24%, transparent) 0%, transparent 62%)",
  _hover: {
    background:
      "radial-gradient(120% 140% at 0% 0%, color-mix(in oklab, token(colors.accent) 36%, transparent) 0%, transparent 68%)",
  },
});
const who = css({ display: "flex", flexDirection: "column", gap: "1px", minWidth: 0 });
const name = css({
  fontSize: "0.96rem",
  fontWeight: 700,
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
  lineHeight: 1.2,
});
const statusText = css({ fontSize: "0.74rem", color: "onSurfaceMuted", textTransform: "capitalize", lineHeight: 1.2 });
const group = css({
  display: "flex",
  flexDirection: "column",
  padding: "4px",
  margin: "0 8px 8px",
  borderRadius: "11px",
  background: "overlay.4",
});
const item = css.raw({
  display: "flex",
  alignItems: "center",
  gap: "11px",
  height: "38px",
  padding: "0 11px",
  borderRadius: "8px",
  fontSize: "0.85rem",
  fontWeight: 500,
  color: "onSurface",
  cursor: "pointer",
  transition: "background 0.12s, color 0.12s",
  _hover: { background: "overlay.7" },
});
const signOutItem = css.raw({
  color: "onSurfaceMuted",
  _hover: { color: "ui.destructive", background: "color-mix(in oklab, token(colors.ui.destructive) 14%, transparent)" },
});

export interface UserMenuProps {
  label: string;
  avatarSrc?: string;
  status?: PresenceStatus;
  onSelect: (key: Exclude<UserMenuKey, "settings" | "signout">) => void;
  onSignOut: () => void;
}

export function UserMenu(props: UserMenuProps) {
  const [open, setOpen] = createSignal(false);
  let button: HTMLButtonElement | undefined;
  const transitions = typeof document.startViewTransition === "function";

  const toggle = () => {
    if (open()) setOpen(false);
    else if (transitions) document.startViewTransition(() => setOpen(true));
    else setOpen(true);
  };

  const select = (key: UserMenuKey) => {
    setOpen(false);
    if (key === "signout") props.onSignOut();
    else if (key === "settings") openSettings();
    else props.onSelect(key);
  };

  const groups: { key: UserMenuKey; label: () => string; icon: typeof User; style?: SystemStyleObject }[][] = [
    [
      { key: "profile", label: () => m.userMenu.profile(), icon: User },
      { key: "settings", label: () => m.userMenu.settings(), icon: Settings },
    ],
    [{ key: "signout", label: () => m.userMenu.signOut(), icon: LogOut, style: signOutItem }],
  ];

  return (
    <div class={anchor}>
      <style>{sheet}</style>
      <button
        ref={button}
        type="button"
        class={trigger}
        title={chromeTexts.you}
        aria-haspopup="menu"
        aria-expanded={open()}
        style={{ "view-transition-name": open() ? "none" : MENU_CARD }}
        onClick={toggle}
      >
        <Avatar label={props.label} src={props.avatarSrc} status={props.status} size={34} />
      </button>
      <Show when={open()}>
        <div class={backdrop} onClick={() => setOpen(false)} />
        <Menu
          class={css(card, !transitions && fallbackIn)}
          style={{ "view-transition-name": MENU_CARD }}
          label={chromeTexts.you}
          // The rail around it is English chrome; the items come from the catalogue.
          lang={currentLocale()}
          onClose={() => setOpen(false)}
          trigger={() => button}
        >
          <button
            type="button"
            role="menuitem"
            tabindex={-1}
            class={header}
            title={m.userMenu.viewProfile()}
            onClick={() => select("profile")}
          >
            <Avatar label={props.label} src={props.avatarSrc} status={props.status} size={34} />
            <span class={who}>
              <span class={name}>{props.label}</span>
              <span class={statusText}>{props.status ?? "online"}</span>
            </span>
          </button>
          <For each={groups}>
            {(entries) => (
              <div class={group} role="group">
                <For each={entries}>
                  {(entry) => (
                    <button
                      type="button"
                      role="menuitem"
                      tabindex={-1}
                      class={css(item, entry.style)}
                      onClick={() => select(entry.key)}
                    >
                      <entry.icon size={17} />
                      {entry.label()}
                    </button>
                  )}
                </For>
              </div>
            )}
          </For>
        </Menu>
      </Show>
    </div>
  );
}

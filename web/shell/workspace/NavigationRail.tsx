// The left rail of the main window: one icon per section (press to open, drag to dock a new
// panel) and the user menu below them.
import { For, Show } from "solid-js";
import { Dynamic } from "solid-js/web";
import { css } from "../../../styled-system/css";
import { railSections } from "../../sections/registry";
import { Tooltip } from "../../ui/Tooltip";
import type { PresenceStatus } from "../../ui/Avatar";
import { shortcutParts } from "../keybinds/keybindRegistry";
import type { SectionId } from "../sectionIds";
import { chromeTexts } from "./chromeTexts";
import { startRailDrag } from "./dragDock";
import { askForOwnProfile } from "./ownProfile";
import { UserMenu } from "./UserMenu";
import { useWorkspace } from "./useWorkspace";

const rail = css({
  height: "100%",
  background: "railBg",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  justifyContent: "center",
  gap: "6px",
});
const button = css({
  position: "relative",
  width: "40px",
  height: "40px",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  color: "onSurfaceMuted",
  cursor: "grab",
  transition: "color 0.14s",
  _hover: { color: "onSurface" },
  "&[data-open]": { color: "onSurface" },
});
const focusBar = css({
  position: "absolute",
  left: "-10px",
  top: "9px",
  bottom: "9px",
  width: "3px",
  borderRadius: "0 3px 3px 0",
  background: "accent",
});
const menuSlot = css({ marginTop: "8px" });

export interface NavigationRailProps {
  isOpen: (section: SectionId) => boolean;
  focused: SectionId | null;
  avatarLabel?: string;
  avatarSrc?: string;
  status?: PresenceStatus;
  onSignOut: () => void;
}

export function NavigationRail(props: NavigationRailProps) {
  const workspace = useWorkspace();
  return (
    <aside lang="en" class={rail} aria-label={chromeTexts.sections}>
      <For each={railSections}>
        {(entry) => {
          const open = () => workspace.openSection(entry.id);
          return (
            <Tooltip label={entry.label} shortcut={shortcutParts(`nav:${entry.id}`)} placement="right">
              <button
                type="button"
                class={button}
                aria-label={entry.label}
                aria-current={props.focused === entry.id ? "page" : undefined}
                data-open={props.isOpen(entry.id) ? "" : undefined}
                data-cursor="grabhand"
                onPointerDown={(event) => startRailDrag(entry.id, event, open)}
                // A pointer press opens through the drag gesture; this is the keyboard's way in.
                onClick={(event) => event.detail === 0 && open()}
              >
                <Show when={props.focused === entry.id}>
                  <span class={focusBar} />
                </Show>
                <Dynamic component={entry.icon} size={24} />
              </button>
            </Tooltip>
          );
        }}
      </For>
      <div class={menuSlot}>
        <UserMenu
          label={props.avatarLabel ?? "D"}
          avatarSrc={props.avatarSrc}
          status={props.status}
          onSelect={(key) => {
            askForOwnProfile();
            workspace.openSection(key);
          }}
          onSignOut={props.onSignOut}
        />
      </div>
    </aside>
  );
}

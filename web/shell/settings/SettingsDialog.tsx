// The main window's settings: the page list on the left, the chosen page on the right. Each
// page's content loads the first time it is shown.
import CircleUser from "lucide-solid/icons/circle-user";
import Keyboard from "lucide-solid/icons/keyboard";
import Languages from "lucide-solid/icons/languages";
import Palette from "lucide-solid/icons/palette";
import X from "lucide-solid/icons/x";
import { createSignal, For, lazy, Suspense, type Component } from "solid-js";
import { Dynamic } from "solid-js/web";
import { css } from "../../../styled-system/css";
import { backdropDismiss } from "../../ui/backdropDismiss";
import { useFocusScope } from "../../ui/focusScope";
import { keybindCapturing } from "../keybinds/keybindRegistry";
import { closeSettings } from "./settingsState";

export interface SettingsPageEntry {
  key: string;
  label: string;
  icon: Component<{ size?: number }>;
  content: Component;
}

export const settingsPages: readonly SettingsPageEntry[] = [
  { key: "appearance", label: "Appearance", icon: Palette, content: lazy(() => import("./AppearancePage")) },
  { key: "language", label: "Language", icon: Languages, content: lazy(() => import("./LanguagePage")) },
  { key: "keybinds", label: "Keybinds", icon: Keyboard, content: lazy(() => import("./KeybindsPage")) },
  { key: "account", label: "Account", icon: CircleUser, content: lazy(() => import("./AccountPage")) },
];

const keyframes = `
@keyframes settingsBackdrop { from { opacity: 0 } to { opacity: 1 } }
@keyframes settingsSurface { from { opacity: 0; transform: translateY(10px) scale(0.98) } to { opacity: 1; transform: none } }
@keyframes settingsBody { from { opacity: 0; transform: translateY(12px) } to { opacity: 1; transform: none } }
`;

const backdrop = css({
  position: "fixed",
  inset: 0,
  zIndex: 100,
  background: "scrim",
  backdropFilter: "blur(6px)",
  animation: "settingsBackdrop 0.18s ease",
});
const surface = css({
  position: "absolute",
  top: "52px",
  left: "40px",
  right: "40px",
  bottom: "40px",
  display: "flex",
  flexDirection: "row",
  fontFamily: "ui",
  borderRadius: "18px",
  overflow: "hidden",
  background:
    "radial-gradient(120% 75% at 16% -8%, color-mix(in oklab, token(colors.accent) 7%, token(colors.canvas)) 0%, token(colors.canvas) 56%)",
  border: "1px solid color-mix(in oklab, white 8%, token(colors.border))",
  boxShadow: "0 40px 110px -32px rgba(0, 0, 0, 0.85)",
  transformOrigin: "center 40%",
  animation: "settingsSurface 0.28s cubic-bezier(0.16, 1, 0.3, 1)",
});
const pageList = css({
  width: "236px",
  flexShrink: 0,
  display: "flex",
  flexDirection: "column",
  gap: "3px",
  padding: "26px 12px 20px 18px",
  borderRight: "1px solid color-mix(in oklab, token(colors.border) 60%, transparent)",
  overflowY: "auto",
});
const listCaption = css({
  fontSize: "0.7rem",
  fontWeight: 700,
  letterSpacing: "0.09em",
  textTransform: "uppercase",
  color: "onSurfaceSubtle",
  padding: "0 11px",
  marginBottom: "8px",
});
const pageButton = css({
  display: "flex",
  alignItems: "center",
  width: "100%",
  textAlign: "left",
  gap: "12px",
  padding: "9px 11px",
  borderRadius: "9px",
  fontSize: "0.92rem",
  fontWeight: 500,
  color: "onSurfaceMuted",
  background: "transparent",
  border: "none",
  cursor: "pointer",
  transition: "background 0.12s, color 0.12s",
  _hover: { color: "onSurface", background: "overlay.5" },
  "&[aria-current=page]": {
    color: "onSurface",
    background: "color-mix(in oklab, token(colors.accent) 18%, transparent)",
  },
});
const content = css({ flex: 1, overflowY: "auto", position: "relative" });
const body = css({ padding: "52px 60px 64px", animation: "settingsBody 0.3s ease 0.06s both" });
const closeGroup = css({
  position: "absolute",
  top: "18px",
  right: "22px",
  zIndex: 1,
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  gap: "4px",
});
const closeButton = css({
  width: "38px",
  height: "38px",
  borderRadius: "50%",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  color: "onSurfaceMuted",
  background: "transparent",
  border: "1.5px solid token(colors.border)",
  cursor: "pointer",
  transition: "background 0.14s, color 0.14s",
  _hover: { color: "onSurface", background: "overlay.8" },
});
const escCaption = css({ fontSize: "0.62rem", fontWeight: 700, letterSpacing: "0.06em", color: "onSurfaceSubtle" });

export default function SettingsDialog() {
  const [current, setCurrent] = createSignal(settingsPages[0]!.key);
  const page = () => settingsPages.find((p) => p.key === current()) ?? settingsPages[0]!;

  const dismiss = backdropDismiss(closeSettings);

  let box: HTMLDivElement | undefined;
  useFocusScope(() => box, {
    onEscape: () => {
      if (!keybindCapturing()) closeSettings();
    },
  });

  return (
    <div class={backdrop} onPointerDown={dismiss.onPointerDown} onClick={dismiss.onClick}>
      <style>{keyframes}</style>
      <div ref={box} lang="en" class={surface} role="dialog" aria-modal="true" aria-label="Settings">
        <aside class={pageList} aria-labelledby="settings-pages">
          <div id="settings-pages" class={listCaption}>
            Settings
          </div>
          <For each={settingsPages}>
            {(entry) => (
              <button
                type="button"
                class={pageButton}
                aria-current={entry.key === page().key ? "page" : undefined}
                onClick={() => setCurrent(entry.key)}
              >
                <entry.icon size={18} />
                {entry.label}
              </button>
            )}
          </For>
        </aside>
        <div class={content}>
          <Suspense>
            <div class={body}>
              <Dynamic component={page().content} />
            </div>
          </Suspense>
        </div>
        <div class={closeGroup}>
          <button
            type="button"
            class={closeButton}
            title="Close settings (Esc)"
            aria-label="Close settings"
            onClick={closeSettings}
          >
            <X size={20} />
          </button>
          <span class={escCaption}>ESC</span>
        </div>
      </div>
    </div>
  );
}

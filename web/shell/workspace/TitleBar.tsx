// The bar above the workspace: the focused section's name, the search button in the middle and
// the notifications button. Dragging it moves the window.
import { createSignal, For, onCleanup, onMount } from "solid-js";
import Bell from "lucide-solid/icons/bell";
import { css, cx } from "../../../styled-system/css";
import { dragRegion, getCurrentWindow } from "../../platform";
import { SectionRegistry } from "../../sections/registry";
import { detectPlatform } from "../auth";
import { shortcutParts } from "../keybinds/keybindRegistry";
import { openPalette } from "../palette/paletteState";
import type { SectionId } from "../sectionIds";
import { chromeTexts } from "./chromeTexts";

const bar = css({
  position: "relative",
  height: "38px",
  display: "flex",
  alignItems: "center",
  gap: "10px",
  paddingRight: "14px",
  background: "railBg",
});
const label = css({ fontSize: "12px", fontWeight: 500, color: "onSurfaceMuted", whiteSpace: "nowrap" });
const iconButton = css({
  width: "30px",
  height: "30px",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  borderRadius: "8px",
  color: "onSurfaceMuted",
  cursor: "pointer",
  transition: "color 120ms, background 120ms",
  _hover: { color: "onSurface", background: "overlay.6" },
});
const searchButton = css({
  display: "flex",
  alignItems: "center",
  gap: "8px",
  minWidth: "280px",
  padding: "6px 10px",
  borderRadius: "8px",
  background: "overlay.4",
  border: "0.5px solid token(colors.border)",
  fontSize: "12px",
  color: "onSurfaceMuted",
  lineHeight: 1,
  cursor: "pointer",
  transition: "border-color 120ms, background 120ms",
  _hover: { borderColor: "overlay.14", background: "overlay.6" },
});
const searchText = css({ flex: 1, textAlign: "left" });
const chip = css({
  fontFamily: 'ui-monospace, "SF Mono", monospace',
  fontSize: "10px",
  padding: "2px 5px",
  borderRadius: "3px",
  background: "overlay.6",
  border: "0.5px solid token(colors.overlay.18)",
  color: "onSurface",
});
const spacer = css({ flex: 1, alignSelf: "stretch" });
const centred = css({ position: "absolute", left: "50%", top: "50%", transform: "translate(-50%, -50%)" });

export function SearchButton(props: { onOpen?: () => void; class?: string }) {
  return (
    <button type="button" class={cx(searchButton, props.class)} onClick={() => props.onOpen?.()}>
      <span class={searchText}>{chromeTexts.search}</span>
      {/* The keys that open the palette here, as the keybinds settings show them. */}
      <For each={shortcutParts("command-palette")}>{(key) => <kbd class={chip}>{key}</kbd>}</For>
    </button>
  );
}

export function TitleBar(props: { section: SectionId | null }) {
  const mac = detectPlatform() === "macos";
  const [fullscreen, setFullscreen] = createSignal(false);
  onMount(() => {
    const window = getCurrentWindow();
    const check = () => void window.isFullscreen().then(setFullscreen, () => {});
    check();
    globalThis.addEventListener("resize", check);
    onCleanup(() => globalThis.removeEventListener("resize", check));
  });
  return (
    <header lang="en" class={bar} style={{ "padding-left": mac && !fullscreen() ? "22px" : "14px" }} {...dragRegion}>
      <h1 class={label} {...dragRegion}>
        {props.section ? SectionRegistry[props.section].label : chromeTexts.productName}
      </h1>
      <span class={spacer} {...dragRegion} />
      <button type="button" class={iconButton} title={chromeTexts.notifications}>
        <Bell size={16} />
      </button>
      <SearchButton class={centred} onOpen={openPalette} />
    </header>
  );
}

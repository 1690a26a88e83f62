// All of a panel window: a header to move it, dock it back or close it, and its section. The
// window never changes the layout itself; it asks the main window, which answers by closing it.
import { onCleanup, onMount, Show } from "solid-js";
import Undo2 from "lucide-solid/icons/undo-2";
import X from "lucide-solid/icons/x";
import { css } from "../../../styled-system/css";
import { dragRegion, getCurrentWindow, type UnlistenFn } from "../../platform";
import { emitEvent } from "../../platform/commands";
import { SectionHost } from "../../sections/SectionHost";
import { SectionRegistry, sectionBackground } from "../../sections/registry";
import { detectPlatform, useAuth } from "../auth";
import { trackIdleClasses } from "../idleClasses";
import type { PanelInstance } from "../layoutTree";
import { chromeTexts } from "./chromeTexts";
import { panelButton } from "./panelButton";

const shell = css({
  display: "flex",
  flexDirection: "column",
  width: "100vw",
  height: "100vh",
  overflow: "hidden",
  fontFamily: "ui",
  color: "onSurface",
});
const header = css({
  height: "38px",
  flexShrink: 0,
  display: "flex",
  alignItems: "center",
  gap: "2px",
  paddingRight: "10px",
  background: "railBg",
});
const label = css({
  flex: 1,
  fontSize: "12px",
  fontWeight: 600,
  color: "onSurfaceMuted",
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
});
const body = css({ flex: 1, minHeight: 0, overflow: "auto" });
const syncing = css({
  flex: 1,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  color: "onSurfaceSubtle",
  fontSize: "0.85rem",
});

export default function PanelWindowShell(props: { instance: PanelInstance }) {
  const auth = useAuth();
  const ask = (event: "panel:redock" | "panel:close") =>
    void emitEvent(event, { instanceId: props.instance.id }).catch(() => {});

  trackIdleClasses();
  onMount(() => {
    // The close button of the window asks the main window, which closes it.
    let stopListening: UnlistenFn | undefined;
    let unmounted = false;
    getCurrentWindow()
      .onCloseRequested((event) => {
        event.preventDefault();
        ask("panel:close");
      })
      .then((off) => (unmounted ? off() : (stopListening = off)))
      .catch((error: unknown) => console.error("close listener failed", error));
    onCleanup(() => {
      unmounted = true;
      stopListening?.();
    });
  });

  return (
    <div class={shell} style={{ background: sectionBackground(props.instance.section) }}>
      <header
        lang="en"
        class={header}
        style={{ "padding-left": detectPlatform() === "macos" ? "78px" : "12px" }}
        {...dragRegion}
      >
        <span class={label} {...dragRegion}>
          {SectionRegistry[props.instance.section].label}
        </span>
        <button
          type="button"
          class={panelButton({ on: "window" })}
          title={chromeTexts.dockBack}
          onClick={() => ask("panel:redock")}
        >
          <Undo2 size={15} />
        </button>
        <button
          type="button"
          class={panelButton({ on: "window" })}
          title={chromeTexts.close}
          onClick={() => ask("panel:close")}
        >
          <X size={15} />
        </button>
      </header>
      <Show
        when={auth.phase() === "ready"}
        fallback={
          <p lang="en" class={syncing}>
            {chromeTexts.syncing}
          </p>
        }
      >
        <div class={body}>
          <SectionHost section={props.instance.section} instanceId={props.instance.id} />
        </div>
      </Show>
    </div>
  );
}

// The three-dot menu of the profile header: copy the profile link, then settings (own profile) or
// report (another's).
import { createSignal, onCleanup, Show } from "solid-js";
import EllipsisVertical from "lucide-solid/icons/ellipsis-vertical";
import { css } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import { Menu } from "../../../ui/Menu";
import { profileLink } from "./profileStore";

export const LINK_COPIED_CLOSE_MS = 1_200;

const styles = {
  wrap: css({ position: "relative" }),
  button: css({
    width: "36px",
    height: "36px",
    display: "grid",
    placeItems: "center",
    borderRadius: "10px",
    border: "none",
    background: "surfaceSunken",
    color: "onSurface",
    cursor: "pointer",
  }),
  menu: css({
    position: "absolute",
    top: "calc(100% + 6px)",
    right: 0,
    minWidth: "200px",
    padding: "6px",
    display: "flex",
    flexDirection: "column",
    background: "surfaceElevated",
    borderRadius: "11px",
    boxShadow: "0 12px 32px rgba(0, 0, 0, 0.45)",
    zIndex: 20,
  }),
  entry: css({
    padding: "9px 12px",
    border: "none",
    borderRadius: "8px",
    background: "none",
    color: "onSurface",
    textAlign: "left",
    font: "inherit",
    cursor: "pointer",
    _hover: { background: "surfaceSunken" },
  }),
  copied: css({ padding: "9px 12px", color: "accent", fontWeight: 600 }),
};

export function ProfileOptionsMenu(props: {
  self: boolean;
  username: string;
  onSettings: () => void;
  onReport: () => void;
}) {
  const [open, setOpen] = createSignal(false);
  const [copied, setCopied] = createSignal(false);
  let wrap: HTMLDivElement | undefined;
  let button: HTMLButtonElement | undefined;
  let closeTimer: ReturnType<typeof setTimeout> | undefined;

  const outside = (event: MouseEvent) => {
    if (wrap?.contains(event.target as Node)) return;
    close();
  };
  function close() {
    setOpen(false);
    document.removeEventListener("click", outside, true);
  }
  function toggle() {
    setCopied(false);
    if (open()) return close();
    setOpen(true);
    document.addEventListener("click", outside, true);
  }
  async function copy() {
    try {
      await navigator.clipboard.writeText(profileLink(props.username));
      setCopied(true);
      closeTimer = setTimeout(close, LINK_COPIED_CLOSE_MS);
    } catch (error) {
      console.error("copying the profile link failed", error);
      close();
    }
  }
  const choose = (action: () => void) => {
    close();
    action();
  };
  onCleanup(() => {
    clearTimeout(closeTimer);
    document.removeEventListener("click", outside, true);
  });

  return (
    <div class={styles.wrap} ref={wrap}>
      <button
        ref={button}
        type="button"
        class={styles.button}
        aria-label={m.profile.options()}
        aria-expanded={open()}
        aria-haspopup="menu"
        onClick={toggle}
      >
        <EllipsisVertical size={18} aria-hidden="true" />
      </button>
      <Show when={open()}>
        <Menu class={styles.menu} label={m.profile.options()} onClose={close} trigger={() => button}>
          <Show
            when={!copied()}
            fallback={
              <span class={styles.copied} role="status">
                {m.profile.linkCopied()}
              </span>
            }
          >
            <button type="button" role="menuitem" tabindex={-1} class={styles.entry} onClick={() => void copy()}>
              {m.profile.copyLink()}
            </button>
            <Show
              when={props.self}
              fallback={
                <button
                  type="button"
                  role="menuitem"
                  tabindex={-1}
                  class={styles.entry}
                  onClick={() => choose(props.onReport)}
                >
                  {m.profile.report()}
                </button>
              }
            >
              <button
                type="button"
                role="menuitem"
                tabindex={-1}
                class={styles.entry}
                onClick={() => choose(props.onSettings)}
              >
                {m.profile.settings()}
              </button>
            </Show>
          </Show>
        </Menu>
      </Show>
    </div>
  );
}

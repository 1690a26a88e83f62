// The keyboard behaviour every dialog, the palette, the settings and the menus share: focus moves
// into the box when it opens, Tab and Shift+Tab stay inside it, Escape closes it, and focus goes
// back to what held it before once the box is gone. Only the box opened last answers the keys, so
// a dialog opened from the settings closes on its own.
import { onCleanup, onMount } from "solid-js";

const TABBABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type=hidden])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]",
  '[contenteditable]:not([contenteditable="false"])',
].join(",");

// jsdom has no layout and no checkVisibility: there every element counts as shown.
const shown = (element: HTMLElement) =>
  typeof element.checkVisibility !== "function" || element.checkVisibility({ visibilityProperty: true });

/** The elements inside `root` that Tab reaches, in Tab order (document order; no positive tabindex here). */
export function tabbables(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(TABBABLE)].filter((element) => element.tabIndex >= 0 && shown(element));
}

export interface FocusScopeOptions {
  /** Called on Escape; absent while the box cannot be dismissed. */
  onEscape?: () => void;
  /** What Tab at either end does: "cycle" round the box (dialogs), or "close" it (menus) through `onEscape`. */
  tab?: "cycle" | "close";
  /** The element to focus on open; else the first tabbable one, else the box itself. */
  initial?: () => HTMLElement | null | undefined;
  /** Where focus goes back to on close; else the element that held it on open. */
  returnTo?: () => HTMLElement | null | undefined;
}

const open: HTMLElement[] = [];

/**
 * Gives `box()` the dialog behaviour for as long as the calling component lives. Call it in the
 * component's body; the box must be mounted by the component's first render.
 */
export function useFocusScope(box: () => HTMLElement | undefined, options: FocusScopeOptions = {}): void {
  let opener: Element | null = null;

  const onKeyDown = (event: KeyboardEvent) => {
    const element = box();
    if (!element || open.at(-1) !== element || event.defaultPrevented) return;
    if (event.key === "Escape") {
      if (!options.onEscape) return;
      event.preventDefault();
      options.onEscape();
    } else if (event.key === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey) {
      const stops = tabbables(element);
      const first = stops[0];
      const last = stops.at(-1);
      const active = document.activeElement;
      const outside = !element.contains(active);
      if (options.tab === "close") {
        event.preventDefault();
        options.onEscape?.();
      } else if (!first || !last) {
        event.preventDefault();
        element.focus();
      } else if (event.shiftKey && (outside || active === first || active === element)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (outside || active === last)) {
        event.preventDefault();
        first.focus();
      }
    }
  };

  // Focus never stays outside the box opened last: a dialog takes it back, a menu closes (and a
  // click on another control moves on to that control).
  const onFocusIn = (event: FocusEvent) => {
    const element = box();
    if (!element || open.at(-1) !== element) return;
    if (!(event.target instanceof Node) || element.contains(event.target)) return;
    if (options.tab !== "close") enter(element);
    // A menu's own button toggles it with the click that follows.
    else if (!options.returnTo?.()?.contains(event.target)) options.onEscape?.();
  };

  function enter(element: HTMLElement) {
    const target = options.initial?.() ?? tabbables(element)[0];
    if (target) target.focus();
    else {
      if (!element.hasAttribute("tabindex")) element.tabIndex = -1;
      element.focus();
    }
  }

  onMount(() => {
    const element = box();
    if (!element) return;
    opener = document.activeElement;
    open.push(element);
    enter(element);
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("focusin", onFocusIn);
  });

  onCleanup(() => {
    const element = box();
    document.removeEventListener("keydown", onKeyDown);
    document.removeEventListener("focusin", onFocusIn);
    const index = element ? open.lastIndexOf(element) : -1;
    if (index >= 0) open.splice(index, 1);
    // Give focus back only when it was inside the box or fell to the page: a close that came
    // with a click elsewhere keeps the focus the click gave.
    const active = document.activeElement;
    const lost = !active || active === document.body || (element?.contains(active) ?? false);
    const target = options.returnTo?.() ?? opener;
    if (lost && target instanceof HTMLElement && target.isConnected) target.focus({ preventScroll: true });
  });
}

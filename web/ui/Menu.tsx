// A menu opened from a button: its first item takes the focus, the arrows move between the items
// (Home and End to either end), and Escape, Tab or focus moving elsewhere close it with the focus
// back on its button. Items are `role="menuitem"` elements left out of the Tab order; groups of
// them may sit in `role="group"` boxes.
import type { JSX } from "solid-js";
import { useFocusScope } from "./focusScope";

export const MENU_ITEM = '[role="menuitem"]:not([aria-disabled="true"])';

export interface MenuProps {
  class?: string;
  style?: JSX.CSSProperties;
  label?: string;
  /** The language of the items, where it differs from the surroundings'. */
  lang?: string;
  /** Called by the keyboard's ways of closing; the owner hides the menu. */
  onClose: () => void;
  /** The button that opened the menu; focus goes back to it. */
  trigger: () => HTMLElement | undefined;
  children: JSX.Element;
}

export function Menu(props: MenuProps) {
  let box: HTMLDivElement | undefined;
  const items = () => [...(box?.querySelectorAll<HTMLElement>(MENU_ITEM) ?? [])];
  useFocusScope(() => box, {
    onEscape: () => props.onClose(),
    tab: "close",
    initial: () => items()[0],
    returnTo: props.trigger,
  });

  const onKeyDown = (event: KeyboardEvent) => {
    const all = items();
    if (all.length === 0) return;
    const at = all.indexOf(document.activeElement as HTMLElement);
    const next: Record<string, number> = {
      ArrowDown: (at + 1) % all.length,
      ArrowUp: at < 0 ? all.length - 1 : (at - 1 + all.length) % all.length,
      Home: 0,
      End: all.length - 1,
    };
    if (!(event.key in next)) return;
    event.preventDefault();
    all[next[event.key]!]!.focus();
  };

  return (
    <div
      ref={box}
      role="menu"
      aria-label={props.label}
      lang={props.lang}
      tabindex={-1}
      class={props.class}
      style={props.style}
      onKeyDown={onKeyDown}
    >
      {props.children}
    </div>
  );
}

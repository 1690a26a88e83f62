// `app-idle` while the window is unfocused or hidden, `app-hidden` while it is hidden: the
// global styles pause animations and live media then.
import { onCleanup } from "solid-js";
import { getCurrentWindow } from "../platform";

/** Keeps the idle classes for the lifetime of the calling component. */
export function trackIdleClasses(): void {
  const root = document.documentElement;
  let focused = true;
  let disposed = false;
  let unlistenFocus: (() => void) | undefined;

  const update = () => {
    const hidden = document.visibilityState === "hidden";
    root.classList.toggle("app-idle", !focused || hidden);
    root.classList.toggle("app-hidden", hidden);
  };

  document.addEventListener("visibilitychange", update);
  getCurrentWindow()
    .onFocusChanged((value) => {
      focused = value;
      update();
    })
    .then((unlisten) => (disposed ? unlisten() : (unlistenFocus = unlisten)))
    .catch((error: unknown) => console.warn("focus listener failed", error));

  onCleanup(() => {
    disposed = true;
    document.removeEventListener("visibilitychange", update);
    try {
      unlistenFocus?.();
    } catch (error) {
      console.warn("focus listener cleanup failed", error);
    }
  });
}

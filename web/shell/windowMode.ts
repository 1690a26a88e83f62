// The main window's two looks: the login canvas (no frame, the whole monitor, transparent) while
// nobody is signed in, and the decorated 1280 x 800 window with the dark background otherwise.
import { commands, getCurrentWindow, LogicalSize, PhysicalPosition, PhysicalSize } from "../platform";
import type { AuthPhase } from "./auth";

export const DECORATED_WIDTH = 1280;
export const DECORATED_HEIGHT = 800;

/** True for the login canvas. */
export function canvasModeFor(phase: AuthPhase, returning: boolean): boolean {
  if (phase === "ready") return false;
  if (phase === "checking") return !returning;
  return true;
}

async function switchMode(canvas: boolean): Promise<void> {
  const win = getCurrentWindow();
  try {
    if (canvas) {
      const monitor = await win.currentMonitor();
      await win.setDecorations(false);
      await win.setShadow(false);
      if (monitor) {
        await win.setPosition(new PhysicalPosition(monitor.position.x, monitor.position.y));
        await win.setSize(new PhysicalSize(monitor.size.width, monitor.size.height));
      }
    } else {
      await win.setSize(new LogicalSize(DECORATED_WIDTH, DECORATED_HEIGHT));
      await win.center();
      await win.setDecorations(true);
      await win.setShadow(true);
    }
    await commands.setWindowOpaque(!canvas);
    // The main window is created hidden: its first show is the end of its first switch.
    await win.show();
    performance.mark(canvas ? "voram:login-canvas" : "voram:decorated-window");
    if (performance.getEntriesByName("voram:first-frame").length === 0)
      requestAnimationFrame(() => performance.mark("voram:first-frame"));
    if (!canvas && navigator.userAgent.includes("Mac")) {
      // Nudges the frame so that macOS redraws its shadow after the size change.
      const position = await win.outerPosition();
      await win.setPosition(new PhysicalPosition(position.x + 1, position.y));
      await win.setPosition(position);
    }
  } catch (error) {
    console.warn("window mode toggle failed", error);
  }
}

let lastSwitch: Promise<void> = Promise.resolve();

/**
 * Switches the main window's mode. A switch waits for the one before it, so quick phase changes
 * never interleave their window operations and the last one wins.
 */
export function applyWindowMode(canvas: boolean): Promise<void> {
  document.documentElement.classList.toggle("login-canvas", canvas);
  lastSwitch = lastSwitch.then(() => switchMode(canvas));
  return lastSwitch;
}

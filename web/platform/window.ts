// Operations on the window this page is in. Positions and sizes from native code are physical
// pixels; the setters take either unit.
import { currentWindowLabel, invoke } from "./ipc";
import { listen, type UnlistenFn } from "./events";

export class LogicalSize {
  readonly type = "Logical";
  constructor(
    readonly width: number,
    readonly height: number,
  ) {}
}
export class PhysicalSize {
  readonly type = "Physical";
  constructor(
    readonly width: number,
    readonly height: number,
  ) {}
}
export class LogicalPosition {
  readonly type = "Logical";
  constructor(
    readonly x: number,
    readonly y: number,
  ) {}
}
export class PhysicalPosition {
  readonly type = "Physical";
  constructor(
    readonly x: number,
    readonly y: number,
  ) {}
}

export interface Monitor {
  name: string | null;
  position: { x: number; y: number };
  size: { width: number; height: number };
  scaleFactor: number;
}

// Put on an element to let a press on it move the window (the element itself, not its children).
export const dragRegion = { "data-voram-drag-region": "" } as const;

export interface CloseRequestedEvent {
  preventDefault(): void;
}

const win = (command: string) => `plugin:window|${command}`;

export class AppWindow {
  constructor(readonly label: string) {}

  setDecorations(value: boolean): Promise<void> {
    return invoke(win("set_decorations"), { value });
  }
  setShadow(value: boolean): Promise<void> {
    return invoke(win("set_shadow"), { value });
  }
  setPosition(value: LogicalPosition | PhysicalPosition): Promise<void> {
    return invoke(win("set_position"), { value: { type: value.type, x: value.x, y: value.y } });
  }
  setSize(value: LogicalSize | PhysicalSize): Promise<void> {
    return invoke(win("set_size"), { value: { type: value.type, width: value.width, height: value.height } });
  }
  center(): Promise<void> {
    return invoke(win("center"));
  }
  show(): Promise<void> {
    return invoke(win("show"));
  }
  // Asks the window to close; onCloseRequested handlers may keep it open.
  close(): Promise<void> {
    return invoke(win("close"));
  }
  // Destroys the window without a close request.
  destroy(): Promise<void> {
    return invoke(win("destroy"));
  }
  startDragging(): Promise<void> {
    return invoke(win("start_dragging"));
  }
  currentMonitor(): Promise<Monitor | null> {
    return invoke(win("current_monitor"));
  }
  async innerPosition(): Promise<PhysicalPosition> {
    const p = await invoke<{ x: number; y: number }>(win("inner_position"));
    return new PhysicalPosition(p.x, p.y);
  }
  async outerPosition(): Promise<PhysicalPosition> {
    const p = await invoke<{ x: number; y: number }>(win("outer_position"));
    return new PhysicalPosition(p.x, p.y);
  }
  async innerSize(): Promise<PhysicalSize> {
    const s = await invoke<{ width: number; height: number }>(win("inner_size"));
    return new PhysicalSize(s.width, s.height);
  }
  async outerSize(): Promise<PhysicalSize> {
    const s = await invoke<{ width: number; height: number }>(win("outer_size"));
    return new PhysicalSize(s.width, s.height);
  }
  scaleFactor(): Promise<number> {
    return invoke(win("scale_factor"));
  }
  isVisible(): Promise<boolean> {
    return invoke(win("is_visible"));
  }
  isFocused(): Promise<boolean> {
    return invoke(win("is_focused"));
  }
  isFullscreen(): Promise<boolean> {
    return invoke(win("is_fullscreen"));
  }

  // The handler gets true when the window gained the focus, false when it lost it.
  async onFocusChanged(handler: (focused: boolean) => void): Promise<UnlistenFn> {
    const offFocus = await listen("window://focus", () => handler(true));
    const offBlur = await listen("window://blur", () => handler(false)).catch((error) => {
      offFocus();
      throw error;
    });
    return () => {
      offFocus();
      offBlur();
    };
  }

  // While a handler is registered, a close request of this window comes here first; the window
  // is destroyed afterwards unless a handler called preventDefault. A handler that fails before
  // preventing does not keep the window open: the user asked to close it.
  onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn> {
    return listen("window://close-requested", async () => {
      let prevented = false;
      try {
        await handler({ preventDefault: () => (prevented = true) });
      } catch (error) {
        console.error("close request handler failed", error);
      }
      if (prevented) return;
      await this.destroy().catch((error: unknown) => console.error("destroying the window failed", error));
    });
  }
}

export function getCurrentWindow(): AppWindow {
  return new AppWindow(currentWindowLabel());
}

// Work put off to the next frame, however many changes ask for it meanwhile: only the latest
// request runs, once. The engine may hold animation frames back for seconds (seen while the window
// is being set up), so a timer stands in when no frame comes: the work is late then, never lost.

/** The longest the work waits when no frame comes. */
export const FRAME_FALLBACK_MS = 100;

export interface FrameScheduler {
  /** Runs `work` at the next frame (or after FRAME_FALLBACK_MS), in place of any work still waiting. */
  request(work: () => void): void;
  /** Runs the waiting work now, if any. */
  flush(): void;
  /** Drops the waiting work. */
  cancel(): void;
  /** Whether work waits for the next frame. */
  readonly pending: boolean;
}

export function createFrameScheduler(): FrameScheduler {
  let waiting: (() => void) | undefined;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const cancel = () => {
    waiting = undefined;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
  // The waiting work is taken first, so that it may ask for the next frame itself.
  const flush = () => {
    const work = waiting;
    cancel();
    work?.();
  };
  return {
    request(work) {
      if (!waiting) {
        frame = requestAnimationFrame(flush);
        timer = setTimeout(flush, FRAME_FALLBACK_MS);
      }
      waiting = work;
    },
    flush,
    cancel,
    get pending() {
      return waiting !== undefined;
    },
  };
}

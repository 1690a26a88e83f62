// Work that waits for the next frame, however many changes ask for it meanwhile. The engine may
// hold animation frames back for a while (seen while the window is being set up), so a timer
// stands in when no frame comes: the work is late then, never lost.

/** The longest the work waits when no frame comes. */
export const FRAME_FALLBACK_MS = 100;

/** Runs `work` once, at the next frame or after FRAME_FALLBACK_MS; the answer cancels it. */
export function nextFrame(work: () => void): () => void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    work();
  };
  const frame = requestAnimationFrame(run);
  const timer = setTimeout(run, FRAME_FALLBACK_MS);
  return () => {
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

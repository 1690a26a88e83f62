// Entrances and one-off motions shared by the login-canvas screens. Each element sets its own
// delay (and duration) through --enter-delay and --enter-duration; reduced motion switches them off.
import { css } from "../../styled-system/css";

export const enter = css({
  animation: "fadeUp var(--enter-duration, 0.65s) cubic-bezier(0.22, 1, 0.36, 1) var(--enter-delay, 0ms) both",
  _motionReduce: { animation: "none" },
});

/** Inline style for an entrance after `delayMs`, optionally with its own duration. */
export const enterAfter = (delayMs: number, durationS?: number) => ({
  "--enter-delay": `${delayMs}ms`,
  ...(durationS === undefined ? {} : { "--enter-duration": `${durationS}s` }),
});

export const shakeOnce = css({
  animation: "shake 0.4s",
  _motionReduce: { animation: "none" },
});

export const visuallyHidden = css({ srOnly: true });

// Where the wheel puts things and when they move: the ring, its six 60-degree slots (the "Social"
// toggle in slot 0 straight below the centre, provider i in slot i + 1, clockwise) and the sweep
// that pops the providers out behind the comet.
import type { ProviderId } from "./providers";

export const RING_RADIUS = 124;
export const PROVIDER_COUNT = 5;
export const SLOT_COUNT = PROVIDER_COUNT + 1;
export const SWEEP_MS = 1400;
export const SLOT_STEP_MS = SWEEP_MS / SLOT_COUNT;
export const RING_CIRCUMFERENCE = 2 * Math.PI * RING_RADIUS;

/** Degrees from the positive x axis towards the screen's downward y axis. */
export const slotAngle = (slot: number): number => 90 + (360 / SLOT_COUNT) * slot;

/** Offset of provider `index` from the centre of the box, in px. */
export function providerOffset(index: number): { x: number; y: number } {
  const radians = (slotAngle(index + 1) * Math.PI) / 180;
  return { x: Math.cos(radians) * RING_RADIUS, y: Math.sin(radians) * RING_RADIUS };
}

/** Transition delay of provider `index`: behind the comet on opening, in reverse on closing. */
export const providerDelayMs = (index: number, social: boolean): number =>
  (social ? index + 1 : PROVIDER_COUNT - index) * SLOT_STEP_MS;

export type ProviderButtonState = "hidden" | "open" | "busy" | "dimmed";

export interface WheelActivity {
  social: boolean;
  busyProvider: ProviderId | undefined;
  passkeyBusy: boolean;
}

export function providerButtonState(
  provider: ProviderId,
  { social, busyProvider, passkeyBusy }: WheelActivity,
): ProviderButtonState {
  if (!social) return "hidden";
  if (busyProvider) return provider === busyProvider ? "busy" : "dimmed";
  return passkeyBusy ? "dimmed" : "open";
}

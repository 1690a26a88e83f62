// The wheel mode tints the wheel's glows and the sign-in backdrop's dust; one value per page,
// written only by the wheel.
import { createSignal } from "solid-js";

export type WheelMode = "passkey" | "social";

/** OKLCH components of each mode's colour, for oklch(<components> / alpha). */
export const wheelModeColour: Record<WheelMode, string> = {
  passkey: "0.723 0.225 144.3",
  social: "0.72 0.24 320",
};

const [mode, setMode] = createSignal<WheelMode>("passkey");
export const wheelMode = mode;
export const setWheelMode = setMode;

// Looks of the provider wheel: a 370 px box, the ring of radius 124 px, 64 px provider discs,
// the 66 px "Social" toggle on slot 0 and the 136 px passkey button in the middle.
import { css } from "../../../styled-system/css";

export const wheel = css({
  position: "relative",
  width: "370px",
  height: "370px",
  flexShrink: 0,
  marginInline: "auto",
  // --mode: the OKLCH components of the wheel mode's colour
});

const centred = {
  position: "absolute",
  left: "50%",
  top: "50%",
  translate: "-50% -50%",
} as const;

export const glow = css({
  ...centred,
  width: "440px",
  height: "440px",
  borderRadius: "full",
  filter: "blur(28px)",
  pointerEvents: "none",
  background: "radial-gradient(circle, oklch(var(--glow) / 0.16) 0%, transparent 70%)",
  opacity: "0",
  transition: "opacity 0.55s",
  "&[data-shown]": { opacity: "1" },
  _motionReduce: { transition: "none" },
});

export const ping = css({
  ...centred,
  borderRadius: "full",
  border: "1px solid oklch(var(--mode) / 0.45)",
  pointerEvents: "none",
  opacity: "0",
  animation: "corePing 3.5s ease-out infinite",
  _motionReduce: { display: "none" },
});

export const trace = css({
  position: "absolute",
  inset: "0",
  pointerEvents: "none",
  overflow: "visible",
  "& circle": {
    fill: "none",
    strokeDasharray: "779.115",
    strokeDashoffset: "779.115",
    transition: "stroke-dashoffset 1.4s linear",
    _motionReduce: { transition: "none" },
  },
  "&[data-open] circle": { strokeDashoffset: "0" },
  "&[data-open] circle[data-glow]": {
    animation: "tracePulse 2.6s ease-in-out 1.4s infinite alternate",
    _motionReduce: { animation: "none" },
  },
});

export const traceGlow = css({ stroke: "accentAlt/30", strokeWidth: "5" });
export const traceLine = css({ stroke: "accentAlt/75", strokeWidth: "1.5" });

export const cometLayer = css({
  position: "absolute",
  inset: "0",
  pointerEvents: "none",
  rotate: "0deg",
  transition: "rotate 1.4s linear",
  "&[data-open]": { rotate: "360deg" },
  _motionReduce: { display: "none" },
});

export const comet = css({
  position: "absolute",
  left: "calc(50% - 5px)",
  top: "calc(50% + 124px - 5px)",
  width: "10px",
  height: "10px",
  borderRadius: "full",
  background: "white",
  boxShadow: "0 0 12px 3px {colors.accentAlt}",
  opacity: "0",
  "[data-open] > &": { animation: "cometLife 1.4s linear" },
});

export const provider = css({
  position: "absolute",
  left: "calc(50% - 32px)",
  top: "calc(50% - 32px)",
  width: "64px",
  height: "64px",
  borderRadius: "full",
  transform: "translate(calc(var(--tx) * 0.86), calc(var(--ty) * 0.86)) scale(0.2)",
  opacity: "0",
  pointerEvents: "none",
  transition: "transform 0.42s cubic-bezier(0.3, 2, 0.45, 1) var(--delay), opacity 0.18s var(--delay)",
  "&:not([data-state=hidden])": { transform: "translate(var(--tx), var(--ty)) scale(1)", opacity: "1" },
  "&[data-state=open]": { pointerEvents: "auto" },
  "&[data-state=dimmed]": { opacity: "0.3" },
  _motionReduce: {
    transform: "translate(var(--tx), var(--ty))",
    transition: "opacity 0.2s",
    "&:not([data-state=hidden])": { transform: "translate(var(--tx), var(--ty))" },
  },
});

export const disc = css({
  position: "absolute",
  inset: "0",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  borderRadius: "full",
  border: "1px solid token(colors.white/14)",
  background: "wheelBgDeep",
  boxShadow: "0 6px 18px token(colors.black/45)",
  color: "onSurface",
  transition: "scale 0.2s, border-color 0.2s, box-shadow 0.2s, color 0.2s",
  "[data-state=open]:hover > &": {
    scale: "1.12",
    borderColor: "var(--brand)",
    color: "var(--brand)",
    boxShadow: "0 0 22px color-mix(in oklab, var(--brand) 55%, transparent)",
  },
  "[data-state=open]:active > &": { scale: "1.02" },
  "& svg": { width: "23px", height: "23px", fill: "currentColor" },
});

export const flash = css({
  position: "absolute",
  inset: "-2px",
  borderRadius: "full",
  border: "2px solid var(--brand)",
  opacity: "0",
  pointerEvents: "none",
  animation: "nodeFlash 0.55s ease-out var(--delay) both",
  _motionReduce: { display: "none" },
});

export const busyArc = css({
  position: "absolute",
  inset: "-6px",
  borderRadius: "full",
  border: "2px solid transparent",
  borderTopColor: "var(--brand)",
  animation: "spinRing 0.8s linear infinite",
});

export const toggle = css({
  ...centred,
  // satelliteCharge carries the slot's 124 px drop itself
  transform: "translateY(124px)",
  width: "66px",
  height: "66px",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  justifyContent: "center",
  gap: "3px",
  borderRadius: "full",
  background: "wheelBgDeep",
  border: "1px solid {colors.accentAlt/45}",
  color: "onSurfaceMuted",
  "&[aria-expanded=true]": { animation: "satelliteCharge 0.5s cubic-bezier(0.36, 0, 0.3, 1.4)" },
  // The breathing glow, half a period apart: the small one fades out as the large one fades in.
  "&::before, &::after": {
    content: '""',
    position: "absolute",
    inset: "0",
    borderRadius: "inherit",
    pointerEvents: "none",
    animation: "satellitePulse 2.6s ease-in-out infinite",
  },
  "&::before": { boxShadow: "0 0 10px {colors.accentAlt/25}", animationDelay: "-1.3s" },
  "&::after": { boxShadow: "0 0 26px {colors.accentAlt/55}", opacity: "0" },
  _disabled: { opacity: "0.3", cursor: "default" },
  _motionReduce: { "&[aria-expanded=true]": { animation: "none" }, "&::before, &::after": { display: "none" } },
});

export const toggleLabel = css({
  fontFamily: "display",
  fontSize: "0.5rem",
  letterSpacing: "0.16em",
  textTransform: "uppercase",
});

export const passkey = css({
  ...centred,
  width: "136px",
  height: "136px",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  justifyContent: "center",
  gap: "8px",
  borderRadius: "full",
  border: "1px solid {colors.accent/50}",
  background: "radial-gradient(circle, {colors.wheelBg}, {colors.consoleBg})",
  boxShadow: "0 0 32px {colors.accent/45}",
  color: "accent",
  transition: "scale 0.2s, box-shadow 0.25s, background 0.25s, opacity 0.25s",
  "& > *": { transition: "opacity 0.25s" },
  _hover: { scale: "1.05", boxShadow: "0 0 48px {colors.accent/65}" },
  _active: { scale: "0.98" },
  "&[data-recessed]": {
    boxShadow: "none",
    background: "consoleBg/62",
    "& > svg": { opacity: "0.75" },
    "& > span": { opacity: "0.6" },
    _hover: { "& > *": { opacity: "1" } },
  },
  "&[data-dimmed]": { opacity: "0.4", pointerEvents: "none" },
  _disabled: { cursor: "default" },
  _motionReduce: { transition: "none", _hover: { scale: "1" }, _active: { scale: "1" } },
});

export const passkeyLabel = css({
  fontFamily: "display",
  fontSize: "0.66rem",
  letterSpacing: "0.2em",
  textTransform: "uppercase",
  color: "onSurface",
});

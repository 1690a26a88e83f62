// Looks of the sign-in screen: the scrolling centred column, the wordmark, the tagline's five
// colours, the "Closed Beta" chip and the forms under the wheel.
import { css } from "../../../styled-system/css";

export const screen = css({ position: "relative", zIndex: "1", height: "100vh", overflow: "hidden" });

export const scroller = css({ position: "absolute", inset: "0", overflowY: "auto" });

export const column = css({
  minHeight: "100%",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  justifyContent: "center",
  gap: "16px",
  padding: "48px 32px 92px",
  textAlign: "center",
});

export const wordmark = css({ width: "min(200px, 24vh)", height: "auto" });

export const tagline = css({
  display: "flex",
  flexWrap: "wrap",
  justifyContent: "center",
  gap: "0.45em 0.8em",
  maxWidth: "min(580px, 82vw)",
  fontFamily: "display",
  fontSize: "0.82rem",
  textTransform: "uppercase",
  letterSpacing: "0.08em",
  lineHeight: "1.6",
});

// Sentence n takes colour n mod 5, each with a glow of the pure colour.
export const sentenceColours = [
  css({
    color: "color-mix(in oklab, {colors.feature.moment} 52%, white)",
    textShadow: "0 0 16px {colors.feature.moment}",
  }),
  css({
    color: "color-mix(in oklab, {colors.feature.flare} 60%, white)",
    textShadow: "0 0 16px {colors.feature.flare}",
  }),
  css({ color: "color-mix(in oklab, {colors.feature.drop} 55%, white)", textShadow: "0 0 16px {colors.feature.drop}" }),
  css({
    color: "color-mix(in oklab, {colors.glitch.bright} 70%, white)",
    textShadow: "0 0 16px {colors.glitch.bright}",
  }),
  css({
    color: "color-mix(in oklab, {colors.feature.circles} 60%, white)",
    textShadow: "0 0 16px {colors.feature.circles}",
  }),
];

export const badge = css({ position: "absolute", top: "44px", right: "28px", zIndex: "2", fontSize: "0.62rem" });

export const gate = css({
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  gap: "20px",
  width: "min(460px, 88vw)",
  marginTop: "16px",
  "& form": { width: "100%" },
});

export const gateTitle = css({ fontFamily: "display", fontSize: "1.02rem", color: "accent" });

export const codeInput = css({
  fontFamily: "display",
  fontSize: "0.85rem !important",
  textTransform: "uppercase",
  letterSpacing: "0.12em",
  _placeholder: { textTransform: "none" },
});

export const textButton = css({
  color: "onSurfaceMuted",
  fontSize: "0.85rem",
  textDecoration: "underline",
  textUnderlineOffset: "3px",
  _hover: { color: "onSurface" },
});

export const passkeyForm = css({
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  gap: "9px",
  width: "min(440px, 86vw)",
});

export const keyCell = css({
  width: "50px",
  flexShrink: 0,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  color: "accent",
  borderRight: "1px solid {colors.accent/25}",
});

export const hint = css({ color: "onSurfaceMuted", fontSize: "0.8rem" });

export const statusBlock = css({
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  gap: "14px",
  width: "min(440px, 86vw)",
  "&:empty": { display: "none" },
});

export const shimmer = css({
  fontSize: "0.9rem",
  color: "transparent",
  backgroundImage:
    "linear-gradient(90deg, {colors.onSurfaceMuted} 0%, {colors.onSurface} 50%, {colors.onSurfaceMuted} 100%)",
  backgroundSize: "200% 100%",
  backgroundClip: "text",
  animation: "shimmer 2.2s linear infinite",
  _motionReduce: { animation: "none", background: "none", color: "onSurfaceMuted" },
});

export const statusText = css({ fontSize: "0.9rem", color: "onSurface", lineHeight: "1.5" });

export const errorText = css({ fontSize: "0.9rem", color: "danger" });

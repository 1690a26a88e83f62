// The background of every login-canvas screen: a deep gradient, a vignette, rising dust tinted
// with the wheel mode's colour, and film grain.
import { css } from "../../../styled-system/css";
import { wheelMode, wheelModeColour } from "./wheelMode";

const layer = css({ position: "fixed", inset: "0", zIndex: "0", pointerEvents: "none" });

// No backdrop filter on the base: it is the page's lowest layer over a transparent window, so there
// is nothing behind it to blur. WebKit still filtered a whole-window layer for it: about 0.6 s of
// the first frame where the page is painted on the CPU and 16-23 MiB, for a backdrop a few levels
// more opaque (217 rather than 210 of 255 at the middle).
const base = css({
  position: "absolute",
  inset: "0",
  background:
    "radial-gradient(ellipse 92% 92% at 50% 56%, {colors.backdropTop} 0%, {colors.backdropMid} 55%, {colors.backdropBase} 100%)",
});

const vignette = css({
  position: "absolute",
  inset: "0",
  background: "radial-gradient(ellipse 84% 82% at 50% 50%, transparent 52%, {colors.scrim} 100%)",
});

const dustLayer = css({ position: "absolute", inset: "0", overflow: "hidden", _motionReduce: { display: "none" } });

const mote = css({
  position: "absolute",
  bottom: "-4vh",
  borderRadius: "full",
  filter: "blur(0.6px)",
  background: "oklch(var(--mode))",
  transition: "background-color 0.6s",
  opacity: "0",
  animation: "dustRise var(--duration) linear var(--delay) infinite",
});

// Fractal noise, 160 px stitched tiles, drawn at half opacity.
const GRAIN =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='160' height='160'%3E%3Cfilter id='n'%3E%3CfeTurbulence type='fractalNoise' baseFrequency='0.9' numOctaves='2' stitchTiles='stitch'/%3E%3C/filter%3E%3Crect width='160' height='160' filter='url(%23n)' opacity='0.5'/%3E%3C/svg%3E\")";

const grain = css({
  position: "absolute",
  inset: "0",
  backgroundSize: "160px 160px",
  opacity: "0.04",
  mixBlendMode: "overlay",
});

const DUST = Array.from({ length: 22 }, (_, i) => ({
  size: `${1 + (i % 3)}px`,
  left: `${(i * 47 + 13) % 100}%`,
  "--duration": `${24 + ((i * 7) % 20)}s`,
  "--delay": `${-((i * 5.3) % 30).toFixed(1)}s`,
  "--dust-o": (0.14 + (i % 4) * 0.06).toFixed(2),
}));

export function SignInBackdrop() {
  return (
    <div class={layer} aria-hidden="true" data-testid="sign-in-backdrop">
      <div class={base} />
      <div class={vignette} />
      <div class={dustLayer} style={{ "--mode": wheelModeColour[wheelMode()] }}>
        {DUST.map(({ size, ...mote_ }) => (
          <span class={mote} style={{ width: size, height: size, ...mote_ }} />
        ))}
      </div>
      <div class={grain} style={{ "background-image": GRAIN }} />
    </div>
  );
}

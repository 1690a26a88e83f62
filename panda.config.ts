import { defineConfig } from "@pandacss/dev";
import { colors, fonts, keyframes } from "./web/styles/theme";
import { globalCss } from "./web/styles/global";

export default defineConfig({
  preflight: true,
  include: ["./web/**/*.{ts,tsx}"],
  exclude: ["./web/**/*.test.{ts,tsx}"],
  outdir: "styled-system",
  jsxFramework: "solid",
  // OKLCH colours are written as sRGB hex, repeated in lab() where the engine supports it.
  lightningcss: true,
  theme: {
    extend: {
      tokens: { colors, fonts },
      keyframes,
    },
  },
  globalCss,
  utilities: {
    extend: {
      // Cuts each corner of a box at 45 degrees, the given length in from both sides.
      cornerCut: {
        className: "corner-cut",
        transform: (cut: string) => ({
          clipPath: `polygon(${cut} 0, calc(100% - ${cut}) 0, 100% ${cut}, 100% calc(100% - ${cut}), calc(100% - ${cut}) 100%, ${cut} 100%, 0 calc(100% - ${cut}), 0 ${cut})`,
        }),
      },
    },
  },
});

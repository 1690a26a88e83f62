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
});

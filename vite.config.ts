import { defineConfig } from "vitest/config";
import solid from "vite-plugin-solid";

export default defineConfig({
  root: "web",
  publicDir: "public",
  plugins: [solid()],
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "safari16",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    root: ".",
    environment: "jsdom",
    passWithNoTests: true,
    include: ["web/**/*.test.{ts,tsx}", "tools/**/*.test.{ts,mjs}"],
  },
});

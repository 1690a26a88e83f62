import { defineConfig } from "vitest/config";
import solid from "vite-plugin-solid";

// The two chunks the page preloads: the web side of our framework layer, and the runtimes every
// screen needs (the reactive UI library and the atomic-CSS runtime).
function firstScreenChunk(id: string): string | undefined {
  if (id.includes("/web/platform/")) return "event";
  if (id.includes("/node_modules/solid-js/") || id.includes("/styled-system/")) return "css";
  return undefined;
}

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
    rollupOptions: { output: { manualChunks: firstScreenChunk } },
  },
  test: {
    root: ".",
    environment: "jsdom",
    passWithNoTests: true,
    include: ["web/**/*.test.{ts,tsx}", "tools/**/*.test.{ts,mjs}"],
  },
});

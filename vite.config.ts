import { defineConfig } from "vitest/config";
import solid from "vite-plugin-solid";
import type { Plugin } from "vite";
import { cursorSprites } from "./tools/make-cursor-sprites.mjs";
import { staticCss } from "./tools/static-css.mjs";
import { colors } from "./web/styles/theme";

// The cursor sprites are drawn at build time: a build emits one SVG file per picture, the dev
// server and the tests get the same pictures as data addresses.
function cursorSpritesPlugin(): Plugin {
  const id = "virtual:cursor-sprites";
  let building = false;
  return {
    name: "voram-cursor-sprites",
    configResolved(config) {
      building = config.command === "build" && !config.mode.includes("test");
    },
    resolveId: (source) => (source === id ? "\0" + id : undefined),
    load(loaded) {
      if (loaded !== "\0" + id) return undefined;
      const sets = cursorSprites() as Record<string, Record<string, string>>;
      const lines = Object.entries(sets).map(([set, pictures]) => {
        const entries = Object.entries(pictures).map(([name, svg]) => {
          if (!building)
            return `${JSON.stringify(name)}: ${JSON.stringify(`data:image/svg+xml,${encodeURIComponent(svg)}`)}`;
          const ref = this.emitFile({ type: "asset", name: `cursor-${set}-${name}.svg`, source: svg });
          return `${JSON.stringify(name)}: import.meta.ROLLUP_FILE_URL_${ref}`;
        });
        return `export const ${set} = {${entries.join(", ")}};`;
      });
      return lines.join("\n");
    },
  };
}

// The two chunks the page preloads: the web side of our framework layer, and the reactive UI
// library every screen needs. The atomic-CSS runtime and the token table go with the screens that
// still call them (static styles are class names by then).
function firstScreenChunk(id: string): string | undefined {
  if (id.includes("/web/platform/")) return "event";
  if (/\/node_modules\/solid-js\/(dist|web\/dist)\//.test(id)) return "solid";
  return undefined;
}

export default defineConfig({
  root: "web",
  publicDir: "public",
  plugins: [staticCss(Object.keys(colors)), solid(), cursorSpritesPlugin()],
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "safari16",
    // Terser's two passes take about a twentieth off what the default minifier leaves (three.js
    // included), which keeps all chunks within their size budget.
    minify: "terser",
    terserOptions: { compress: { passes: 2 }, module: true },
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: { manualChunks: firstScreenChunk },
      // The generated styling modules only define things: one imported for `cx` alone must not
      // bring the atomic-CSS runtime along. Nor do the GraphQL catalogue's modules: the first
      // screen's few documents must not bring the sections' along.
      treeshake: { moduleSideEffects: (id) => !id.includes("/styled-system/") && !id.includes("/web/sdk/graphql/") },
    },
  },
  test: {
    root: ".",
    environment: "jsdom",
    passWithNoTests: true,
    include: ["web/**/*.test.{ts,tsx}", "tools/**/*.test.{ts,mjs}"],
  },
});

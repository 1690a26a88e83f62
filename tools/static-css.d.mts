import type { Plugin } from "vite";

/** The source with every static `css(...)` call replaced by its class string, else null. */
export function inlineStaticCss(code: string, fileName: string, css: (...styles: unknown[]) => string): string | null;
/** The generated token module with only the `colors.<name>...` entries of the given colour names. */
export function trimTokenTable(code: string, colourNames: readonly string[]): string;
/** The build step that applies inlineStaticCss to the app's sources and trims the token table. */
export function staticCss(colourNames: readonly string[]): Plugin;

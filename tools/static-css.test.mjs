import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { css } from "../styled-system/css/index.mjs";
import { token } from "../styled-system/tokens/index.mjs";
import { colors } from "../web/styles/theme";
import { inlineStaticCss, trimTokenTable } from "./static-css.mjs";

const head = `import { css } from "../../styled-system/css";\n`;

describe("static css() calls", () => {
  it.each([
    [
      "an object",
      `const a = css({ display: "flex", gap: "2", _hover: { color: "accent" } });`,
      [{ display: "flex", gap: "2", _hover: { color: "accent" } }],
    ],
    [
      "several objects, numbers, arrays",
      `const a = css({ zIndex: 3, marginTop: -2 }, { "&:focus": { outline: "none" } } as const);`,
      [{ zIndex: 3, marginTop: -2 }, { "&:focus": { outline: "none" } }],
    ],
    ["calls side by side", `const a = [css({ top: 0 }), css({ left: 0 }), css({ right: 0 })];`, [{ right: 0 }]],
    [
      "a spread of a top-level constant",
      `const base = { position: "absolute", inset: "0" };\nconst a = css({ ...base, opacity: 0.5 });`,
      [{ position: "absolute", inset: "0", opacity: 0.5 }],
    ],
  ])("%s become the class names css() gives at run time", (_name, body, args) => {
    const out = inlineStaticCss(head + body, "x.ts", css);
    expect(out).toContain(JSON.stringify(css(...args)));
    expect(out).not.toMatch(/\bcss\(/);
  });

  it("turns css.raw() into its object and a conditional part into a choice of two class strings", () => {
    const body = `const raw = { base: css.raw({ color: "red" }, { top: 0 }), quiet: css.raw({ animation: "none" }) };
const a = (still: boolean) => css(raw.base, still && raw.quiet);`;
    const out = inlineStaticCss(head + body, "x.tsx", css);
    expect(out).toContain(`base: (${JSON.stringify({ color: "red", top: 0 })})`);
    const both = JSON.stringify(css({ color: "red", top: 0 }, { animation: "none" }));
    expect(out).toContain(`((still) ? ${both} : ${JSON.stringify(css({ color: "red", top: 0 }))})`);
    expect(out).not.toMatch(/\bcss[.(]/);
  });

  it("follows the import's local name", () => {
    const out = inlineStaticCss(
      `import { css as style } from "../styled-system/css";\nconst a = style({ color: "red" });`,
      "x.tsx",
      css,
    );
    expect(out).toContain(JSON.stringify(css({ color: "red" })));
  });

  it.each([
    ["a value from a parameter", `const f = (w: string) => css({ width: w });`],
    [
      "a spread of a name declared twice",
      `const base = { top: 0 };\nfunction f() { const base = { top: 1 }; return css({ ...base }); }`,
    ],
    ["a spread of a call", `const a = css({ ...other(), top: 0 });`],
    ["a template with a value in it", "const a = css({ width: `${n}px` });"],
    ["a computed key", `const a = css({ [key]: "1px" });`],
    [
      "two conditional parts",
      `const a = (x: boolean, y: boolean) => css({ top: 0 }, x && { left: 0 }, y && { right: 0 });`,
    ],
  ])("leaves %s to the run time", (_name, body) => {
    expect(inlineStaticCss(head + body, "x.ts", css)).toBeNull();
  });

  it("leaves alone a css() that is not the styling package's", () => {
    expect(inlineStaticCss(`import { css } from "./styled-system/cssish";\ncss({ a: 1 });`, "x.ts", css)).toBeNull();
    expect(inlineStaticCss(`const css = (o: object) => o;\ncss({ a: 1 });`, "x.ts", css)).toBeNull();
  });
});

describe("the trimmed token table", () => {
  const generated = readFileSync(
    join(dirname(fileURLToPath(import.meta.url)), "../styled-system/tokens/index.mjs"),
    "utf8",
  );
  const own = Object.keys(colors);

  it("keeps every own colour with its value and custom property, and nothing else", () => {
    const trimmed = trimTokenTable(generated, own);
    const module = { token: new Function(`${trimmed.replace(/^export /gm, "")}\nreturn token;`)() };
    for (const key of [
      "colors.canvas",
      "colors.ui.pageBg",
      "colors.feature.flare",
      "colors.status.online",
      "colors.accent",
    ]) {
      expect(module.token(key)).toBe(token(key));
      expect(module.token.var(key)).toBe(token.var(key));
    }
    for (const key of ["colors.red.500", "spacing.4", "fonts.display", "colors.colorPalette.bg"]) {
      expect(token(key)).toBeDefined();
      expect(module.token(key, "fallback")).toBe("fallback");
    }
    expect(trimmed.length).toBeLessThan(generated.length / 4);
  });

  it("stops the build when the generated module changes shape", () => {
    expect(() => trimTokenTable("export const tokens = {}", own)).toThrow(/unexpected shape/);
  });
});

// A later style overrides an earlier one only when both are merged by css(): two atomic classes
// joined by cx() or in a template string set the same property in whichever order the style sheet
// lists them. A conditional class is exactly such an override, so it must be merged with css();
// the test below fails on any conditional join.
import { readFileSync } from "node:fs";
import { dirname, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { sourceFiles } from "./sourceFiles";

const web = dirname(fileURLToPath(import.meta.url));

/** The argument list of each `cx(` call, up to its closing parenthesis. */
function cxArguments(text: string): { at: number; args: string }[] {
  const found: { at: number; args: string }[] = [];
  for (const match of text.matchAll(/\bcx\(/g)) {
    let depth = 1;
    let end = match.index + 3;
    while (end < text.length && depth > 0) {
      if (text[end] === "(") depth++;
      if (text[end] === ")") depth--;
      end++;
    }
    found.push({ at: match.index, args: text.slice(match.index + 3, end - 1) });
  }
  return found;
}

/** The text without what nested calls enclose: `a, f(x ? 1 : 2)` becomes `a, f`. */
function topLevel(args: string): string {
  let previous;
  let text = args;
  do {
    previous = text;
    text = text.replace(/\([^()]*\)/g, "");
  } while (text !== previous);
  return text;
}

/** Places that join classes so that a conditional or later one may lose to the style sheet's order. */
export function unsafeJoins(text: string): number[] {
  const lineOf = (at: number) => text.slice(0, at).split("\n").length;
  const conditional = cxArguments(text)
    .filter(({ args }) => /&&|\?|\|\|/.test(topLevel(args)))
    .map(({ at }) => lineOf(at));
  const templates = [...text.matchAll(/class=\{`[^`]*`\}|class=\{[^{}]*\?[^{}]*`[^`]*\$\{[^`]*`[^{}]*\}/g)]
    .filter((match) => /\$\{[^}]*(&&|\?|\|\|)/.test(match[0]) || /\?/.test(match[0].split("`")[0]!))
    .map((match) => lineOf(match.index));
  return [...conditional, ...templates];
}

describe("style overrides", () => {
  it.each([
    ["cx(base, on && extra)", 1],
    ["cx(base, on ? a : b)", 1],
    ['<div class={`${a} ${on ? b : ""}`} />', 1],
    ["<div class={on ? `${a} ${b}` : a} />", 1],
    ["cx(base, props.class)", 0],
    ['cx(recipe({ kind: on ? "a" : "b" }), extra)', 0],
    ["css(base, on && extra)", 0],
  ])("%s is flagged %i time(s)", (text, count) => {
    expect(unsafeJoins(text)).toHaveLength(count);
  });

  it("no source joins a conditional class with cx() or a template string", () => {
    const found = sourceFiles(web).flatMap((path) =>
      unsafeJoins(readFileSync(path, "utf8")).map((line) => `${relative(web, path)}:${line}`),
    );
    expect(found).toEqual([]);
  });
});

// The shared parts are used by the shell and the sections and know of neither: what a part needs
// from them comes in through its properties.
import { readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";
import { sourceFiles } from "../sourceFiles";

const ui = dirname(fileURLToPath(import.meta.url));

it("no shared part imports from the shell or the sections", () => {
  const reaching = sourceFiles(ui).flatMap((path) =>
    [...readFileSync(path, "utf8").matchAll(/from\s+"([^"]+)"/g)]
      .map((match) => match[1]!)
      .filter((target) => /^\.\.\/(\.\.\/)*(shell|sections)(\/|$)/.test(relative(ui, join(dirname(path), target))))
      .map((target) => `${relative(ui, path)}: ${target}`),
  );
  expect(reaching).toEqual([]);
});

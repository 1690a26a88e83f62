// @vitest-environment node
import { mkdtempSync, mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { cspHash, generate, inlineHashes, listFiles } from "./embed-assets.mjs";

describe("inline hashes of a page", () => {
  it("hashes inline scripts and styles but not external scripts", () => {
    const html = `<script type="module" src="/a.js"></script><SCRIPT>let a=1;</SCRIPT><style media="x">p{}</style>`;
    expect(inlineHashes(html)).toEqual({ scripts: [cspHash("let a=1;")], styles: [cspHash("p{}")] });
    expect(cspHash("")).toBe("'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  });
});

describe("the generated table", () => {
  it('lists files in byte order with "/" keys and tolerates a missing scripts folder', () => {
    const dist = mkdtempSync(join(tmpdir(), "embed-"));
    mkdirSync(join(dist, "assets"));
    for (const f of ["index.html", "assets/Z.js", "assets/a.js", "b c.txt"]) writeFileSync(join(dist, f), f);
    expect(listFiles(dist)).toEqual(["assets/Z.js", "assets/a.js", "b c.txt", "index.html"]);
    const { source, stats } = generate({
      dist,
      scripts: join(dist, "absent"),
      assetsFunction: "embedded_assets",
      scriptsFunction: "page_scripts",
    });
    expect(stats).toMatchObject({ files: 4, scripts: 0 });
    expect(source).toContain('{"/assets/Z.js", kFile0');
    expect(source).toContain('{"/b c.txt", kFile2');
  });
  it("refuses a distribution folder without the application page", () => {
    const dist = mkdtempSync(join(tmpdir(), "embed-"));
    expect(() => generate({ dist, scripts: dist, assetsFunction: "a", scriptsFunction: "b" })).toThrow(/no index.html/);
  });
});

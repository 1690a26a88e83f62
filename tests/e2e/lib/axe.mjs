// Accessibility check of the screen the program shows now: axe-core run inside the real page
// through WebDriver.
//
//   import { expectAccessible } from "./lib/axe.mjs";
//   await expectAccessible(program, "sign-in");      // throws on a serious or critical violation
//   const { violations, pixelChecked } = await checkAccessibility(program);
//   // A picture that repeats what the controls beside it say (hidden from assistive technology,
//   // answering no input) is left out; the caller says why.
//   await expectAccessible(program, "the birth date", { decorative: ["[data-birth-wheels]"] });
//
// axe cannot see what a transparent page (the sign-in canvas and the screens on it) is drawn over,
// so it takes the text there as standing on white and reports contrast it never measured. Those
// colour-contrast findings are measured again on the window's own pixels (the lightest against
// the darkest pixel of the element's box in a screenshot, taken once the screen's animations have
// ended: a step fading in is not yet drawn); a finding stays only when that contrast, too, is under
// what axe asked for.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { pngContrast } from "./png.mjs";
import { screenshot, waitUntil } from "./ui.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

const RUN_SCRIPT = `
const [decorative, done] = arguments;
// A tooltip fading in or out (the one under the pointer after a click) has the contrast of a
// moment; a shown one, at full opacity, is checked.
const fading = [...document.querySelectorAll("[role=tooltip]")].filter((tip) => {
  const opacity = Number(getComputedStyle(tip).opacity);
  return opacity > 0 && opacity < 1;
});
axe.run({ exclude: [...decorative.map((selector) => [selector]), ...fading] }, { resultTypes: ["violations"] }).then(
  (result) => done(result.violations.filter((v) => v.impact === "serious" || v.impact === "critical").map((v) => ({
    id: v.id, impact: v.impact, help: v.help,
    nodes: v.nodes.map((n) => {
      const element = document.querySelector(n.target[0]);
      const r = element?.getBoundingClientRect();
      // Only the part inside the window is on the screenshot.
      const [x, y] = r ? [Math.max(0, r.x), Math.max(0, r.y)] : [];
      return { target: n.target.join(" "), summary: n.failureSummary, data: n.any[0]?.data ?? null,
        box: r ? { x, y, width: Math.min(innerWidth, r.right) - x, height: Math.min(innerHeight, r.bottom) - y } : null };
    }),
  }))),
  (error) => done({ error: String(error) }),
);`;

export async function checkAccessibility(program, { decorative = [] } = {}) {
  const loaded = await program.execute("return typeof window.axe === 'object'");
  if (!loaded) await program.execute(`${axeSource}\nreturn true;`);
  const run = async () => {
    const found = await program.executeAsync(RUN_SCRIPT, decorative);
    if (found.error) throw new Error(`axe failed: ${found.error}`);
    return found;
  };
  let found = await run();
  // Something still fading (a step, a tooltip under the pointer) has the contrast of a moment, not
  // of the screen: such findings are looked at again once the screen's animations have ended.
  if (found.some((v) => v.id === "color-contrast")) {
    await waitUntil(
      program,
      "return document.getAnimations().every((a) => a.playState !== 'running' || a.effect.getTiming().iterations === Infinity)",
      { wait: { what: "the screen's animations to end" } },
    );
    found = await run();
  }
  const transparent = await program.execute("return document.documentElement.classList.contains('login-canvas')");
  const contrastFinding = found.find((v) => v.id === "color-contrast");
  const pixelChecked = [];
  if (transparent && contrastFinding) {
    // The screen as it stands now, not a frame the engine painted before the animations ended:
    // painting on the CPU, the last frame can still be on its way.
    await program.executeAsync("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done))");
    const png = await screenshot(program);
    contrastFinding.nodes = contrastFinding.nodes.filter((node) => {
      const wanted = node.data?.expectedContrastRatio ? parseFloat(node.data.expectedContrastRatio) : 4.5;
      const measured = node.box && node.box.width >= 1 && node.box.height >= 1 ? pngContrast(png, node.box) : null;
      pixelChecked.push({
        target: node.target,
        axe: node.data?.contrastRatio,
        pixels: measured && Number(measured.toFixed(2)),
        wanted,
      });
      return measured === null || measured < wanted;
    });
  }
  return { violations: found.filter((v) => v.nodes.length > 0), pixelChecked };
}

/** Throws naming every serious or critical violation left on the current screen. */
export async function expectAccessible(program, screen, options) {
  const { violations } = await checkAccessibility(program, options);
  if (violations.length === 0) return;
  const lines = violations.flatMap((v) => [
    `${v.impact} ${v.id}: ${v.help}`,
    ...v.nodes.map((n) => `  ${n.target}\n    ${n.summary?.replace(/\n/g, "\n    ")}`),
  ]);
  throw new Error(`accessibility violations on ${screen}:\n${lines.join("\n")}`);
}

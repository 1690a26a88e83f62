import { describe, expect, it } from "vitest";
import { RowWindow } from "./rowWindow";

/** The rows' offsets the plain way: every row's height (measured, else the average) added up in turn. */
class Reference {
  keys: string[] = [];
  heights = new Map<string, number>();
  tops(): number[] {
    const measured = [...this.heights.values()];
    const estimate = measured.length > 0 ? measured.reduce((a, b) => a + b, 0) / measured.length : 44;
    const tops = [0];
    for (const key of this.keys) tops.push(tops.at(-1)! + (this.heights.get(key) ?? estimate));
    return tops;
  }
  /** The last row whose top is at or above `y`, the first for any `y` above the list. */
  rowAt(y: number): number {
    const tops = this.tops();
    let row = 0;
    for (let i = 0; i < this.keys.length; i++) if (tops[i]! <= y) row = i;
    return row;
  }
}

const keysOf = (prefix: string, n: number) => Array.from({ length: n }, (_, i) => `${prefix}${i}`);
// Heights a row might measure: whole and fractional pixels, none of them the first guess.
const heightFor = (i: number) => 20 + ((i * 37) % 90) + (i % 3) * 0.25;

type Step = { what: string; run: (rows: RowWindow, ref: Reference) => void };

const measureRows = (what: string, indexes: (count: number) => number[], height = heightFor): Step => ({
  what,
  run: (rows, ref) => {
    for (const i of indexes(rows.count)) {
      const changed = ref.heights.get(ref.keys[i]!) !== height(i);
      expect(rows.measure(i, height(i))).toBe(changed);
      ref.heights.set(ref.keys[i]!, height(i));
    }
  },
});

const steps: Step[] = [
  { what: "nothing listed", run: () => {} },
  {
    what: "rows listed, none measured",
    run: (rows, ref) => {
      rows.setKeys(keysOf("m", 10));
      ref.keys = keysOf("m", 10);
    },
  },
  measureRows("some measured", () => [0, 3, 9]),
  measureRows("measured again at the same heights", () => [0, 3]),
  measureRows(
    "one measured anew",
    () => [3],
    (i) => heightFor(i) + 12,
  ),
  {
    what: "rows added at the end, up to the trees' first size",
    run: (rows, ref) => {
      for (const batch of [keysOf("a", 1), keysOf("b", 53)]) {
        rows.addKeys(batch);
        ref.keys.push(...batch);
      }
    },
  },
  {
    what: "rows added at the end, past it",
    run: (rows, ref) => {
      rows.addKeys(keysOf("c", 200));
      ref.keys.push(...keysOf("c", 200));
    },
  },
  measureRows("the newest measured", (n) => Array.from({ length: 40 }, (_, i) => n - 1 - i)),
  {
    what: "older rows put in front: measured rows keep their heights",
    run: (rows, ref) => {
      ref.keys = [...keysOf("old", 300), ...ref.keys];
      rows.setKeys(ref.keys);
    },
  },
  measureRows("rows in the middle measured", () => [250, 300, 301, 302, 555]),
  {
    what: "every height forgotten",
    run: (rows, ref) => {
      rows.forgetHeights();
      ref.heights.clear();
    },
  },
  measureRows("measured after forgetting", () => [0, 1, 2]),
  {
    what: "rows dropped (their heights still count toward the average)",
    run: (rows, ref) => {
      ref.keys = ref.keys.filter((_, i) => i % 7 !== 0);
      rows.setKeys(ref.keys);
    },
  },
];

describe("RowWindow", () => {
  it("places rows as adding every height up in turn would, through measuring, adding, putting in front and forgetting", () => {
    const rows = new RowWindow();
    const ref = new Reference();
    for (const step of steps) {
      step.run(rows, ref);
      const tops = ref.tops();
      const n = ref.keys.length;
      expect(rows.count, step.what).toBe(n);
      for (let i = 0; i <= n; i++) expect(rows.top(i), `${step.what}: top(${i})`).toBeCloseTo(tops[i]!, 6);
      expect(rows.total, step.what).toBeCloseTo(tops[n]!, 6);
      if (n === 0) {
        expect(rows.range(0, 300, 600), step.what).toEqual([0, 0]);
        expect(rows.anchorAt(0), step.what).toBeUndefined();
        continue;
      }
      // Above the list, just either side of row edges, and below the list (the sums of the same
      // heights taken in another order may differ in the last bits, right on an edge).
      const ys = [
        -50,
        ...tops.slice(0, -1).flatMap((top, i) => (i % 13 === 0 ? [top - 0.5, top + 0.5] : [])),
        tops[n]! + 10,
      ];
      for (const y of ys) {
        const row = ref.rowAt(y);
        const anchor = rows.anchorAt(y)!;
        expect(anchor.key, `${step.what}: row at ${y}`).toBe(ref.keys[row]);
        expect(anchor.delta, `${step.what}: row at ${y}`).toBeCloseTo(y - tops[row]!, 6);
        expect(rows.offsetFor(anchor), step.what).toBeCloseTo(y, 6);
        expect(rows.range(y, 300, 100), `${step.what}: range at ${y}`).toEqual([
          ref.rowAt(y - 100),
          Math.max(ref.rowAt(y - 100) + 1, Math.min(n, ref.rowAt(y + 400) + 1)),
        ]);
      }
      expect(rows.offsetFor({ key: "gone", delta: 0 }), step.what).toBeUndefined();
    }
  });
});

// Where each row of a long list of rows of differing heights sits, from the heights measured so far
// (rows not yet measured count as the average of those that were), so that only the rows in and
// near the view need to be in the page.

/** A row and how far the view's top lies below the row's top: what must stay put on screen. */
export interface Anchor {
  key: string;
  delta: number;
}

const FIRST_ESTIMATE = 44;

export class RowWindow {
  private keys: readonly string[] = [];
  private heights = new Map<string, number>();
  private measuredSum = 0;
  private tops = new Float64Array(1);
  private stale = false;

  get count(): number {
    return this.keys.length;
  }

  // No index of keys: rebuilding one for thousands of rows on every change costs more than the
  // one search per draw that needs it.
  setKeys(keys: readonly string[]): void {
    this.keys = keys;
    this.stale = true;
  }

  /** Rows added after the last. */
  addKeys(keys: readonly string[]): void {
    this.setKeys(this.keys.concat(keys));
  }

  /** Records a row's height; true when it differs from what was assumed. */
  measure(key: string, height: number): boolean {
    const known = this.heights.get(key);
    if (known === height) return false;
    this.measuredSum += height - (known ?? 0);
    this.heights.set(key, height);
    this.stale = true;
    return true;
  }

  /** Every row is assumed again (the width changed, so text wraps anew). */
  forgetHeights(): void {
    this.heights.clear();
    this.measuredSum = 0;
    this.stale = true;
  }

  /** Offset of row `index` from the top of the first row; `top(count)` is the whole height. */
  top(index: number): number {
    if (this.stale) this.layOut();
    return this.tops[Math.max(0, Math.min(index, this.keys.length))]!;
  }

  get total(): number {
    return this.top(this.keys.length);
  }

  /** The rows [start, end) that meet the band from `y - margin` to `y + height + margin`. */
  range(y: number, height: number, margin: number): [number, number] {
    const n = this.keys.length;
    if (n === 0) return [0, 0];
    const start = this.rowAt(y - margin);
    let end = this.rowAt(y + height + margin) + 1;
    if (end > n) end = n;
    return [start, Math.max(start + 1, end)];
  }

  /** The row under offset `y`, as an anchor that keeps it where it is on screen. */
  anchorAt(y: number): Anchor | undefined {
    if (this.keys.length === 0) return undefined;
    const index = this.rowAt(y);
    return { key: this.keys[index]!, delta: y - this.top(index) };
  }

  /** The offset that puts the anchor's row back where it was on screen, if the row is still listed. */
  offsetFor(anchor: Anchor): number | undefined {
    const index = this.keys.indexOf(anchor.key);
    return index < 0 ? undefined : this.top(index) + anchor.delta;
  }

  /** The last row whose top is at or above `y` (the first row for any `y` above the list). */
  private rowAt(y: number): number {
    const n = this.keys.length;
    let low = 0;
    let high = n - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.top(mid) <= y) low = mid;
      else high = mid - 1;
    }
    return low;
  }

  private layOut(): void {
    this.stale = false;
    const n = this.keys.length;
    const measured = this.heights.size;
    const estimate = measured > 0 ? this.measuredSum / measured : FIRST_ESTIMATE;
    if (this.tops.length < n + 1) this.tops = new Float64Array(Math.max(n + 1, this.tops.length * 2));
    let y = 0;
    for (let i = 0; i < n; i++) {
      this.tops[i] = y;
      y += this.heights.get(this.keys[i]!) ?? estimate;
    }
    this.tops[n] = y;
  }
}

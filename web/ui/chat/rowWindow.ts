// Where each row of a long list of rows of differing heights sits, from the heights measured so far
// (rows not yet measured count as the average of those that were), so that only the rows in and
// near the view need to be in the page.
//
// Two Fenwick trees over the rows' places, one adding up the measured heights and one counting the
// rows not measured, give a row's offset as the measured heights above it plus the unmeasured rows
// above it times the average: measuring, adding rows at the end and finding a row all take a few
// steps however long the list, where working out every row's offset again after each new height
// walked thousands of rows each frame.

/** A row and how far the view's top lies below the row's top: what must stay put on screen. */
export interface Anchor {
  key: string;
  delta: number;
}

const FIRST_ESTIMATE = 44;
const FIRST_CAPACITY = 64;

export class RowWindow {
  private keys: string[] = [];
  /** Heights by row key: a row keeps its height when rows are put in front of it. */
  private heights = new Map<string, number>();
  private measuredSum = 0;
  // Fenwick trees over places 1..capacity (place i + 1 is row i; places past the rows hold nothing).
  private capacity = FIRST_CAPACITY;
  private heightTree = new Float64Array(FIRST_CAPACITY + 1);
  private unmeasuredTree = new Float64Array(FIRST_CAPACITY + 1);

  get count(): number {
    return this.keys.length;
  }

  /** The rows, each key once. */
  setKeys(keys: readonly string[]): void {
    this.keys = keys.slice();
    this.build();
  }

  /** Rows added after the last. */
  addKeys(keys: readonly string[]): void {
    if (this.keys.length + keys.length > this.capacity) {
      // Not push(...keys): a list opened with tens of thousands of rows would pass too many arguments.
      this.keys = this.keys.concat(keys);
      this.build();
      return;
    }
    for (const key of keys) {
      this.keys.push(key);
      this.add(this.keys.length, this.heights.get(key));
    }
  }

  /** Records the height of row `index`; true when it differs from what was assumed. */
  measure(index: number, height: number): boolean {
    const key = this.keys[index];
    if (key === undefined) return false;
    const known = this.heights.get(key);
    if (known === height) return false;
    this.measuredSum += height - (known ?? 0);
    this.heights.set(key, height);
    this.update(index + 1, height - (known ?? 0), known === undefined ? -1 : 0);
    return true;
  }

  /** Every row is assumed again (the width changed, so text wraps anew). */
  forgetHeights(): void {
    this.heights.clear();
    this.measuredSum = 0;
    this.build();
  }

  /** Offset of row `index` from the top of the first row; `top(count)` is the whole height. */
  top(index: number): number {
    let place = Math.max(0, Math.min(index, this.keys.length));
    let height = 0;
    let unmeasured = 0;
    for (; place > 0; place -= place & -place) {
      height += this.heightTree[place]!;
      unmeasured += this.unmeasuredTree[place]!;
    }
    return height + unmeasured * this.estimate();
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

  private estimate(): number {
    return this.heights.size > 0 ? this.measuredSum / this.heights.size : FIRST_ESTIMATE;
  }

  /**
   * The last row whose top is at or above `y` (the first row for any `y` above the list): down the
   * trees, taking each span of rows whose bottom is still at or above `y`.
   */
  private rowAt(y: number): number {
    const n = this.keys.length;
    const estimate = this.estimate();
    let place = 0;
    let above = 0;
    for (let step = this.capacity; step > 0; step >>= 1) {
      const next = place + step;
      if (next > n) continue;
      const bottom = above + this.heightTree[next]! + this.unmeasuredTree[next]! * estimate;
      if (bottom <= y) {
        place = next;
        above = bottom;
      }
    }
    return Math.min(place, n - 1);
  }

  /** Puts row `place - 1`'s height (or its count as unmeasured) into the trees. */
  private add(place: number, height: number | undefined): void {
    this.update(place, height ?? 0, height === undefined ? 1 : 0);
  }

  private update(place: number, height: number, unmeasured: number): void {
    for (; place <= this.capacity; place += place & -place) {
      this.heightTree[place]! += height;
      this.unmeasuredTree[place]! += unmeasured;
    }
  }

  /** The trees afresh from the rows, in one pass (each place handing its sum on to its parent). */
  private build(): void {
    const n = this.keys.length;
    while (this.capacity < n) this.capacity *= 2;
    this.heightTree = new Float64Array(this.capacity + 1);
    this.unmeasuredTree = new Float64Array(this.capacity + 1);
    for (let place = 1; place <= this.capacity; place++) {
      if (place <= n) {
        const height = this.heights.get(this.keys[place - 1]!);
        this.heightTree[place]! += height ?? 0;
        this.unmeasuredTree[place]! += height === undefined ? 1 : 0;
      }
      const parent = place + (place & -place);
      if (parent <= this.capacity) {
        this.heightTree[parent]! += this.heightTree[place]!;
        this.unmeasuredTree[parent]! += this.unmeasuredTree[place]!;
      }
    }
  }
}

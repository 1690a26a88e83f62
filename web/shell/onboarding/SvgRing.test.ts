import { describe, expect, it } from "vitest";
import { arcPath, segmentState } from "./SvgRing";

describe("SVG ring", () => {
  it.each([
    // Four quarters, each 81 degrees long with 4.5 degrees cut at both ends.
    [0, 4, "M 117.22 18.28 A 92 92 0 0 1 201.72 102.78"],
    [1, 4, "M 201.72 117.22 A 92 92 0 0 1 117.22 201.72"],
    [3, 4, "M 18.28 102.78 A 92 92 0 0 1 102.78 18.28"],
    // One segment spans 351 degrees: the large-arc flag is set.
    [0, 1, "M 117.22 18.28 A 92 92 0 1 1 102.78 18.28"],
  ])("segment %i of %i is %s", (i, total, path) => {
    expect(arcPath(i, total)).toBe(path);
  });

  it("lights the segments below the completed count and arms the next", () => {
    expect([0, 1, 2, 3].map((i) => segmentState(i, 1))).toEqual(["done", "armed", "pending", "pending"]);
    expect([0, 1, 2, 3].map((i) => segmentState(i, 4))).toEqual(["done", "done", "done", "done"]);
  });
});

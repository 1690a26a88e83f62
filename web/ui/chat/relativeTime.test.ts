import { expect, it } from "vitest";
import { formatRelativeTime, initialOf } from "./relativeTime";

const NOW = Date.parse("2025-06-01T12:00:00Z");
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const S = 1000;
const MIN = 60 * S;
const H = 60 * MIN;
const D = 24 * H;

it.each([
  ["29 s", ago(29 * S), "now"],
  ["30 s", ago(30 * S), "1m"],
  ["59 min 29 s", ago(59 * MIN + 29 * S), "59m"],
  ["59 min 30 s", ago(59 * MIN + 30 * S), "1h"],
  ["90 min", ago(90 * MIN), "2h"],
  ["23 h 30 min", ago(23 * H + 30 * MIN), "1d"],
  ["6 d 12 h", ago(6 * D + 12 * H), "1w"],
  ["10 d", ago(10 * D), "1w"],
  ["11 d", ago(11 * D), "2w"],
  ["in the future", ago(-5 * H), "now"],
  ["empty", "", ""],
  ["malformed", "yesterday-ish", ""],
  ["none", null, ""],
])("%s gives %j", (_label, time, expected) => {
  expect(formatRelativeTime(time, NOW)).toBe(expected);
});

it.each([
  ["  nyx ", "N"],
  ["", "?"],
  ["   ", "?"],
  [null, "?"],
  ["élan", "É"],
  ["\u202Egnp.exe", "G"],
  ["\u2067\u200F ", "?"],
])("the initial of %j is %j", (name, expected) => {
  expect(initialOf(name)).toBe(expected);
});

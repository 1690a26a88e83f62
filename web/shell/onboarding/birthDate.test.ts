import { describe, expect, it } from "vitest";
import { classifyAge, reportedValue, resolveBirthDate, typedDigits, typedFromIso, type BirthField } from "./birthDate";

// A fixed day in the middle of a month keeps "days away" cases clear of month ends.
const today = new Date(2026, 5, 15, 14, 30); // 15 June 2026, afternoon
const policy = { min_account_age: 13, teen_band_ceiling: 18 };
const typed = (day: string, month: string, year: string) => ({ day, month, year });

describe("typing", () => {
  it.each<[BirthField, string, string]>([
    ["day", "3", "3"],
    ["day", "a1b2c", "12"],
    ["day", "123", "12"],
    ["month", "0x7", "07"],
    ["year", "19 99", "1999"],
    ["year", "200519", "2005"],
    ["year", "-", ""],
  ])("%s field keeps %j as %j", (field, text, kept) => {
    expect(typedDigits(field, text)).toBe(kept);
  });

  it.each([
    ["1999-03-04", typed("04", "03", "1999")],
    ["2000-02-30", typed("", "", "")],
    ["1999-3-4", typed("", "", "")],
    ["", typed("", "", "")],
  ])("starts from %j", (value, fields) => {
    expect(typedFromIso(value)).toEqual(fields);
  });
});

describe("clamping and the reported value", () => {
  it.each([
    [
      "31 February of a leap year is its 29th",
      typed("31", "02", "2008"),
      { year: 2008, month: 2, day: 29 },
      "2008-02-29",
    ],
    [
      "31 February of another year is its 28th",
      typed("31", "02", "2009"),
      { year: 2009, month: 2, day: 28 },
      "2009-02-28",
    ],
    [
      "month 13 is December, day 00 the 1st",
      typed("00", "13", "1990"),
      { year: 1990, month: 12, day: 1 },
      "1990-12-01",
    ],
    ["month 00 is January", typed("05", "00", "1990"), { year: 1990, month: 1, day: 5 }, "1990-01-05"],
    ["year 1800 is a hundred years back", typed("01", "01", "1800"), { year: 1926, month: 1, day: 1 }, "1926-01-01"],
    ["a year to come is this year", typed("01", "01", "2090"), { year: 2026, month: 1, day: 1 }, "2026-01-01"],
    [
      "three year digits leave the value empty at Y - 16",
      typed("10", "10", "199"),
      { year: 2010, month: 10, day: 10 },
      "",
    ],
    ["no day leaves it empty on the 1st", typed("", "10", "1999"), { year: 1999, month: 10, day: 1 }, ""],
    ["no month leaves it empty in January", typed("10", "", "1999"), { year: 1999, month: 1, day: 10 }, ""],
  ])("%s", (_case, fields, date, value) => {
    expect(resolveBirthDate(fields, today)).toEqual(date);
    expect(reportedValue(fields, today)).toBe(value);
  });
});

describe("age classification with the default policy", () => {
  it.each([
    ["nothing typed", typed("", "", ""), { kind: "empty" }],
    ["an incomplete year", typed("15", "06", "201"), { kind: "empty" }],
    ["ten years ago", typed("15", "06", "2016"), { kind: "tooYoung", age: 10 }],
    ["13th birthday 32 days away", typed("17", "07", "2013"), { kind: "tooYoung", age: 12 }],
    ["13th birthday 31 days away", typed("16", "07", "2013"), { kind: "almost", age: 12, days: 31 }],
    ["13th birthday 20 days away", typed("05", "07", "2013"), { kind: "almost", age: 12, days: 20 }],
    ["13th birthday tomorrow", typed("16", "06", "2013"), { kind: "almost", age: 12, days: 1 }],
    ["13th birthday today", typed("15", "06", "2013"), { kind: "teen", age: 13 }],
    ["15 years ago", typed("15", "06", "2011"), { kind: "teen", age: 15 }],
    ["18th birthday tomorrow", typed("16", "06", "2008"), { kind: "teen", age: 17 }],
    ["18th birthday today", typed("15", "06", "2008"), { kind: "adult", age: 18 }],
    ["30 years ago", typed("15", "06", "1996"), { kind: "adult", age: 30 }],
    ["later this year is not a negative age", typed("24", "12", "2026"), { kind: "tooYoung", age: 0 }],
  ])("%s", (_case, fields, expected) => {
    expect(classifyAge(fields, policy, today)).toEqual(expected);
  });

  it("follows the service's policy", () => {
    const strict = { min_account_age: 16, teen_band_ceiling: 21 };
    expect(classifyAge(typed("15", "06", "2011"), strict, today)).toEqual({ kind: "tooYoung", age: 15 });
    expect(classifyAge(typed("15", "06", "2006"), strict, today)).toEqual({ kind: "teen", age: 20 });
  });

  it("counts days across a daylight-saving change as whole days", () => {
    // 1 to 31 March crosses the spring change where the clocks change late in March.
    const march = new Date(2026, 2, 1, 9);
    expect(classifyAge(typed("31", "03", "2013"), policy, march)).toEqual({ kind: "almost", age: 12, days: 30 });
  });
});

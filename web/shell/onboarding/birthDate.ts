// The birth-date field's arithmetic: what the typed digits mean as a date, how old that makes the
// user today and how the age line classifies it against the service's age policy.

export type BirthField = "day" | "month" | "year";

export const fieldLength: Record<BirthField, number> = { day: 2, month: 2, year: 4 };

/** Keeps only the digits of what was typed, cut to the field's length. */
export function typedDigits(field: BirthField, text: string): string {
  return text.replace(/\D/g, "").slice(0, fieldLength[field]);
}

export interface TypedBirthDate {
  day: string;
  month: string;
  year: string;
}

export interface CalendarDate {
  year: number;
  month: number;
  day: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

export const daysInMonth = (year: number, month: number) => new Date(year, month, 0).getDate();

/** The earliest and latest year the year field takes, and the one shown until four digits are typed. */
export function yearRange(today: Date) {
  const current = today.getFullYear();
  return { first: current - 100, last: current, unset: current - 16 };
}

/** The date the typed fields stand for, each part clamped to what the calendar allows. */
export function resolveBirthDate(typed: TypedBirthDate, today: Date): CalendarDate {
  const years = yearRange(today);
  const month = typed.month === "" ? 1 : clamp(Number(typed.month), 1, 12);
  const year = typed.year.length === 4 ? clamp(Number(typed.year), years.first, years.last) : years.unset;
  const day = typed.day === "" ? 1 : clamp(Number(typed.day), 1, daysInMonth(year, month));
  return { year, month, day };
}

export const isComplete = (typed: TypedBirthDate) => typed.day !== "" && typed.month !== "" && typed.year.length === 4;

const twoDigits = (n: number) => String(n).padStart(2, "0");

export const isoDate = ({ year, month, day }: CalendarDate) => `${year}-${twoDigits(month)}-${twoDigits(day)}`;

/** The typed fields of an ISO date text; empty fields when it is not one. */
export function typedFromIso(value: string): TypedBirthDate {
  const date = parseIsoDate(value);
  if (!date) return { day: "", month: "", year: "" };
  return { day: twoDigits(date.day), month: twoDigits(date.month), year: String(date.year) };
}

/** A "YYYY-MM-DD" text naming a real calendar date, else null. */
export function parseIsoDate(value: string): CalendarDate | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

/** Whole years lived by today; a date still ahead counts as 0, not as a negative age. */
export function ageOn(birth: CalendarDate, today: Date): number {
  const beforeBirthday =
    today.getMonth() + 1 < birth.month || (today.getMonth() + 1 === birth.month && today.getDate() < birth.day);
  return Math.max(0, today.getFullYear() - birth.year - (beforeBirthday ? 1 : 0));
}

const DAY_MS = 86_400_000;

/** Days from today's local midnight to the birthday that brings the minimum age, rounded. */
export function daysTillEligible(birth: CalendarDate, minimumAge: number, today: Date): number {
  const midnight = new Date(today.getFullYear(), today.getMonth(), today.getDate());
  const eligible = new Date(birth.year + minimumAge, birth.month - 1, birth.day);
  return Math.round((eligible.getTime() - midnight.getTime()) / DAY_MS);
}

export interface AgeLimits {
  min_account_age: number;
  teen_band_ceiling: number;
}

export type AgeClass =
  | { kind: "empty" }
  | { kind: "tooYoung"; age: number }
  | { kind: "almost"; age: number; days: number }
  | { kind: "teen"; age: number }
  | { kind: "adult"; age: number };

/** Within this many days of the minimum age the line says "come back" instead of "too young". */
const ALMOST_DAYS = 31;

export function classifyAge(typed: TypedBirthDate, limits: AgeLimits, today: Date): AgeClass {
  if (!isComplete(typed)) return { kind: "empty" };
  const birth = resolveBirthDate(typed, today);
  const age = ageOn(birth, today);
  if (age < limits.min_account_age) {
    const days = daysTillEligible(birth, limits.min_account_age, today);
    return days > ALMOST_DAYS ? { kind: "tooYoung", age } : { kind: "almost", age, days };
  }
  return age < limits.teen_band_ceiling ? { kind: "teen", age } : { kind: "adult", age };
}

/** The value the field reports: the ISO date when complete, else the empty text. */
export const reportedValue = (typed: TypedBirthDate, today: Date) =>
  isComplete(typed) ? isoDate(resolveBirthDate(typed, today)) : "";

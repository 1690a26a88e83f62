// Small checks for data from outside (gateway events, GraphQL and REST answers) where it enters a
// store: a record is described by one check per field it relies on, and a malformed item is
// dropped with one console line instead of breaking the screen that shows it.
import { MalformedReplyError } from "./errors";
import type { PublicUser } from "./graphql/types";

/** Tells whether a value has the shape a store relies on. */
export type Check<T> = (value: unknown) => value is T;

export const isText = (value: unknown): value is string => typeof value === "string";
export const isCount = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value) && value >= 0;
export const isFlag = (value: unknown): value is boolean => typeof value === "boolean";
export const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The check, or also null or absent. */
export const optional =
  <T>(check: Check<T>): Check<T | null | undefined> =>
  (value): value is T | null | undefined =>
    value === undefined || value === null || check(value);

/** An object whose listed fields pass their checks; other fields are not looked at. */
export function shape<T>(fields: { readonly [K in keyof T]?: (value: unknown) => boolean }): Check<T> {
  const entries = Object.entries(fields) as [string, (value: unknown) => boolean][];
  return (value): value is T => isObject(value) && entries.every(([name, check]) => check(value[name]));
}

/** The value when it passes, else undefined after one console line naming `what`. */
export function validOrDropped<T>(value: unknown, check: Check<T>, what: string): T | undefined {
  if (check(value)) return value;
  console.warn(`dropped a malformed ${what}`, value);
  return undefined;
}

/** The answer when it passes, else one console line and a failure the caller handles like a failed request. */
export function validOrFailed<T>(value: unknown, check: Check<T>, what: string): T {
  if (check(value)) return value;
  console.warn(`refused a malformed ${what}`, value);
  throw new MalformedReplyError(`malformed ${what}`);
}

/** The items of a list that pass, each malformed one dropped with a console line; not a list gives none. */
export function validItems<T>(list: unknown, check: Check<T>, what: string): T[] {
  if (!Array.isArray(list)) {
    if (list !== undefined && list !== null) console.warn(`dropped a malformed ${what} list`, list);
    return [];
  }
  return list.filter((item): item is T => validOrDropped(item, check, what) !== undefined);
}

/** A person as lists, cards and chats show one. */
export const isPublicUser = shape<PublicUser>({
  id: isText,
  username: optional(isText),
  displayName: optional(isText),
  avatarUrl: optional(isText),
});

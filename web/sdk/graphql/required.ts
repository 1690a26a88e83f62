import { VoramGraphQLError } from "../errors";

/** The value, or the error the screens show when the service has no such record. */
export function required<T>(value: T | null | undefined, subject: string): T {
  if (value === null || value === undefined) throw new VoramGraphQLError([{ message: `${subject} not found` }]);
  return value;
}

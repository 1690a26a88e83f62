// Scripts that compute a style at run time (a section's tint, a status ring) read the same token
// table that the style sheet writes as custom properties.
import { token } from "../../styled-system/tokens";

/** The token's value (an alias token yields its var() reference), else the fallback. */
export function designToken(key: string, fallback: string): string;
export function designToken(key: string, fallback?: string): string | undefined;
export function designToken(key: string, fallback?: string): string | undefined {
  return token(key as Parameters<typeof token>[0], fallback);
}

/** The token's custom property as "var(--...)", else the fallback. */
export function designTokenVar(key: string, fallback: string): string;
export function designTokenVar(key: string, fallback?: string): string | undefined;
export function designTokenVar(key: string, fallback?: string): string | undefined {
  return token.var(key as Parameters<typeof token>[0], fallback);
}

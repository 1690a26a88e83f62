/** The two image sets of the branded cursor, keyed by sprite name: SVG documents as text. */
export function cursorSprites(): { base: Record<string, string>; accent: Record<string, string> };

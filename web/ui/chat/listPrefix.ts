/**
 * Whether `list` begins with the very items of `prefix`, in order: then only what follows them is
 * new. A walk over references, far cheaper than looking at the items again.
 */
export function startsWith<T>(list: readonly T[], prefix: readonly T[]): boolean {
  if (list.length < prefix.length) return false;
  for (let i = 0; i < prefix.length; i++) if (list[i] !== prefix[i]) return false;
  return true;
}

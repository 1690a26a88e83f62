// Start-up marks ("voram:..." performance marks) that the start-up benchmarks print. Each is set
// once, the first time its moment comes, so that later pages and pictures add nothing.

const marked = (name: string) => performance.getEntriesByName(`voram:${name}`, "mark").length > 0;
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));

export function markOnce(name: string): void {
  if (!marked(name)) performance.mark(`voram:${name}`);
}

/** Marks `name` once `work` (started only while the mark is not set yet) has ended. */
export function markAfter(name: string, work: () => Promise<unknown>): void {
  if (!marked(name))
    work().then(
      () => markOnce(name),
      () => {},
    );
}

/** Marks `name` once what is in the page now has been painted: when the frame after the next begins. */
export function markPainted(name: string): void {
  markAfter(name, () => frame().then(frame));
}

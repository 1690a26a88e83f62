// The world kept between runs of the run command (--world=FILE): the store and the sessions, so
// that a program started again finds its account, its session and what it did. Uploads in
// progress and the test-only controls start afresh.
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { deserialize, serialize } from "node:v8";
import { seedStore } from "./store.mjs";

/** The saved world in `file`, or null when there is none (or it cannot be read, which is said). */
export function readSavedWorld(file) {
  let bytes;
  try {
    bytes = readFileSync(file);
  } catch (error) {
    if (error.code === "ENOENT") return null;
    throw error;
  }
  try {
    const saved = deserialize(bytes);
    // What a newer fake adds to the seed is there for a world saved by an older one.
    return { store: { ...seedStore(), ...saved.store }, tokens: saved.tokens };
  } catch (error) {
    console.error(
      `fake-service: the saved world in ${file} cannot be read (${error.message}): starting from the seeded one`,
    );
    return null;
  }
}

/** Writes the world to `file` whole or not at all. */
export function saveWorld(file, world) {
  const temporary = `${file}.${process.pid}.tmp`;
  writeFileSync(temporary, serialize({ store: world.store, tokens: world.tokens.snapshot() }));
  renameSync(temporary, file);
}

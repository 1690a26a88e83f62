// Makes the intro's whoosh (web/assets/intro-whoosh.mp3) from nothing: white noise through a
// resonant band-pass whose centre sweeps up and back down, under a swelling envelope, in a
// slow stereo pan. Deterministic (a seeded generator), so the file only changes with this code.
//
//   node tools/make-intro-sound.mjs            # needs gst-launch-1.0 (gstreamer1.0-tools) and
//                                              # the lame encoder of gstreamer1.0-plugins-good
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const RATE = 44_100;
const SECONDS = 1.8;
const out = resolve(dirname(fileURLToPath(import.meta.url)), "../web/assets/intro-whoosh.mp3");

function* noise(seed) {
  let state = seed >>> 0;
  for (;;) {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    yield ((state >>> 0) / 0xffffffff) * 2 - 1;
  }
}

function synthesise() {
  const frames = Math.round(RATE * SECONDS);
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  const source = noise(0x5eed);
  // State-variable filter, one per channel would double the cost for no audible gain.
  let low = 0;
  let band = 0;
  for (let i = 0; i < frames; i++) {
    const t = i / frames;
    // Up to the peak at 55 % of the length, then away.
    const sweep = t < 0.55 ? t / 0.55 : 1 - (t - 0.55) / 0.45;
    const centre = 250 + 3200 * sweep ** 2;
    const f = 2 * Math.sin((Math.PI * centre) / RATE);
    const q = 0.35;
    const input = source.next().value;
    const high = input - low - q * band;
    band += f * high;
    low += f * band;
    const envelope =
      Math.sin(Math.PI * Math.min(1, t / 0.55) * 0.5) ** 2 * (t < 0.55 ? 1 : (1 - (t - 0.55) / 0.45) ** 1.5);
    const sample = band * envelope * 0.5;
    const pan = 0.5 + 0.35 * Math.sin(Math.PI * (t - 0.5));
    left[i] = sample * Math.cos((pan * Math.PI) / 2);
    right[i] = sample * Math.sin((pan * Math.PI) / 2);
  }
  return { left, right, frames };
}

function wav({ left, right, frames }) {
  const data = Buffer.alloc(frames * 4);
  for (let i = 0; i < frames; i++) {
    data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, left[i])) * 32767), i * 4);
    data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, right[i])) * 32767), i * 4 + 2);
  }
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write("WAVEfmt ", 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(2, 22);
  header.writeUInt32LE(RATE, 24);
  header.writeUInt32LE(RATE * 4, 28);
  header.writeUInt16LE(4, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

const scratch = mkdtempSync(join(tmpdir(), "intro-sound-"));
try {
  const source = join(scratch, "whoosh.wav");
  writeFileSync(source, wav(synthesise()));
  execFileSync("gst-launch-1.0", [
    "-q",
    "filesrc",
    `location=${source}`,
    "!",
    "wavparse",
    "!",
    "audioconvert",
    "!",
    "lamemp3enc",
    "target=bitrate",
    "bitrate=96",
    "cbr=true",
    "!",
    "xingmux",
    "!",
    "filesink",
    `location=${out}`,
  ]);
  console.log(`wrote ${out}`);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}

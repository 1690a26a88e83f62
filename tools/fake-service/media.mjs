// Pictures and videos of the fake's posts, ads and people, made here: the seeded addresses on
// https://cdn.voram.test/ are answered under /media/ on the REST port. A picture is a PNG in a
// colour drawn from its name; a video (".webm") is a short VP8 clip made once with GStreamer.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { HttpError } from "./http.mjs";

const CDN = "https://cdn.voram.test/";

/** `value` with every seeded media address moved to the fake's own REST origin. */
export function localMedia(world, value) {
  if (typeof value === "string")
    return value.startsWith(CDN) ? `${world.urls.rest}/media/${value.slice(CDN.length).replaceAll("/", "~")}` : value;
  if (Array.isArray(value)) return value.map((v) => localMedia(world, v));
  if (value === null || typeof value !== "object") return value;
  return Object.fromEntries(Object.entries(value).map(([key, v]) => [key, localMedia(world, v)]));
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A w x h PNG: a vertical gradient of one colour. */
export function picture(name, w = 180, h = 320) {
  const [r, g, b] = createHash("sha256").update(name).digest();
  const rows = [];
  for (let y = 0; y < h; y++) {
    const row = Buffer.alloc(1 + w * 3);
    const shade = 0.45 + (0.55 * y) / h;
    for (let x = 0; x < w; x++) row.set([r * shade, g * shade, b * shade].map(Math.round), 1 + x * 3);
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(rows))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

let clip;
/** Two seconds of a moving ball, 180 x 320, VP8 in WebM. */
function video() {
  if (!clip) {
    const folder = mkdtempSync(join(tmpdir(), "fake-media-"));
    const file = join(folder, "clip.webm");
    try {
      execFileSync("gst-launch-1.0", [
        "-q",
        "videotestsrc",
        "num-buffers=60",
        "pattern=ball",
        "!",
        "video/x-raw,width=180,height=320,framerate=30/1",
        "!",
        "vp8enc",
        "deadline=1",
        "!",
        "webmmux",
        "!",
        "filesink",
        `location=${file}`,
      ]);
      clip = readFileSync(file);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }
  return clip;
}

/** Sends `bytes`, honouring a single byte range as media players ask for one. */
function sendBytes(req, res, bytes, type) {
  const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range ?? "");
  const headers = { "Content-Type": type, "Accept-Ranges": "bytes", "Cache-Control": "no-store" };
  if (!range || (range[1] === "" && range[2] === "")) {
    res.writeHead(200, { ...headers, "Content-Length": bytes.length }).end(req.method === "HEAD" ? undefined : bytes);
    return;
  }
  const start = range[1] === "" ? Math.max(0, bytes.length - Number(range[2])) : Number(range[1]);
  const end = range[1] === "" || range[2] === "" ? bytes.length - 1 : Math.min(Number(range[2]), bytes.length - 1);
  if (start > end || start >= bytes.length) {
    res.writeHead(416, { ...headers, "Content-Range": `bytes */${bytes.length}` }).end();
    return;
  }
  const part = bytes.subarray(start, end + 1);
  res.writeHead(206, {
    ...headers,
    "Content-Length": part.length,
    "Content-Range": `bytes ${start}-${end}/${bytes.length}`,
  });
  res.end(req.method === "HEAD" ? undefined : part);
}

export function registerMediaRoutes(router) {
  const serve = ({ req, res, params }) => {
    const name = params.name;
    if (!/^[\w.~-]+$/.test(name)) throw new HttpError(404, "not_found", "No such media");
    if (name.endsWith(".webm")) sendBytes(req, res, video(), "video/webm");
    else sendBytes(req, res, picture(name), "image/png");
  };
  router.add("GET", "/media/:name", serve);
  router.add("HEAD", "/media/:name", serve);
}

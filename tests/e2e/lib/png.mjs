import { inflateSync } from "node:zlib";

// The rows of a PNG screenshot (8-bit RGB or RGBA, not interlaced), unfiltered, up to row `last`.
function decode(png, last = Infinity) {
  let pos = 8;
  let width, height, bpp;
  const idat = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos);
    const kind = png.toString("ascii", pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + length);
    if (kind === "IHDR") [width, height, bpp] = [data.readUInt32BE(0), data.readUInt32BE(4), data[9] === 6 ? 4 : 3];
    if (kind === "IDAT") idat.push(data);
    pos += 12 + length;
  }
  const stride = width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let row = 0; row <= Math.min(last, height - 1); row++) {
    const filter = raw[row * (stride + 1)];
    const line = Buffer.from(raw.subarray(row * (stride + 1) + 1, (row + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0;
      const b = previous[i];
      const c = i >= bpp ? previous[i - bpp] : 0;
      const p = a + b - c;
      const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      line[i] = (line[i] + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
    rows.push(line);
    previous = line;
  }
  return { bpp, rows };
}

// A whole screenshot decoded once, for reading many pixels: { width, height, pixel(x, y) }.
export function pngImage(png) {
  const { bpp, rows } = decode(png);
  return {
    width: rows[0].length / bpp,
    height: rows.length,
    pixel: (x, y) => [...rows[y].subarray(x * bpp, x * bpp + 3)],
  };
}

// The colour of pixel (x, y) of a PNG screenshot.
export function pngPixel(png, x, y) {
  const { bpp, rows } = decode(png, y);
  return [...rows[y].subarray(x * bpp, x * bpp + 3)];
}

const linear = (channel) =>
  channel / 255 <= 0.04045 ? channel / 255 / 12.92 : ((channel / 255 + 0.055) / 1.055) ** 2.4;
const luminance = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);

// The contrast ratio between the lightest and the darkest pixel of a rectangle { x, y, width,
// height } (CSS pixels of a scale-1 screenshot): over a line of text, how readable the text is.
export function pngContrast(png, rect) {
  const { bpp, rows } = decode(png, Math.ceil(rect.y + rect.height));
  let [low, high] = [1, 0];
  for (let y = Math.floor(rect.y); y < Math.ceil(rect.y + rect.height); y++) {
    for (let x = Math.floor(rect.x); x < Math.ceil(rect.x + rect.width); x++) {
      const l = luminance(rows[y].subarray(x * bpp, x * bpp + 3));
      [low, high] = [Math.min(low, l), Math.max(high, l)];
    }
  }
  return (high + 0.05) / (low + 0.05);
}

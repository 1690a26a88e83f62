import { inflateSync } from "node:zlib";
// The colour of pixel (x, y) of a PNG screenshot (8-bit RGB or RGBA, not interlaced).
export function pngPixel(png, x, y) {
  let pos = 8;
  let width, bpp;
  const idat = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos);
    const kind = png.toString("ascii", pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + length);
    if (kind === "IHDR") [width, bpp] = [data.readUInt32BE(0), data[9] === 6 ? 4 : 3];
    if (kind === "IDAT") idat.push(data);
    pos += 12 + length;
  }
  const stride = width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  let previous = Buffer.alloc(stride);
  for (let row = 0; row <= y; row++) {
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
    previous = line;
  }
  return [...previous.subarray(x * bpp, x * bpp + 3)];
}

// The program's 640 x 480 picture at a size between whole steps, below 1x too: each shown pixel
// the mean of the picture's pixels it covers, in proportion to how much of each it covers. Every
// source pixel counts and every stroke comes out the same width, in every browser alike.
//
// The shares are whole 1024ths that add up to 1024 for each shown pixel, so a flat area keeps its
// exact colour and a channel's sums stay in 32-bit integers (below 2^28): in Chromium that takes
// two thirds of the time of the same in floating point. The page scales most of the screen at
// each frame of a full-pace search, and the whole of it for the first screen.
const ONE = 1024;

// A text cell is 8 pixels wide, its letters in columns 1 to 5 and columns 6, 7 and 0 blank
// between them (the box-drawing characters aside). Shown 6 or 7 pixels a cell, the letters keep
// one pixel a column, whole pixels apart, and the three blank columns share what is left: every
// "m" keeps its two gaps. Other widths spread the columns evenly.
const CELL = 8;
const LETTER_COLUMNS = 5;
// Of the blank width, what column 0 takes, so that columns 1 to 5 start on or near a whole pixel.
const COLUMN_ZERO = { 6: 0.25, 7: 1 };

// Where each of `from` source columns begins in the `to` shown ones (from + 1 edges, the last at
// `to`).
export function columnEdges(from, to) {
  const edges = new Float64Array(from + 1);
  const cellWidth = (to * CELL) / from;
  if (from % CELL === 0 && COLUMN_ZERO[cellWidth] !== undefined) {
    const columnZero = COLUMN_ZERO[cellWidth];
    const blank = (cellWidth - LETTER_COLUMNS - columnZero) / 2;  // columns 6 and 7 each
    const widths = [columnZero, 1, 1, 1, 1, 1, blank, blank];
    for (let s = 0; s < from; ++s) edges[s + 1] = edges[s] + widths[s % CELL];
  } else {
    for (let s = 0; s <= from; ++s) edges[s] = (s * to) / from;
  }
  edges[from] = to;
  return edges;
}

// For each of the shown pixels over source pixels with the given edges: the first source pixel
// it covers and the shares of the `taps` pixels from there, as flat tables.
function spans(edges) {
  const from = edges.length - 1;
  const to = Math.round(edges[from]);
  const overlap = (i, s) => Math.max(0, Math.min(i + 1, edges[s + 1]) - Math.max(i, edges[s]));
  const firstCovered = new Int32Array(to);
  const lastCovered = new Int32Array(to);
  let taps = 3;  // at least three: the tables of a size near the source keep the quick path
  for (let i = 0, s = 0; i < to; ++i) {
    while (s < from - 1 && edges[s + 1] <= i) ++s;
    firstCovered[i] = s;
    let last = s;
    while (last + 1 < from && edges[last + 1] < i + 1) ++last;
    lastCovered[i] = last;
    taps = Math.max(taps, last - s + 1);
  }
  taps = Math.min(taps, from);
  const first = new Int32Array(to);
  const shares = new Int32Array(to * taps);
  for (let i = 0; i < to; ++i) {
    first[i] = Math.min(firstCovered[i], from - taps);
    let sum = 0;
    let largest = 0;
    for (let k = 0; k < taps; ++k) {
      const share = Math.round(overlap(i, first[i] + k) * ONE);
      shares[i * taps + k] = share;
      sum += share;
      if (share > shares[i * taps + largest]) largest = k;
    }
    shares[i * taps + largest] += ONE - sum;  // the rounding's rest where it weighs least
  }
  return { first, shares, taps };
}

const linearEdges = (from, to) => Float64Array.from({ length: from + 1 }, (_, s) => (s * to) / from);

export class AreaScaler {
  constructor(fromWidth, fromHeight, toWidth, toHeight) {
    Object.assign(this, { fromWidth, fromHeight, toWidth, toHeight });
    this.across = spans(columnEdges(fromWidth, toWidth));
    this.down = spans(linearEdges(fromHeight, toHeight));
    // The picture scaled across only, one table a channel, in 1024ths.
    this.red = new Int32Array(toWidth * fromHeight);
    this.green = new Int32Array(toWidth * fromHeight);
    this.blue = new Int32Array(toWidth * fromHeight);
    // The whole picture at the shown size; scale() brings the rows that changed up to date.
    this.image = new ImageData(toWidth, toHeight);
    this.shown = new Uint32Array(this.image.data.buffer);
  }

  // Scales source rows [firstRow, firstRow + rowCount) of the RGBA `pixels` into `image`; returns
  // the rows of it that they reach: {top, height}.
  scale(pixels, firstRow, rowCount) {
    const { fromWidth, fromHeight, toHeight, down } = this;
    // A pixel a word, red in its low byte (the page and the program are little-endian alike).
    const source = new Uint32Array(pixels.buffer, pixels.byteOffset, fromWidth * fromHeight);
    const top = Math.floor((firstRow * toHeight) / fromHeight);
    const bottom = Math.min(toHeight, Math.ceil(((firstRow + rowCount) * toHeight) / fromHeight));
    const sourceFirst = down.first[top];
    const sourceEnd = Math.min(fromHeight, down.first[bottom - 1] + down.taps);
    if (this.across.taps === 3) this.acrossThree(source, sourceFirst, sourceEnd);
    else this.acrossAny(source, sourceFirst, sourceEnd);
    if (down.taps === 3) this.downThree(top, bottom);
    else this.downAny(top, bottom);
    return { top, height: bottom - top };
  }

  // Source rows [firstRow, endRow) scaled across into the channel tables; three taps, unrolled
  // (every size from half the source up).
  acrossThree(source, firstRow, endRow) {
    const { fromWidth, toWidth, red, green, blue } = this;
    const { first, shares } = this.across;
    for (let y = firstRow; y < endRow; ++y) {
      const rowStart = y * fromWidth;
      for (let x = 0, out = y * toWidth; x < toWidth; ++x, ++out) {
        const at = rowStart + first[x];
        const p = source[at], q = source[at + 1], r = source[at + 2];
        const a = shares[x * 3], b = shares[x * 3 + 1], c = shares[x * 3 + 2];
        red[out] = a * (p & 0xFF) + b * (q & 0xFF) + c * (r & 0xFF);
        green[out] = a * ((p >>> 8) & 0xFF) + b * ((q >>> 8) & 0xFF) + c * ((r >>> 8) & 0xFF);
        blue[out] = a * ((p >>> 16) & 0xFF) + b * ((q >>> 16) & 0xFF) + c * ((r >>> 16) & 0xFF);
      }
    }
  }

  acrossAny(source, firstRow, endRow) {
    const { fromWidth, toWidth, red, green, blue } = this;
    const { first, shares, taps } = this.across;
    for (let y = firstRow; y < endRow; ++y) {
      const rowStart = y * fromWidth;
      for (let x = 0, out = y * toWidth; x < toWidth; ++x, ++out) {
        let R = 0, G = 0, B = 0;
        for (let k = 0, at = rowStart + first[x], w = x * taps; k < taps; ++k, ++at, ++w) {
          const p = source[at], share = shares[w];
          R += share * (p & 0xFF);
          G += share * ((p >>> 8) & 0xFF);
          B += share * ((p >>> 16) & 0xFF);
        }
        red[out] = R;
        green[out] = G;
        blue[out] = B;
      }
    }
  }

  // Shown rows [top, bottom) from the channel tables; a shift of 20 divides by ONE * ONE.
  downThree(top, bottom) {
    const { toWidth, red, green, blue, shown } = this;
    const { first, shares } = this.down;
    const half = (ONE * ONE) / 2;
    for (let y = top; y < bottom; ++y) {
      const a = shares[y * 3], b = shares[y * 3 + 1], c = shares[y * 3 + 2];
      const r0 = first[y] * toWidth, r1 = r0 + toWidth, r2 = r1 + toWidth;
      for (let x = 0, out = y * toWidth; x < toWidth; ++x, ++out) {
        const R = (a * red[r0 + x] + b * red[r1 + x] + c * red[r2 + x] + half) >>> 20;
        const G = (a * green[r0 + x] + b * green[r1 + x] + c * green[r2 + x] + half) >>> 20;
        const B = (a * blue[r0 + x] + b * blue[r1 + x] + c * blue[r2 + x] + half) >>> 20;
        shown[out] = 0xFF000000 | (B << 16) | (G << 8) | R;
      }
    }
  }

  downAny(top, bottom) {
    const { toWidth, red, green, blue, shown } = this;
    const { first, shares, taps } = this.down;
    const half = (ONE * ONE) / 2;
    for (let y = top; y < bottom; ++y) {
      for (let x = 0, out = y * toWidth; x < toWidth; ++x, ++out) {
        let R = half, G = half, B = half;
        for (let k = 0, at = first[y] * toWidth + x, w = y * taps; k < taps; ++k, at += toWidth, ++w) {
          const share = shares[w];
          R += share * red[at];
          G += share * green[at];
          B += share * blue[at];
        }
        shown[out] = 0xFF000000 | ((B >>> 20) << 16) | ((G >>> 20) << 8) | (R >>> 20);
      }
    }
  }
}

// The program's 640 x 480 picture at a size between whole steps: each shown pixel the mean of the
// picture's pixels it covers, in proportion to how much of each it covers. Every source pixel
// counts and every stroke comes out the same width, in every browser alike.

// For each of `to` pixels over `from`: the first source pixel it covers and the share of each.
function spans(from, to) {
  const scale = from / to;
  const first = new Int32Array(to);
  const weights = [];
  for (let i = 0; i < to; ++i) {
    const start = i * scale;
    const end = Math.min(from, (i + 1) * scale);
    first[i] = Math.floor(start);
    const shares = [];
    for (let s = first[i]; s < end; ++s) shares.push((Math.min(end, s + 1) - Math.max(start, s)) / scale);
    weights.push(Float32Array.from(shares));
  }
  return { first, weights };
}

export class AreaScaler {
  constructor(fromWidth, fromHeight, toWidth, toHeight) {
    Object.assign(this, { fromWidth, fromHeight, toWidth, toHeight });
    this.across = spans(fromWidth, toWidth);
    this.down = spans(fromHeight, toHeight);
    this.rows = new Float32Array(toWidth * fromHeight * 3);  // the picture scaled across only
  }

  // The shown rows that source rows [firstRow, firstRow + rowCount) of the RGBA `pixels` reach,
  // scaled: {top, image} to put on the canvas at (0, top).
  scale(pixels, firstRow, rowCount) {
    const { fromWidth, toWidth, toHeight, across, down, rows } = this;
    const top = Math.floor((firstRow * toHeight) / this.fromHeight);
    const bottom = Math.min(toHeight, Math.ceil(((firstRow + rowCount) * toHeight) / this.fromHeight));
    const sourceFirst = down.first[top];
    const lastWeights = down.weights[bottom - 1];
    const sourceEnd = down.first[bottom - 1] + lastWeights.length;
    for (let y = sourceFirst; y < sourceEnd; ++y) {
      for (let x = 0; x < toWidth; ++x) {
        const shares = across.weights[x];
        let at = (y * fromWidth + across.first[x]) * 4;
        let r = 0, g = 0, b = 0;
        for (let k = 0; k < shares.length; ++k, at += 4) {
          r += shares[k] * pixels[at];
          g += shares[k] * pixels[at + 1];
          b += shares[k] * pixels[at + 2];
        }
        const out = (y * toWidth + x) * 3;
        rows[out] = r;
        rows[out + 1] = g;
        rows[out + 2] = b;
      }
    }
    const image = new ImageData(toWidth, bottom - top);
    const data = image.data;
    for (let y = top; y < bottom; ++y) {
      const shares = down.weights[y];
      const first = down.first[y];
      for (let x = 0; x < toWidth; ++x) {
        let r = 0, g = 0, b = 0;
        for (let k = 0; k < shares.length; ++k) {
          const at = ((first + k) * toWidth + x) * 3;
          r += shares[k] * rows[at];
          g += shares[k] * rows[at + 1];
          b += shares[k] * rows[at + 2];
        }
        const out = ((y - top) * toWidth + x) * 4;
        data[out] = r + 0.5;
        data[out + 1] = g + 0.5;
        data[out + 2] = b + 0.5;
        data[out + 3] = 255;
      }
    }
    return { top, image };
  }
}

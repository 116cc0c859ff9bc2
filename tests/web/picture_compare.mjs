// A picture as a browser shows it against the reference a person would accept: the program's
// frame reduced (or enlarged) to the shown size by averaging areas, each shown pixel the mean of
// the frame's pixels it covers, in proportion.

// The weights of source pixels for each of `to` pixels covering `from`: [first, weights]. `edges`
// (from + 1 of them) says where each source pixel begins among the shown ones; by default evenly.
function areaWeights(from, to, edges = null) {
  const edge = edges ? (s) => edges[s] : (s) => (s * to) / from;
  const spans = [];
  for (let i = 0, s = 0; i < to; ++i) {
    while (edge(s + 1) <= i) ++s;
    const weights = [];
    for (let k = s; k < from && edge(k) < i + 1; ++k) weights.push(Math.min(i + 1, edge(k + 1)) - Math.max(i, edge(k)));
    spans.push([s, weights]);
  }
  return spans;
}

// RGBA `frame` of width x height as RGB floats of toWidth x toHeight; columnEdges as for
// areaWeights.
export function areaAverage(frame, width, height, toWidth, toHeight, columnEdges = null) {
  const across = areaWeights(width, toWidth, columnEdges);
  const down = areaWeights(height, toHeight);
  const rows = new Float32Array(toWidth * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < toWidth; ++x) {
      const [first, weights] = across[x];
      for (let c = 0; c < 3; ++c) {
        let sum = 0;
        for (let k = 0; k < weights.length; ++k) sum += weights[k] * frame[(y * width + first + k) * 4 + c];
        rows[(y * toWidth + x) * 3 + c] = sum;
      }
    }
  }
  const out = new Float32Array(toWidth * toHeight * 3);
  for (let y = 0; y < toHeight; ++y) {
    const [first, weights] = down[y];
    for (let x = 0; x < toWidth; ++x) {
      for (let c = 0; c < 3; ++c) {
        let sum = 0;
        for (let k = 0; k < weights.length; ++k) sum += weights[k] * rows[((first + k) * toWidth + x) * 3 + c];
        out[(y * toWidth + x) * 3 + c] = sum;
      }
    }
  }
  return out;
}

// How far the width x height area of `shot` ({width, height, rgba}) at (left, top) lies from
// `reference`: the largest difference of a channel, the mean, and the pixels (and their share)
// that differ by more than half the range, as a dropped stroke does.
export function compareToReference(shot, left, top, reference, width, height) {
  let maxDiff = 0;
  let total = 0;
  let farPixels = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      let pixelDiff = 0;
      for (let c = 0; c < 3; ++c) {
        const got = shot.rgba[((top + y) * shot.width + left + x) * 4 + c];
        pixelDiff = Math.max(pixelDiff, Math.abs(got - reference[(y * width + x) * 3 + c]));
      }
      maxDiff = Math.max(maxDiff, pixelDiff);
      total += pixelDiff;
      if (pixelDiff > 128) ++farPixels;
    }
  }
  return { maxDiff: Math.round(maxDiff), meanDiff: +(total / (width * height)).toFixed(2), farPixels,
           farShare: +(farPixels / (width * height)).toFixed(5) };
}

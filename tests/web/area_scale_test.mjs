// The page's area scaler against the reference average of picture_compare.mjs, at sizes between
// whole steps and below 1x, down to an eighth; its redraws of changed rows against a whole redraw;
// and letters of one-pixel strokes that keep their gaps below 1x.
//   node area_scale_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { AreaScaler, columnEdges } from '../../web/site/js/area_scale.js';
import { areaAverage } from './picture_compare.mjs';

globalThis.ImageData ??= class {
  constructor(width, height) {
    Object.assign(this, { width, height, data: new Uint8ClampedArray(width * height * 4) });
  }
};

const WIDTH = 640;
const HEIGHT = 480;
// Sixteen colours in 8 x 16 cells of one-pixel strokes, as a text screen draws them.
const PALETTE = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
function picture(seed) {
  const rgba = new Uint8ClampedArray(WIDTH * HEIGHT * 4);
  for (let y = 0; y < HEIGHT; ++y) {
    for (let x = 0; x < WIDTH; ++x) {
      const cell = (Math.floor(y / 16) * 80 + Math.floor(x / 8) + seed) % 16;
      const stroke = (x * 7 + y * 3 + seed) % 5 === 0;
      const colour = PALETTE[stroke ? 15 - cell : cell];
      rgba.set([colour >> 16, (colour >> 8) & 0xff, colour & 0xff, 255], (y * WIDTH + x) * 4);
    }
  }
  return rgba;
}

// Between whole steps, just above 1x, below it with 7, 6 and 5 pixels a text cell, a third, a fifth.
const SIZES = [[1000, 750], [1172, 879], [924, 693], [882, 662], [1164, 873], [641, 481], [560, 420], [480, 360],
  [400, 300], [500, 375], [390, 292], [300, 225], [212, 159], [128, 96], [80, 60]];

test('each shown pixel is the area average of what it covers, rounded to the nearest', () => {
  const frame = picture(0);
  for (const [width, height] of SIZES) {
    const edges = columnEdges(WIDTH, width);
    for (let s = 0; s < WIDTH; ++s) assert.ok(edges[s + 1] > edges[s], `${width} x ${height}: column ${s} counts`);
    const scaler = new AreaScaler(WIDTH, HEIGHT, width, height);
    assert.deepEqual(scaler.scale(frame, 0, HEIGHT), { top: 0, height });
    const reference = areaAverage(frame, WIDTH, HEIGHT, width, height, columnEdges(WIDTH, width));
    const shown = scaler.image.data;
    let maxDiff = 0;
    let bias = 0;
    for (let i = 0; i < width * height; ++i) {
      for (let c = 0; c < 3; ++c) {
        const diff = shown[i * 4 + c] - reference[i * 3 + c];
        maxDiff = Math.max(maxDiff, Math.abs(diff));
        bias += diff;
      }
      assert.equal(shown[i * 4 + 3], 255);
    }
    bias /= width * height * 3;
    assert.ok(maxDiff < 1, `${width} x ${height}: differs by ${maxDiff}`);
    assert.ok(Math.abs(bias) < 0.05, `${width} x ${height}: rounds ${bias} to one side`);
  }
});

test('the rows a change reaches, scaled alone, come out as in a whole redraw', () => {
  const before = picture(0);
  const after = picture(3);
  const changes = [[0, 16], [40, 14], [137, 1], [464, 16], [479, 1], [72, 350]];
  for (const [width, height] of SIZES) {
    const whole = new AreaScaler(WIDTH, HEIGHT, width, height);
    whole.scale(after, 0, HEIGHT);
    for (const [row, rows] of changes) {
      const scaler = new AreaScaler(WIDTH, HEIGHT, width, height);
      scaler.scale(before, 0, HEIGHT);
      const frame = before.slice();
      frame.set(after.subarray(row * WIDTH * 4, (row + rows) * WIDTH * 4), row * WIDTH * 4);
      const { top, height: reached } = scaler.scale(frame, row, rows);
      const where = `${width} x ${height}, rows ${row} to ${row + rows - 1}`;
      assert.ok(top >= 0 && top + reached <= height, `${where}: inside`);
      const expected = new AreaScaler(WIDTH, HEIGHT, width, height);
      expected.scale(frame, 0, HEIGHT);
      assert.ok(Buffer.from(scaler.image.data).equals(Buffer.from(expected.image.data)), `${where}: as a whole redraw`);
      // Outside the rows reported nothing changed.
      const shown = new Uint32Array(scaler.image.data.buffer);
      const old = new AreaScaler(WIDTH, HEIGHT, width, height);
      old.scale(before, 0, HEIGHT);
      const oldShown = new Uint32Array(old.image.data.buffer);
      for (let y = 0; y < height; ++y) {
        if (y >= top && y < top + reached) continue;
        for (let x = 0; x < width; ++x)
          if (shown[y * width + x] !== oldShown[y * width + x]) assert.fail(`${where}: row ${y} changed outside ${top} + ${reached}`);
      }
    }
  }
});

// An "m" as the program's font draws it, in columns 1 to 5 of each 8-pixel cell, blue on grey:
// its three stems in the middle rows, one pixel wide with one-pixel gaps.
const M_ROWS = ['.oo.o...', '.o.o.o..', '.o.o.o..', '.o.o.o..', '.o...o..'];
const INK = [0, 0, 170];
const PAPER = [170, 170, 170];
function cellsOfM() {
  const rgba = new Uint8ClampedArray(WIDTH * HEIGHT * 4);
  for (let y = 0; y < HEIGHT; ++y) {
    const row = M_ROWS[Math.floor((y % 16) / 2) - 4];
    for (let x = 0; x < WIDTH; ++x) rgba.set([...(row?.[x % 8] === 'o' ? INK : PAPER), 255], (y * WIDTH + x) * 4);
  }
  return rgba;
}

test('shown 6 or 7 pixels a text cell, every "m" keeps its three stems apart', () => {
  const frame = cellsOfM();
  for (const [width, height] of [[560, 420], [480, 360]]) {
    const scaler = new AreaScaler(WIDTH, HEIGHT, width, height);
    scaler.scale(frame, 0, HEIGHT);
    const cell = width / 80;
    // The shown row through the stems' middle (source rows 12 and 13 of each 16).
    for (let textRow = 0; textRow < 30; ++textRow) {
      const y = Math.floor(((textRow * 16 + 12) * height) / HEIGHT);
      // Ink as a share of the contrast, 0 (paper) to 1, from the red channel.
      const ink = (x) => 1 - scaler.image.data[(y * width + x) * 4] / 170;
      for (let column = 0; column < 80; ++column) {
        const inks = Array.from({ length: cell }, (_, i) => ink(column * cell + i));
        // Stems: runs of pixels over half ink, each at least a quarter of the contrast above the
        // gaps on either side.
        let stems = 0;
        for (let i = 0; i < cell; ++i) {
          const before = i > 0 ? inks[i - 1] : 0;
          const after = i + 1 < cell ? inks[i + 1] : 0;
          if (inks[i] >= 0.5 && inks[i] - before >= 0.25 && inks[i] - after >= 0.25) ++stems;
        }
        assert.equal(stems, 3, `${width} x ${height}, cell ${column} of row ${textRow}: ${inks.map((v) => v.toFixed(2))}`);
      }
    }
  }
});

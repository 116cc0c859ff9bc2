// The scale rule of the page's canvas, on a table of rooms and device pixel ratios.
//   node canvas_fit_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { canvasFit, centredOffset, exactInLayout } from '../../web/site/js/canvas_fit.js';

test('a whole step where it fills 85% of what fits, else the largest 4:3 size that fits', () => {
  const cases = [
    // room (CSS px), ratio -> shown device px, whole step or averaged
    [[1400, 960], 1, [1280, 960], false],   // exactly 2
    [[1400, 1000], 1, [1280, 960], false],  // 2 of 2.08
    [[1008, 800], 1, [1008, 756], true],    // 1 of 1.575 is too little
    [[2100, 1500], 1, [1920, 1440], false], // 3 of 3.125
    [[1280, 720], 1, [960, 720], true],     // 1 of 1.5
    [[640, 480], 1, [640, 480], false],
    [[500, 400], 1, [500, 375], true],      // below 1x: averaged, never dropped
    [[390, 600], 3, [1164, 873], true],     // a phone: the CSS size 388 x 291 is exact
    [[844, 390], 3, [1560, 1170], true],
    [[1920, 1080], 1, [1280, 960], false],  // 2 of 2.25 is 89%: a whole step
  ];
  for (const [[width, height], ratio, shown, smooth] of cases) {
    const fit = canvasFit(width, height, ratio);
    const where = `${width} x ${height} at ${ratio}x`;
    if (!smooth) assert.deepEqual([fit.width, fit.height, fit.smooth], [...shown, false], where);
    else {
      assert.equal(fit.smooth, true, where);
      assert.ok(fit.width <= width * ratio && fit.height <= height * ratio, `${where}: fits`);
      assert.ok(fit.width > shown[0] - 16, `${where}: ${fit.width} is near ${shown[0]}`);
    }
    assert.equal(fit.width * 3, fit.height * 4, `${where}: 4:3`);
    if (fit.smooth) assert.ok(Math.floor(fit.width / 640) < 0.85 * (fit.width / 640), `${where}: no whole step was near`);
  }
});

test('averaged sizes and their places are held exactly by layout where the ratio allows', () => {
  for (const ratio of [1, 1.25, 1.5, 2, 3]) {
    const fit = canvasFit(390, 600, ratio);
    assert.ok(exactInLayout(fit.width / ratio) && exactInLayout(fit.height / ratio), `${ratio}x: ${fit.width}`);
    const offset = centredOffset(10.34375, 390, fit.width, ratio);
    assert.ok(exactInLayout(10.34375 + offset), `${ratio}x: place ${10.34375 + offset}`);
    assert.ok(Number.isInteger(Math.round((10.34375 + offset) * ratio * 1e6) / 1e6), `${ratio}x: a whole device pixel`);
  }
});

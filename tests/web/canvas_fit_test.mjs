// The scale rule of the page's canvas, on a table of rooms and device pixel ratios.
//   node canvas_fit_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { canvasFit, centredOffset, exactInLayout } from '../../web/site/js/canvas_fit.js';

// A CSS length both browsers show as laid out: a whole number of CSS pixels.
const heldByLayout = (css) => Number.isInteger(Math.round(css * 1e6) / 1e6);

test('a whole step where it fills 85% of what fits and layout holds it, else the largest 4:3 size', () => {
  const cases = [
    // room (CSS px), ratio -> shown device px, whole step (false) or averaged (true)
    [[1400, 960], 1, [1280, 960], false],   // exactly 2
    [[1400, 1000], 1, [1280, 960], false],  // 2 of 2.08
    [[1008, 800], 1, [1008, 756], true],    // 1 of 1.575 is too little
    [[2100, 1500], 1, [1920, 1440], false], // 3 of 3.125
    [[1280, 720], 1, [960, 720], true],     // 1 of 1.5
    [[640, 480], 1, [640, 480], false],
    [[1920, 1080], 1, [1280, 960], false],  // 2 of 2.25 is 89%: a whole step
    [[768, 560], 2, [1280, 960], false],    // a tablet's whole step
    // Below 1x: text cells of whole pixels, 7 of them (560), 6, 5, 4; below 4 any size.
    [[639, 479], 1, [560, 420], true],
    [[500, 400], 1, [480, 360], true],
    [[470, 360], 1, [400, 300], true],
    [[330, 250], 1, [320, 240], true],
    [[300, 230], 1, [300, 225], true],
    [[120, 400], 1, [120, 90], true],
    [[390, 600], 1.2, [456, 342], true],    // no whole cells exact at 1.2x: 400 is 333.33 CSS
    // Fractional ratios: a size whose CSS size layout holds, in place of a whole step it cannot.
    [[390, 600], 3, [1164, 873], true],     // CSS 388 x 291
    [[844, 390], 3, [1560, 1170], true],
    [[1000, 617], 1.75, [1428, 1071], true], // 2 of 2.25 would be 731.43 CSS pixels
    [[1300, 880], 1.2, [1392, 1044], true],  // and 1066.67 here
    [[1300, 880], 1.2000000476837158, [1392, 1044], true],  // Chromium's float of 1.2
  ];
  for (const [[width, height], ratio, shown, smooth] of cases) {
    const fit = canvasFit(width, height, ratio);
    const where = `${width} x ${height} at ${ratio}x`;
    assert.deepEqual([fit.width, fit.height, fit.smooth], [...shown, smooth], where);
    assert.ok(fit.cssWidth <= width && fit.cssHeight <= height, `${where}: fits`);
    assert.ok(heldByLayout(fit.cssWidth) && heldByLayout(fit.cssHeight), `${where}: CSS ${fit.cssWidth} x ${fit.cssHeight}`);
    assert.ok(Math.abs(fit.cssWidth * ratio - fit.width) < 1e-3 && Math.abs(fit.cssHeight * ratio - fit.height) < 1e-3,
              `${where}: the CSS size is the device size`);
    if (fit.smooth) assert.ok(fit.step === Math.max(1, Math.ceil(fit.width / 640)), `${where}: step ${fit.step}`);
  }
});

test('at a ratio that holds no size near, the nearest 4:3 size that fits', () => {
  for (const ratio of [1.33, 1.1, 2.625]) {
    const fit = canvasFit(1400, 800, ratio);
    assert.equal(fit.width * 3, fit.height * 4, `${ratio}x: 4:3`);
    assert.ok(fit.cssWidth <= 1400 + 0.25 && fit.cssHeight <= 800 + 0.25, `${ratio}x: fits`);
    assert.ok(fit.height >= 0.85 * 800 * ratio, `${ratio}x: ${fit.height} is near the room's ${800 * ratio}`);
  }
});

test('the canvas starts on a whole device pixel that layout holds', () => {
  for (const ratio of [1, 1.2, 1.25, 1.5, 1.75, 2, 3]) {
    const fit = canvasFit(390, 600, ratio);
    assert.ok(exactInLayout(fit.width, ratio) && exactInLayout(fit.height, ratio), `${ratio}x: ${fit.width}`);
    const place = 10.34375 + centredOffset(10.34375, 390, fit.width, ratio);  // from a box at a fraction
    assert.ok(heldByLayout(place), `${ratio}x: place ${place}`);
    assert.ok(Number.isInteger(Math.round(place * ratio * 1e6) / 1e6), `${ratio}x: a whole device pixel`);
  }
});

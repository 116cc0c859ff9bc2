// How large the 640 x 480 picture is shown, in device pixels, so that no source pixel is dropped
// or doubled unevenly: a whole step where one fills most of the room; otherwise as large as fits,
// each shown pixel the area average of the picture's pixels it covers (area_scale.js), below 1x
// too. The browser never rescales the canvas: it is always shown at its own size, a CSS size that
// layout holds exactly.
export const WIDTH = 640;
export const HEIGHT = 480;
// A whole step is taken when it fills at least this share of the largest size that fits.
export const WHOLE_STEP_SHARE = 0.85;
// Below 1x the text cells (80 across) are shown a whole number of pixels wide, down to this many:
// then every letter comes out alike, wherever it stands.
const CELLS = 80;
const SMALLEST_WHOLE_CELL = 4;

// Layout keeps lengths in 1/64 CSS pixels in Chromium and 1/60 in Firefox, but Chromium places a
// canvas's picture at its offset rounded to a whole CSS pixel first (7.5 CSS pixels at 1.2x
// show at device row 10, not 9): sizes and places in whole CSS pixels are shown as laid out in
// both.
const LAYOUT_UNITS = 1;
// devicePixelRatio is a 32-bit float in some browsers (1.2000000476837158).
const RATIO_SLACK = 1e-6;

// True for `devicePixels` at `ratio` that make a CSS length layout holds exactly.
export const exactInLayout = (devicePixels, ratio) => {
  const units = (devicePixels / ratio) * LAYOUT_UNITS;
  return Math.abs(units - Math.round(units)) < RATIO_SLACK * units + 1e-9;
};
// That CSS length, as layout holds it.
export const cssLength = (devicePixels, ratio) => Math.round((devicePixels / ratio) * LAYOUT_UNITS) / LAYOUT_UNITS;

// roomWidth, roomHeight in CSS pixels; ratio the device pixel ratio. Returns the size the picture
// is shown at in device pixels (width, height) and in CSS pixels (cssWidth, cssHeight), whether it
// is averaged to that size (smooth) or a whole step of it, and the step: the whole step, or the
// one above the averaged size.
export function canvasFit(roomWidth, roomHeight, ratio) {
  const fit = Math.max(0, Math.min((roomWidth * ratio) / WIDTH, (roomHeight * ratio) / HEIGHT));
  const whole = Math.floor(fit);
  const exact = (width) => exactInLayout(width, ratio) && exactInLayout((width * 3) / 4, ratio);
  const shown = (width, smooth, step) => ({
    step, width, height: (width * 3) / 4, smooth,
    cssWidth: cssLength(width, ratio), cssHeight: cssLength((width * 3) / 4, ratio),
  });
  if (whole >= 1 && whole >= WHOLE_STEP_SHARE * fit && exact(WIDTH * whole)) return shown(WIDTH * whole, false, whole);
  const step = Math.max(1, Math.ceil(fit));
  // Whole pixels a text cell below 1x (the next whole number down); else, or where no such size is
  // exact at this ratio, any width in whole 4s, which keeps 4:3 exact.
  const largest = Math.floor(WIDTH * fit);
  const grains = fit < 1 && largest >= CELLS * SMALLEST_WHOLE_CELL ? [CELLS, 4] : [4];
  for (const grain of grains) {
    const smallest = Math.max(grain, grain === CELLS ? largest - CELLS : WHOLE_STEP_SHARE * largest);
    for (let width = largest - (largest % grain); width >= smallest; width -= grain)
      if (exact(width)) return shown(width, true, step);
  }
  // No size near is exact at this ratio (1.33 wants multiples of 532): the nearest, resampled
  // by the browser, but whole.
  return shown(Math.max(4, largest - (largest % grains[0])), true, step);
}

// Where a box of `size` device pixels starts, in CSS pixels from `start`, to sit centred in
// `room` CSS pixels on a whole device pixel that layout holds exactly where one is near.
export function centredOffset(start, room, size, ratio) {
  const first = Math.round(start * ratio);
  const centre = Math.round(start * ratio + Math.max(0, room * ratio - size) / 2);
  for (let d = 0; d < 16; ++d) {
    for (const p of [centre - d, centre + d])
      if (p >= first && exactInLayout(p, ratio)) return cssLength(p, ratio) - start;
  }
  return centre / ratio - start;
}

// How large the 640 x 480 picture is shown, in device pixels, so that no source pixel is dropped
// or doubled unevenly: a whole step where one fills most of the room; otherwise as large as fits,
// each shown pixel the area average of the picture's pixels it covers (area_scale.js), below 1x
// too. The browser never rescales the canvas: it is always shown at its own size.
export const WIDTH = 640;
export const HEIGHT = 480;
// A whole step is taken when it fills at least this share of the largest size that fits.
export const WHOLE_STEP_SHARE = 0.85;

// roomWidth, roomHeight in CSS pixels; ratio the device pixel ratio. Returns the size the picture
// is shown at in device pixels, whether it is averaged to that size (smooth) or a whole step of
// it, and the step: the whole step, or the one above the averaged size.
export function canvasFit(roomWidth, roomHeight, ratio) {
  const fit = Math.max(0, Math.min((roomWidth * ratio) / WIDTH, (roomHeight * ratio) / HEIGHT));
  const whole = Math.floor(fit);
  if (whole >= 1 && whole >= WHOLE_STEP_SHARE * fit)
    return { step: whole, width: WIDTH * whole, height: HEIGHT * whole, smooth: false };
  // A width in multiples of 4 device pixels keeps 4:3 exact; where it can, one whose CSS size a
  // browser's layout holds exactly (in 1/64 pixels), so that it shows the canvas unresampled.
  let quarter = Math.max(1, Math.floor((WIDTH / 4) * fit));
  for (let q = quarter; q > Math.max(0, quarter - 32); --q) {
    if (exactInLayout((4 * q) / ratio) && exactInLayout((3 * q) / ratio)) {
      quarter = q;
      break;
    }
  }
  return { step: Math.max(1, Math.ceil(fit)), width: 4 * quarter, height: 3 * quarter, smooth: true };
}

// True for a length in CSS pixels that layout keeps without rounding (browsers lay out in 1/64
// pixels).
export const exactInLayout = (cssPixels) => Math.abs(cssPixels * 64 - Math.round(cssPixels * 64)) < 1e-6;

// Where a box of `size` device pixels starts, in CSS pixels from `start`, to sit centred in
// `room` CSS pixels on a whole device pixel that layout holds exactly where one is near.
export function centredOffset(start, room, size, ratio) {
  const centre = Math.round(start * ratio + Math.max(0, room * ratio - size) / 2);
  for (let d = 0; d < 8; ++d) {
    for (const p of [centre - d, centre + d])
      if (p >= Math.round(start * ratio) && exactInLayout(p / ratio)) return p / ratio - start;
  }
  return centre / ratio - start;
}

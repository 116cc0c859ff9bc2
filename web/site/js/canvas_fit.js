// How large the 640 x 480 picture is shown, in device pixels, so that no source pixel is dropped
// or doubled unevenly: a whole step where one fills most of the room; otherwise the picture is
// drawn at the next whole step up and the browser smooths it down to the room (also below 1x).
export const WIDTH = 640;
export const HEIGHT = 480;
// A whole step is taken when it fills at least this share of the largest size that fits.
export const WHOLE_STEP_SHARE = 0.85;

// roomWidth, roomHeight in CSS pixels; ratio the device pixel ratio. Returns the step the canvas
// is drawn at (its backing store is step times 640 x 480), the size it is shown at in device
// pixels, and whether the browser smooths it down (false: shown pixel for pixel).
export function canvasFit(roomWidth, roomHeight, ratio) {
  const fit = Math.max(0, Math.min((roomWidth * ratio) / WIDTH, (roomHeight * ratio) / HEIGHT));
  const whole = Math.floor(fit);
  if (whole >= 1 && whole >= WHOLE_STEP_SHARE * fit)
    return { step: whole, width: WIDTH * whole, height: HEIGHT * whole, smooth: false };
  // A width in multiples of 4 device pixels keeps 4:3 exact.
  const quarter = Math.max(1, Math.floor((WIDTH / 4) * fit));
  return { step: Math.max(1, Math.ceil(fit)), width: 4 * quarter, height: 3 * quarter, smooth: true };
}

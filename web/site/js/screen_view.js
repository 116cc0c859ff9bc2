// The program's 640 x 480 pixels and the canvas that shows them at its own step: at a whole step
// each source pixel a square of them, else averaged down (or up) to the canvas's size.
import { AreaScaler } from './area_scale.js';
import { HEIGHT, WIDTH } from './canvas_fit.js';

export class ScreenView {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.source = document.createElement('canvas');
    this.source.width = WIDTH;
    this.source.height = HEIGHT;
    this.sourceContext = this.source.getContext('2d');
    this.image = this.sourceContext.createImageData(WIDTH, HEIGHT);
    this.scaler = null;
    this.drawn = false;
  }

  // `rows` holds the program's pixel rows from firstRow on, rowCount of them: only the runs of
  // rows that changed are drawn again (a search changes its progress line and stretches of its
  // list far apart); runs closer than a text row apart are drawn as one.
  showRows(rows, firstRow, rowCount) {
    const shown = new Uint32Array(this.image.data.buffer);
    const end = firstRow + rowCount;
    let run = -1;
    let lastChanged = -1;
    const flush = () => {
      shown.set(rows.subarray((run - firstRow) * WIDTH, (lastChanged + 1 - firstRow) * WIDTH), run * WIDTH);
      this.sourceContext.putImageData(this.image, 0, 0, 0, run, WIDTH, lastChanged + 1 - run);
      this.drawRows(run, lastChanged + 1 - run);
      run = -1;
    };
    for (let row = firstRow; row < end; ++row) {
      if (rowEquals(rows, (row - firstRow) * WIDTH, shown, row * WIDTH)) {
        if (run >= 0 && row - lastChanged > 16) flush();
        continue;
      }
      if (run < 0) run = row;
      lastChanged = row;
    }
    if (run >= 0) flush();
    this.drawn = true;
  }

  drawRows(firstRow, rowCount) {
    const { canvas, context } = this;
    if (this.scaler) {
      const { top, height } = this.scaler.scale(this.image.data, firstRow, rowCount);
      context.putImageData(this.scaler.image, 0, 0, 0, top, canvas.width, height);
      return;
    }
    const step = canvas.width / WIDTH;
    context.imageSmoothingEnabled = false;
    context.drawImage(this.source, 0, firstRow, WIDTH, rowCount, 0, firstRow * step, WIDTH * step, rowCount * step);
  }

  // The canvas at `width` x `height` device pixels, averaged to it (smooth) or a whole step.
  resize(width, height, smooth) {
    const { canvas } = this;
    if (canvas.width === width && canvas.height === height) return;
    canvas.width = width;  // a new size clears the canvas: it is drawn again whole
    canvas.height = height;
    this.scaler = smooth ? new AreaScaler(WIDTH, HEIGHT, width, height) : null;
    // Before the first frame the cleared canvas shows the black behind it, as the picture would.
    if (this.drawn) this.drawRows(0, HEIGHT);
  }

  // The 640 x 480 pixels the program drew, RGBA, as the canvas shows them at step 1.
  framePixels() {
    return this.sourceContext.getImageData(0, 0, WIDTH, HEIGHT).data;
  }
}

function rowEquals(a, atA, b, atB) {
  for (let i = 0; i < WIDTH; ++i) if (a[atA + i] !== b[atB + i]) return false;
  return true;
}

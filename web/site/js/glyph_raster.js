// Glyphs of code page 437 that the program's own font lacks (accented letters, Greek, symbols,
// control-code pictures), drawn once from the browser's monospace font at eight times the size
// and reduced to 8 x 8 cells by coverage.
import { CP437 } from './cp437.js';

const SCALE = 8;
const SIZE = 8 * SCALE;

// Rows 0-3 and 4-7 of the glyph of `character`, row 0 in the high byte, as the program takes them.
function rasterize(context, character) {
  context.clearRect(0, 0, SIZE, SIZE);
  context.fillText(character, SIZE / 2, 6.5 * SCALE);
  const alpha = context.getImageData(0, 0, SIZE, SIZE).data;
  const rows = [];
  for (let y = 0; y < 8; ++y) {
    let bits = 0;
    for (let x = 0; x < 8; ++x) {
      let covered = 0;
      for (let dy = 0; dy < SCALE; ++dy)
        for (let dx = 0; dx < SCALE; ++dx)
          covered += alpha[((y * SCALE + dy) * SIZE + x * SCALE + dx) * 4 + 3];
      if (covered / (SCALE * SCALE * 255) >= 0.35) bits |= 0x80 >> x;
    }
    rows.push(bits);
  }
  const word = (r) => ((r[0] << 24) | (r[1] << 16) | (r[2] << 8) | r[3]) >>> 0;
  return [word(rows.slice(0, 4)), word(rows.slice(4))];
}

// Hands the program every glyph it asks for.
export function supplyGlyphs(module) {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = SIZE;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.font = `${7 * SCALE}px monospace`;
  context.textAlign = 'center';
  context.textBaseline = 'alphabetic';
  context.fillStyle = '#fff';
  for (let byte = 0; byte < 256; ++byte) {
    if (!module._vampires_web_glyph_wanted(byte) || CP437[byte] === ' ') continue;
    const [top, bottom] = rasterize(context, CP437[byte]);
    module._vampires_web_set_glyph(byte, top, bottom);
  }
}

// The text screen as words for a person or a screen reader: the 25 rows of a screen dump (the
// scripted runs' form), each byte as the character code page 437 shows, blanks at the ends of
// rows left out.
import { CP437 } from './cp437.js';

export function screenRowsOf(dump) {
  return dump.split('\n').slice(1, 26).map((row) =>
    [...row].map((ch) => CP437[ch.charCodeAt(0) & 0xFF]).join('').replace(/[ \u00a0]+$/, ''));
}

export function screenTextOf(dump) {
  return screenRowsOf(dump).join('\n');
}

// What the program's text screen shows, read back from it: "cursor COLUMN ROW on|off", 25 rows of
// 80 characters and 25 rows of attribute bytes in hex, the form of the scripted runs' screen files.
export function screenDumpOf(module) {
  const cursor = module._vampires_web_cursor();
  const lines = [`cursor ${cursor & 0xFF} ${(cursor >> 8) & 0xFF} ${cursor >> 16 ? 'on' : 'off'}`];
  const attributes = [];
  for (let row = 1; row <= 25; ++row) {
    let text = '';
    let hex = '';
    for (let column = 1; column <= 80; ++column) {
      const cell = module._vampires_web_cell(column, row);
      text += String.fromCharCode(cell & 0xFF);
      hex += (cell >> 8).toString(16).padStart(2, '0');
    }
    lines.push(text);
    attributes.push(hex);
  }
  return [...lines, ...attributes].join('\n') + '\n';
}

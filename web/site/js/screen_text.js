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

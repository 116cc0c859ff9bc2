// Code page 437 in the page: the table comes from the terminal front-end's, written by the build.
import { CP437 } from './cp437_table.js';

export { CP437 };

const BYTE_OF = new Map([...CP437].map((ch, byte) => [ch, byte]).filter(([, byte]) => byte >= 0x80));

// The byte a typed character stands for: itself below 128, else its code page 437 byte, or null.
export function cp437ByteOf(character) {
  const code = character.codePointAt(0);
  if (code < 0x80) return code >= 0x20 && code < 0x7F ? code : null;
  return BYTE_OF.has(character) ? BYTE_OF.get(character) : null;
}

// Writes the page's code page 437 table (js/cp437_table.js) from the terminal front-end's, so that the
// two never differ: the 256 string literals of kGlyphs in frontends/terminal/cp437.cpp, each the
// UTF-8 of the character its byte shows.
//   node cp437_js.mjs CP437_CPP OUT_JS
import { readFileSync, writeFileSync } from 'node:fs';

const [source, out] = process.argv.slice(2);
const text = readFileSync(source, 'utf8');
const table = text.match(/kGlyphs\s*=\s*\{\{?([\s\S]*?)\}\}?;/);
if (!table) throw new Error(`${source}: no kGlyphs table`);

// A C++ string literal's bytes: plain characters (ASCII in this file), \xHH, \\ and \".
function bytesOf(literal) {
  const bytes = [];
  for (let i = 0; i < literal.length; ++i) {
    if (literal[i] !== '\\') {
      bytes.push(literal.charCodeAt(i));
    } else if (literal[i + 1] === 'x') {
      bytes.push(parseInt(literal.substr(i + 2, 2), 16));
      i += 3;
    } else {
      bytes.push(literal.charCodeAt(i + 1));
      i += 1;
    }
  }
  return Uint8Array.from(bytes);
}

const decoder = new TextDecoder('utf-8', { fatal: true });
const characters = [...table[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => decoder.decode(bytesOf(m[1])));
if (characters.length !== 256 || characters.some((c) => [...c].length !== 1))
  throw new Error(`${source}: kGlyphs should hold 256 single characters, not ${characters.length}`);

const escaped = (c) => (c >= ' ' && c <= '~' ? (c === "'" || c === '\\' ? `\\${c}` : c)
  : `\\u${c.codePointAt(0).toString(16).padStart(4, '0')}`);
const rows = [];
for (let row = 0; row < 16; ++row) rows.push(`  '${characters.slice(row * 16, row * 16 + 16).map(escaped).join('')}'`);

writeFileSync(out, `// Written by the build from the table of frontends/terminal/cp437.cpp: edit that one.
// Code page 437: the character each byte shows (0x01-0x1F and 0x7F are the PC's pictures for the
// control codes; 0x00 and 0xFF show as blanks).
export const CP437 = [
${rows.join(',\n')},
].join('');
`);

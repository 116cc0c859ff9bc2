// The site's icons, drawn from one picture: a white-on-blue "V" of the 8 x 8 font with a cyan
// underline, as the programs' screens colour their titles. Writes icons/icon-192.png,
// icons/icon-512.png, icons/icon.svg and favicon.ico (a 32 x 32 PNG inside) into the site.
//   node make_icons.mjs SITE_DIR
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

// 8 x 8 cells: '#' the letter, '=' the underline, '.' the background.
const PICTURE = [
  '##....##',
  '##....##',
  '.##..##.',
  '.##..##.',
  '..####..',
  '...##...',
  '........',
  '.======.',
];
const COLOURS = { '.': [0x00, 0x00, 0xaa], '#': [0xff, 0xff, 0xff], '=': [0x55, 0xff, 0xff] };

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(type, 4, 'latin1');
  body.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
  return out;
}

// The picture at `size` pixels square, each cell a square of size / 8.
function png(size) {
  const cell = size / 8;
  const raw = Buffer.alloc((size * 3 + 1) * size);
  for (let y = 0; y < size; ++y) {
    raw[y * (size * 3 + 1)] = 0;  // no filter
    for (let x = 0; x < size; ++x) {
      const colour = COLOURS[PICTURE[Math.floor(y / cell)][Math.floor(x / cell)]];
      raw.set(colour, y * (size * 3 + 1) + 1 + x * 3);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits a channel
  header[9] = 2;  // truecolour
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0)),
  ]);
}

// An icon file holding one PNG image.
function ico(image, size) {
  const header = Buffer.alloc(22);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);  // an icon
  header.writeUInt16LE(1, 4);  // one image
  header[6] = size;
  header[7] = size;
  header.writeUInt16LE(1, 10);   // colour planes
  header.writeUInt16LE(32, 12);  // bits a pixel
  header.writeUInt32LE(image.length, 14);
  header.writeUInt32LE(22, 18);
  return Buffer.concat([header, image]);
}

function svg() {
  const rects = [];
  PICTURE.forEach((row, y) => [...row].forEach((c, x) => {
    if (c !== '.') rects.push(`<rect x="${x}" y="${y}" width="1" height="1" fill="rgb(${COLOURS[c]})"/>`);
  }));
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8" shape-rendering="crispEdges">` +
    `<rect width="8" height="8" fill="rgb(${COLOURS['.']})"/>${rects.join('')}</svg>\n`;
}

const site = process.argv[2];
mkdirSync(join(site, 'icons'), { recursive: true });
writeFileSync(join(site, 'icons', 'icon-192.png'), png(192));
writeFileSync(join(site, 'icons', 'icon-512.png'), png(512));
writeFileSync(join(site, 'icons', 'icon.svg'), svg());
writeFileSync(join(site, 'favicon.ico'), ico(png(32), 32));

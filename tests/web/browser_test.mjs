// The web edition in a headless browser (Chromium or Firefox ESR), checked against the scripted
// runs of the native programs: the same screens cell for cell and colour for colour, the plot
// pixel for pixel, keys typed into the page driving the programs, and Ctrl-C ending a run with
// status 255 on the page.
//   node browser_test.mjs --site DIR --run DIR [--browser chromium|firefox] [--executable PATH]
// --site: the built site (build-web/site); --run: the native build's run folder (programs, data).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import { keyEvent, launchBrowser, serveFolder } from './browser_harness.mjs';
import { decodePng } from './png_decode.mjs';
import { scriptedRun as nativeRun } from './scripted_runs.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string' }, run: { type: 'string' },
    browser: { type: 'string', default: 'chromium' }, executable: { type: 'string' },
    // Served with the headers of cross-origin isolation: the program runs in a Web Worker.
    isolated: { type: 'boolean', default: false },
  },
});
const BROWSER = options.browser;
options.executable ||= BROWSER === 'firefox' ? '/usr/bin/firefox-esr' : '/usr/bin/chromium';
assert.ok(options.site && options.run, 'usage: browser_test.mjs --site DIR --run DIR');
options.site = resolve(options.site);
options.run = resolve(options.run);

// The suite's programs, from the table the build wrote into the site.
const { PROGRAM_LIST } = await import(pathToFileURL(join(options.site, 'js/program_table.js')));
const PROGRAM_NAMES = PROGRAM_LIST.map((p) => p.name);

const PC_PALETTE = [
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
];
const TEXT_TOP = 40;  // the text screen's 400 rows sit in the middle of the 480
const NUM1 = '987654321987654321';
const NUM2 = '987654321990754300';  // the entry screen's worked example

let browser;
let site;
const scratch = mkdtempSync(join(tmpdir(), 'vampires-web-test-'));

before(async () => {
  site = await serveFolder(options.site, { isolated: options.isolated });
  browser = await launchBrowser(BROWSER, options.executable);
});
after(async () => {
  await browser?.close();
  site?.server.close();
  rmSync(scratch, { recursive: true, force: true });
});

// The screens of a scripted run of the native program: file names in order, read as bytes.
const scriptedRun = (program, keys) => nativeRun(options.run, scratch, program, keys);

// The page of `program`, at its default pace unless `pace` is given (as ?pace= takes it).
async function openProgram(program, pace = '') {
  const engine = options.isolated ? '&engine=worker' : '';
  await browser.open(`${site.url}/run.html?program=${program}${pace ? `&pace=${pace}` : ''}${engine}`);
  await browser.waitFor('window.vampiresPage && vampiresPage.keyWaits >= 1', `${program}'s first key wait`);
  assert.equal(await browser.evaluate('vampiresPage.engine'), options.isolated ? 'worker' : 'page', 'where the program runs');
}

const keyWaits = () => browser.evaluate('vampiresPage.keyWaits');

// Types one key and waits for the program's next key wait (or its end).
async function typeAndWaitForRead(name) {
  const waits = await keyWaits();
  await browser.press(keyEvent(name));
  await browser.waitFor(`vampiresPage.keyWaits > ${waits} || vampiresPage.outcome`, `the key wait after ${name}`);
}

const pageDump = () => browser.evaluate('vampiresPage.screenDump()');

// The canvas's 640 x 480 picture. At a whole step each pixel of the picture is a square of step x
// step canvas pixels of one colour; between whole steps the canvas holds the picture averaged to
// its size (classroom_test.mjs checks what is shown then), and the picture is the page's frame.
async function canvasPixels() {
  const base64 = await browser.evaluate(`(() => {
    const canvas = document.getElementById('screen');
    const step = canvas.width / 640;
    const full = Number.isInteger(step) ? canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data
                                        : vampiresPage.framePixels();
    const data = Number.isInteger(step) ? new Uint8ClampedArray(640 * 480 * 4) : full;
    for (let y = 0; y < 480 && data !== full; ++y) {
      for (let x = 0; x < 640; ++x) {
        const at = ((y * step) * canvas.width + x * step) * 4;
        for (let dy = 0; dy < step; ++dy)
          for (let dx = 0; dx < step; ++dx)
            for (let c = 0; c < 4; ++c)
              if (full[at + (dy * canvas.width + dx) * 4 + c] !== full[at + c]) throw new Error(\`canvas pixel (\${x},\${y}) is not one colour at step \${step}\`);
        data.set(full.subarray(at, at + 4), (y * 640 + x) * 4);
      }
    }
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  })()`);
  return Buffer.from(base64, 'base64');
}

// Each cell of the canvas shows its background and, where it has a visible character, its
// foreground, and no other colour; the cursor's cell may show the foreground on a blank.
function checkCanvasColours(pixels, dump, where) {
  const lines = dump.toString('latin1').split('\n');
  const [, cursorColumn, cursorRow, cursorState] = lines[0].split(' ');
  for (let row = 1; row <= 25; ++row) {
    for (let column = 1; column <= 80; ++column) {
      const attr = parseInt(lines[25 + row].substr((column - 1) * 2, 2), 16);
      const ch = lines[row].charCodeAt(column - 1);
      const foreground = PC_PALETTE[attr & 15];
      const background = PC_PALETTE[(attr >> 4) & 7];
      const seen = new Set();
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 8; ++x) {
          const at = ((TEXT_TOP + (row - 1) * 16 + y) * 640 + (column - 1) * 8 + x) * 4;
          seen.add((pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2]);
        }
      }
      const cursorHere = cursorState === 'on' && +cursorColumn === column && +cursorRow === row;
      const mayShowForeground = (ch !== 32 && ch !== 0 && ch !== 255) || cursorHere;
      const mustShowForeground = mayShowForeground && !(attr & 0x80) && !cursorHere && foreground !== background;
      const allowed = new Set([background, ...(mayShowForeground ? [foreground] : [])]);
      for (const colour of seen)
        assert.ok(allowed.has(colour), `${where}: cell (${column},${row}) shows colour ${colour.toString(16)}`);
      assert.ok(seen.has(background) || ch === 219, `${where}: cell (${column},${row}) lacks its background`);
      if (mustShowForeground) assert.ok(seen.has(foreground), `${where}: cell (${column},${row}) lacks its character`);
    }
  }
}

test('each program\'s first screen reads back as the scripted run\'s, text and colours', async () => {
  for (const program of PROGRAM_NAMES) {
    const native = scriptedRun(program, '');
    await openProgram(program);
    const dump = await pageDump();
    assert.equal(dump, native.read('0001.txt').toString('latin1'), `${program}: the first screen`);
    checkCanvasColours(await canvasPixels(), native.read('0001.txt'), program);
  }
});

// Splits a key script into keys as the scripted runs read it: characters and <Name>s.
const keysOf = (script) => script.match(/<[^>]+>|./g);

async function checkScreen(native, index, where) {
  const name = native.names[index];
  if (name.endsWith('.png')) {
    assert.ok(await browser.evaluate('vampiresPage.graphicsShown()'), `${where}: the page shows graphics`);
    const want = decodePng(native.read(name));
    const got = await canvasPixels();
    for (let i = 0; i < 640 * 480 * 4; ++i)
      if ((i & 3) !== 3 && got[i] !== want.rgba[i])
        assert.fail(`${where}: pixel (${(i >> 2) % 640},${Math.floor((i >> 2) / 640)}) differs from ${name}`);
  } else {
    assert.equal(await pageDump(), native.read(name).toString('latin1'), `${where}: ${name}`);
  }
}

// Text screens cell for cell, and the plots of explore6 and explore10 pixel for pixel.
test('key scripts typed into the page give the scripted runs\' screens, one at each key wait', async () => {
  const cases = [
    ['explore10', 'D  <Esc>P Q<Enter>'],  // listing pages, Esc, the plot of 108,625 pairs, credits
    ['explore6', 'P     Q<Enter>'],       // listing pages, the plot, credits
    ['longmul18', '12<BS>3<Esc>q<Enter> '],  // line editing, then q as Num1: the credits
  ];
  for (const [program, script] of cases) {
    const native = scriptedRun(program, script);
    const keys = keysOf(script);
    await openProgram(program);
    for (const [i, key] of keys.entries()) {
      await checkScreen(native, i, `${program} '${script}' before key ${i + 1}`);
      await typeAndWaitForRead(key === '<BS>' ? '<Backspace>' : key);
    }
    assert.equal(native.names.length, keys.length + 1, `${program}: the scripted run ends with the script`);
    await browser.waitFor('vampiresPage.outcome', `${program}'s end`);
    await checkScreen(native, keys.length, `${program} '${script}' at its end`);
  }
});

test('explore8: S starts the search in the page, Esc stops it and gives the menu back', async () => {
  const native = scriptedRun('explore8', 'S<after 1000><Esc>');
  await openProgram('explore8');
  await browser.press(keyEvent('S'));
  await browser.waitFor(`vampiresPage.screenDump().split('\\n')[25].startsWith('    <Esc> to quit')`,
                        'the search screen');
  await browser.press(keyEvent('<Esc>'));
  await browser.waitFor('vampiresPage.keyWaits >= 2', 'the menu after Esc');
  assert.equal(await pageDump(), native.read('0002.txt').toString('latin1'));
  assert.equal(await browser.evaluate(`vampiresPage.module.FS.analyzePath('/run/end.txt').exists`), false,
               'a search stopped early writes no end.txt');
});

test('explore8: a search run to its end writes end.txt, offered as a download when the program ends', async () => {
  const dir = join(scratch, 'explore8-full');
  mkdirSync(dir);
  execFileSync(join(options.run, 'explore8'), ['--keys', 'SQ<Enter>'], { cwd: dir, stdio: 'ignore' });
  const want = readFileSync(join(dir, 'end.txt'), 'latin1');
  await openProgram('explore8', 'full');
  await typeAndWaitForRead('S');  // the whole search, then the menu
  await typeAndWaitForRead('Q');  // the credits
  await typeAndWaitForRead('<Enter>');
  assert.deepEqual(await browser.evaluate('vampiresPage.outcome'), { status: 0, message: '' });
  const download = await browser.evaluate(`(async () => {
    const link = document.querySelector('#end-download a');
    return link && { name: link.download, text: await (await fetch(link.href)).text() };
  })()`);
  assert.deepEqual(download, { name: 'end.txt', text: want });
});

test('longmul18: the worked example typed into the page finds its vampire', async () => {
  const keys = [...NUM1, '<Enter>', ...NUM2, '<Enter>'];
  const native = scriptedRun('longmul18', keys.join(''));
  await openProgram('longmul18', 'full');
  for (const key of keys) await typeAndWaitForRead(key);
  const screen = `${String(keys.length + 1).padStart(4, '0')}.txt`;
  const want = native.read(screen).toString('latin1');
  assert.match(want, /VAMPIRE/);
  assert.equal(await pageDump(), want, 'the screen announcing the vampire');
});

test('the on-screen keys and the device keyboard drive the program as typed keys do', async () => {
  const native = scriptedRun('longmul18', '987<Esc>9');
  await openProgram('longmul18');
  await browser.evaluate(`document.querySelector('#keys button[title="the device keyboard"]').click()`);
  assert.equal(await browser.evaluate('document.activeElement.id'), 'typing');
  await browser.insertText('987');  // as a phone's keyboard types
  await browser.waitFor('vampiresPage.keyWaits >= 4', 'three typed characters');
  assert.equal(await pageDump(), native.read('0004.txt').toString('latin1'));
  for (const label of ['Esc', '9']) {
    const waits = await keyWaits();
    await browser.evaluate(`[...document.querySelectorAll('#keys button')].find((b) => b.textContent === '${label}').click()`);
    await browser.waitFor(`vampiresPage.keyWaits > ${waits}`, `the key wait after the ${label} button`);
  }
  assert.equal(await pageDump(), native.read('0006.txt').toString('latin1'));
});

test('the page\'s own thread is the engine unless the worker is asked for, on any host', async () => {
  await browser.open(`${site.url}/run.html?program=explore6`);
  await browser.waitFor('window.vampiresPage && vampiresPage.keyWaits >= 1', 'the first key wait');
  assert.equal(await browser.evaluate('vampiresPage.engine'), 'page');
});

test('a thousand keys typed while the program is held all reach it, in order', async () => {
  // Typed during a pause, none is read until the program goes on: far more than the worker's
  // ring holds. Each x is a key wait of the menu; Q, the last, then gives the credits.
  const native = scriptedRun('explore6', 'x'.repeat(1000) + 'Q');
  await openProgram('explore6');
  await browser.evaluate(`(() => {
    document.getElementById('pause').click();
    for (let i = 0; i < 1000; ++i) vampiresPage.typeKey(120);  // x
    vampiresPage.typeKey(81);  // Q
    document.getElementById('pause').click();
  })()`);
  await browser.waitFor('vampiresPage.keyWaits >= 1002 || vampiresPage.outcome', 'the credits after the thousand keys', 60000);
  assert.equal(await keyWaits(), 1002, 'one key wait a key, the credits last');
  assert.equal(await browser.evaluate('vampiresPage.screenDump()'), native.read(native.names[1001]).toString('latin1'),
               'the credits screen');
});

test('?pace= holds a program back as --pace does, and a bad pace is refused on the page', async () => {
  // longmul18 at a twentieth of its pace: one cycle a second, each adding one to Num2.
  await openProgram('longmul18', '0.05');
  for (const key of [...NUM1, '<Enter>', ...NUM2]) await typeAndWaitForRead(key);
  const start = await browser.evaluate('performance.now()');
  await browser.press(keyEvent('<Enter>'));  // the cycles begin, and poll without waiting
  await browser.evaluate('new Promise((resolve) => setTimeout(resolve, 1500))');
  const shownNum2 = (await pageDump()).split('\n')[3].substring(54, 72);
  const seconds = ((await browser.evaluate('performance.now()')) - start) / 1000;
  const cycles = Number(BigInt(shownNum2) - BigInt(NUM2));
  // The first cycle comes at once, then one a second; a busy machine may only make fewer.
  assert.ok(cycles >= 1 && cycles <= Math.floor(seconds) + 2, `${cycles} cycles in ${seconds} s at one a second`);

  await browser.open(`${site.url}/run.html?program=explore6&pace=fast`);
  await browser.waitFor('window.vampiresPage && vampiresPage.outcome', 'the refusal');
  assert.equal(await browser.evaluate('vampiresPage.outcome.status'), 2);
  assert.match(await browser.evaluate(`document.getElementById('end').innerText`),
               /pace must be 'full' or a positive number such as 2 or 0\.5, not 'fast'/);
});

test('Ctrl-C ends the program with status 255, shown on the page, and it can start again', async () => {
  const native = scriptedRun('explore8', '<Break>');
  await openProgram('explore8');
  await browser.press(keyEvent('<Ctrl-C>'));
  await browser.waitFor('vampiresPage.outcome !== null', 'the end of the run');
  assert.equal(await browser.evaluate('vampiresPage.outcome.status'), 255);
  assert.equal(await pageDump(), native.read(native.names.at(-1)).toString('latin1'), 'the screen with ^C');
  const shown = await browser.evaluate(`(() => {
    const panel = document.getElementById('end');
    return panel.hidden ? '' : panel.innerText;
  })()`);
  assert.match(shown, /exit status 255/);
  await browser.evaluate(`document.getElementById('again').click()`);
  await browser.waitFor('vampiresPage.running && vampiresPage.keyWaits >= 1', 'the second run');
  assert.equal(await pageDump(), native.read('0001.txt').toString('latin1'), 'the menu again');
});

test('a run-time error ends the run with its message shown on the page', async () => {
  const empty = join(scratch, 'empty');
  mkdirSync(empty);
  let nativeMessage = '';
  try {
    execFileSync(join(options.run, 'explore6'), ['--keys', 'P'], { cwd: empty, stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (error) {
    // The run-time error's line; the native program's hint of where it looked follows it.
    nativeMessage = error.stderr.toString().split('\n')[0];
  }
  assert.match(nativeMessage, /^Runtime error 2 at /);
  await openProgram('explore6');
  await browser.press(keyEvent('<Ctrl-C>'));
  await browser.waitFor('vampiresPage.outcome !== null', 'the end of the first run');
  await browser.evaluate('vampiresPage.dataArrived');  // fetched in the background
  await browser.evaluate(`vampiresPage.module.FS.unlink('/run/vamp6gph.dat')`);
  await browser.evaluate(`document.getElementById('again').click()`);
  await browser.waitFor('vampiresPage.running && vampiresPage.keyWaits >= 1', 'the second run');
  await browser.press(keyEvent('P'));
  await browser.waitFor('vampiresPage.outcome !== null', 'the run-time error');
  assert.deepEqual(await browser.evaluate('vampiresPage.outcome'), { status: 2, message: nativeMessage });
  const shown = await browser.evaluate(`document.getElementById('end').innerText`);
  assert.ok(shown.includes(nativeMessage), `the page shows "${nativeMessage}": ${shown}`);
});

test('the canvas grows by whole steps with the window and keeps 4:3', async () => {
  const cases = [
    { window: [1400, 1150], canvas: [1280, 960] },
    { window: [700, 700], canvas: [640, 480] },
    { window: [2100, 1700], canvas: [1920, 1440] },
    { window: [1400, 450], canvas: null },  // too low for 480 rows: smaller, still 4:3
  ];
  const phone = { width: 390, height: 800, deviceScaleFactor: 3 };
  await openProgram('explore6');
  for (const { window: [width, height], canvas } of cases) {
    await browser.setViewport({ width, height, deviceScaleFactor: 1 });
    await browser.evaluate('new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))');
    const [w, h] = await browser.evaluate(`(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return [box.width, box.height];
    })()`);
    if (canvas) assert.deepEqual([w, h], canvas, `window ${width}x${height}`);
    else assert.ok(w < 640 && Math.abs(w * 3 - h * 4) < 1, `window ${width}x${height}: ${w}x${h}`);
  }
  // A phone: 1170 device pixels across, where one whole step (640) would waste nearly half.
  await browser.setViewport(phone);
  await browser.evaluate('new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))');
  const phoneWidth = await browser.evaluate(`document.getElementById('screen').getBoundingClientRect().width`);
  assert.ok(phoneWidth > 300 && phoneWidth <= 390, `on a phone the canvas is ${phoneWidth} wide`);
  await browser.setViewport(null);
});

test('the landing page links the four programs and shows their keys', async () => {
  await browser.open(`${site.url}/`);
  const links = await browser.evaluate(`[...document.querySelectorAll('a')].map((a) => a.getAttribute('href'))`);
  for (const program of PROGRAM_NAMES)
    assert.ok(links.includes(`run.html?program=${program}`), `a link to ${program}`);
  // Each program's description as the registry gives it, and the keys of the tables.
  const text = (await browser.evaluate('document.body.innerText')).replace(/\s+/g, ' ');
  for (const program of PROGRAM_LIST) {
    assert.ok(text.includes(program.description), `${program.name}: ${program.description}`);
  }
  for (const words of ['Ctrl+C', 'Q or Esc', 'Esc during the cycles', 'Backspace']) assert.ok(text.includes(words), words);
});

process.on('exit', () => { if (existsSync(scratch)) rmSync(scratch, { recursive: true, force: true }); });

// The web edition as a class meets it, in a headless browser (Chromium or Firefox ESR): crisp and
// legible at the common window sizes and on phones, within the window; offline after one visit;
// clear where it cannot run (a file, no JavaScript); the page's controls reached from the
// keyboard; bad program names answered with the list of programs; the data files fetched
// compressed and behind the first screen; the teacher's aids.
//   node classroom_test.mjs --site DIR --run DIR [--browser chromium|firefox] [--executable PATH]
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import { parseArgs } from 'node:util';

import { keyEvent, launchBrowser, serveFolder } from './browser_harness.mjs';
import { decodePng } from './png_decode.mjs';
import { areaAverage, compareToReference } from './picture_compare.mjs';
import { columnEdges } from '../../web/site/js/area_scale.js';
import { scriptedRun as nativeRun } from './scripted_runs.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string' }, run: { type: 'string' },
    browser: { type: 'string', default: 'chromium' }, executable: { type: 'string' },
    isolated: { type: 'boolean', default: false },  // the program in a Web Worker
  },
});
assert.ok(options.site && options.run, 'usage: classroom_test.mjs --site DIR --run DIR');
const BROWSER = options.browser;
options.executable ||= BROWSER === 'firefox' ? '/usr/bin/firefox-esr' : '/usr/bin/chromium';
options.site = resolve(options.site);
options.run = resolve(options.run);

const { CP437 } = await import(pathToFileURL(join(options.site, 'js', 'cp437_table.js')));
const { PROGRAM_LIST } = await import(pathToFileURL(join(options.site, 'js', 'program_table.js')));
const PROGRAM_NAMES = PROGRAM_LIST.map((p) => p.name);

let browser;
let site;
const scratch = mkdtempSync(join(tmpdir(), 'vampires-classroom-test-'));
const scriptedRun = (program, keys) => nativeRun(options.run, scratch, program, keys);

before(async () => {
  site = await serveFolder(options.site, { isolated: options.isolated });
  browser = await launchBrowser(BROWSER, options.executable);
});
after(async () => {
  await browser?.close();
  site?.server.close();
  rmSync(scratch, { recursive: true, force: true });
});

async function openProgram(program, { pace = '', url = site.url } = {}) {
  const engine = options.isolated ? '&engine=worker' : '';
  await browser.open(`${url}/run.html?program=${program}${pace ? `&pace=${pace}` : ''}${engine}`);
  await browser.waitFor('window.vampiresPage && vampiresPage.keyWaits >= 1', `${program}'s first key wait`);
}

async function typeAndWaitForRead(name) {
  const waits = await browser.evaluate('vampiresPage.keyWaits');
  await browser.press(keyEvent(name));
  await browser.waitFor(`vampiresPage.keyWaits > ${waits} || vampiresPage.outcome`, `the key wait after ${name}`);
}

const settle = () => browser.evaluate('new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 50))))');

// A screen file's rows as the page's text copy shows them: code page 437 characters, no blanks at
// the ends of rows.
function screenText(screenFile) {
  return screenFile.toString('latin1').split('\n').slice(1, 26)
    .map((row) => [...row].map((ch) => CP437[ch.charCodeAt(0)]).join('').replace(/[ \u00a0]+$/, '')).join('\n');
}

const mirroredText = async () => {
  await browser.waitFor('vampiresPage.mirroredWaits === vampiresPage.keyWaits', 'the screen text of this key wait');
  return browser.evaluate(`document.getElementById('screen-text').textContent`);
};

// How the page shows the canvas: its box in CSS pixels, its backing store, the window and page.
const layout = () => browser.evaluate(`(() => {
  const canvas = document.getElementById('screen');
  const box = canvas.getBoundingClientRect();
  return {
    box: { left: box.left, top: box.top, width: box.width, height: box.height },
    backing: [canvas.width, canvas.height], ratio: devicePixelRatio,
    window: [innerWidth, innerHeight],
    page: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
    smooth: canvas.classList.contains('smooth'),
  };
})()`);

// The program's 640 x 480 frame (RGBA) and the canvas's own pixels (through a PNG: a screen of
// text packs small), taken in one go.
async function pictureNow() {
  const { frame, url } = await browser.evaluate(`(() => {
    const data = vampiresPage.framePixels();
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { frame: btoa(text), url: document.getElementById('screen').toDataURL('image/png') };
  })()`);
  return { frame: Buffer.from(frame, 'base64'), backing: decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64')) };
}

// The pixels of `shot` ({width, height, rgba}) at (left, top) that differ from `image`'s.
function differingPixels(shot, left, top, image) {
  let count = 0;
  for (let y = 0; y < image.height; ++y) {
    for (let x = 0; x < image.width; ++x) {
      const a = ((top + y) * shot.width + left + x) * 4;
      const b = (y * image.width + x) * 4;
      if (shot.rgba[a] !== image.rgba[b] || shot.rgba[a + 1] !== image.rgba[b + 1] || shot.rgba[a + 2] !== image.rgba[b + 2]) ++count;
    }
  }
  return count;
}

// The picture as the browser shows it, in device pixels: the canvas at a CSS size and place that
// layout holds exactly, on whole device pixels, inside the window, and shown pixel for pixel (a
// browser that resamples it changes strokes' widths); its pixels the program's frame, each a whole
// step of it or the area average of what it covers (a dropped or unevenly doubled row or column of
// a stroke is far from that). With the canvas focused, its ring lies outside the picture.
async function checkShownPicture(where, { focused = false } = {}) {
  if (focused) await browser.evaluate(`document.getElementById('screen').focus()`);
  else await browser.evaluate('document.activeElement.blur()');
  const shown = await layout();
  const { box, ratio } = shown;
  assert.ok(shown.page[0] <= shown.window[0] && shown.page[1] <= shown.window[1],
            `${where}: the page (${shown.page}) overflows the window (${shown.window})`);
  assert.ok(box.left >= -0.01 && box.top >= -0.01 && box.left + box.width <= shown.window[0] + 0.01 &&
            box.top + box.height <= shown.window[1] + 0.01, `${where}: the canvas is cut at the window's edge`);
  const device = (css) => Math.round(css * ratio * 1000) / 1000;
  const [left, top, width, height] = [box.left, box.top, box.width, box.height].map(device);
  assert.ok([left, top, width, height].every(Number.isInteger),
            `${where}: the canvas stands on whole device pixels: ${[left, top, width, height]} at ${ratio}x`);
  assert.equal(width * 3, height * 4, `${where}: ${width} x ${height} device pixels is not 4:3`);
  assert.deepEqual(shown.backing, [width, height], `${where}: the canvas's pixels are the shown ones`);
  if (!shown.smooth) assert.ok(Number.isInteger(width / 640), `${where}: a whole step, not ${width / 640}`);
  else assert.ok(Math.floor(width / 640) < 0.85 * (width / 640) || !Number.isInteger((640 * Math.floor(width / 640)) / ratio * 4),
                 `${where}: ${width / 640} should be a whole step`);

  // A blinking cursor changes the picture now and then: the picture and the screenshot are taken
  // again until the picture is the same before and after the screenshot.
  let frame, backing, screenshot;
  for (let attempt = 0; attempt < 5; ++attempt) {
    ({ frame, backing } = await pictureNow());
    screenshot = decodePng(await browser.screenshot());
    if (frame.equals((await pictureNow()).frame)) break;
  }
  const reference = areaAverage(frame, 640, 480, width, height, columnEdges(640, width));
  const content = compareToReference(backing, 0, 0, reference, width, height);
  assert.ok(content.maxDiff <= 1, `${where}: the canvas's pixels are not the frame's average: ${JSON.stringify(content)}`);
  assert.ok(Math.abs(screenshot.width - shown.window[0] * ratio) < 1, `${where}: the screenshot (${screenshot.width}) is in device pixels`);
  const differing = differingPixels(screenshot, left, top, backing);
  assert.equal(differing, 0, `${where}: ${differing} of the ${width * height} shown pixels are not the canvas's`);
  if (focused && await pageHasFocus()) {
    // The ring (#ffff55) between 1 and 4 CSS pixels outside the picture's corner.
    const out = Math.round(2.5 * ratio);
    const at = ((top - out) * screenshot.width + left - out) * 4;
    assert.deepEqual([...screenshot.rgba.subarray(at, at + 3)], [255, 255, 85], `${where}: the focus ring around the picture`);
  }
  return shown;
}

// The issue's table of windows (CSS pixels at a device pixel ratio), and more met in class.
const VIEWPORTS = [
  [320, 240, 1], [560, 420, 1], [390, 844, 3], [768, 1024, 2], [1097, 617, 1.75], [1600, 900, 1.2],
  [1920, 1080, 1], [1920, 1080, 2],
  [1280, 800, 1], [1366, 768, 1], [1024, 768, 2], [500, 700, 1], [844, 390, 3], [320, 568, 2],
].map(([width, height, deviceScaleFactor]) => ({ width, height, deviceScaleFactor }));
const named = ({ width, height, deviceScaleFactor }) => `${width} x ${height} at ${deviceScaleFactor}x`;

// explore6's listing of the 148 pairs (a screen of digits) and its plot, with its labels.
test('every window size: shown pixel for pixel, whole steps or evenly averaged, inside the window', async () => {
  try {
    for (const viewport of VIEWPORTS) {
      await browser.setViewport(viewport);
      await openProgram('explore6');
      const where = named(viewport);
      await typeAndWaitForRead('P');  // the first page of the listing
      await settle();
      await checkShownPicture(`${where}, the listing`, { focused: true });
      for (let page = 0; page < 4 && !(await browser.evaluate('vampiresPage.graphicsShown()')); ++page)
        await typeAndWaitForRead(' ');
      assert.ok(await browser.evaluate('vampiresPage.graphicsShown()'), `${where}: the plot`);
      await settle();
      await checkShownPicture(`${where}, the plot`);
    }
  } finally {
    await browser.setViewport(null);
  }
});

// Every button and link of the page where a finger or a mouse reaches it: inside the window and
// the topmost thing at its centre (not clipped by a box around it, not under another).
const unreachableControls = () => browser.evaluate(`[...document.querySelectorAll('button, a[href]')]
  .filter((e) => !e.closest('[hidden]') && getComputedStyle(e).display !== 'none' && e.getClientRects().length)
  .filter((e) => {
    const box = e.getBoundingClientRect();
    if (box.left < -0.5 || box.top < -0.5 || box.right > innerWidth + 0.5 || box.bottom > innerHeight + 0.5) return true;
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return !(hit && e.contains(hit));
  }).map((e) => e.textContent.trim() || e.id)`);

// The centre of the on-screen key whose text is `label`, in CSS pixels.
const keyCentre = (label) => browser.evaluate(`(() => {
  const key = [...document.querySelectorAll('#keys button')].find((b) => b.textContent === ${JSON.stringify(label)});
  const box = key.getBoundingClientRect();
  return [box.left + box.width / 2, box.top + box.height / 2];
})()`);

async function clickKeyAndWait(label) {
  const waits = await browser.evaluate('vampiresPage.keyWaits');
  await browser.click(...(await keyCentre(label)));
  await browser.waitFor(`vampiresPage.keyWaits > ${waits} || vampiresPage.outcome`, `the key wait after the key ${label}`);
}

test('every window size: each program starts, all its controls in reach, its keys drive it', async () => {
  const plot = scriptedRun('explore6', 'P');
  const digits = scriptedRun('longmul18', '12');
  try {
    for (const viewport of VIEWPORTS) {
      await browser.setViewport(viewport);
      for (const program of PROGRAM_NAMES) {
        const where = `${named(viewport)}, ${program}`;
        await openProgram(program);
        await settle();
        assert.deepEqual(await unreachableControls(), [], `${where}: controls out of reach`);
        const fit = await browser.evaluate('vampiresPage.fit');
        assert.ok(fit.cssHeight >= Math.min(240, viewport.height / 4), `${where}: the picture is ${fit.cssWidth} x ${fit.cssHeight}`);
      }
      // The keys, clicked where they are shown, drive the programs.
      await openProgram('explore6');
      await clickKeyAndWait('P Plot');
      assert.equal(await browser.evaluate('vampiresPage.screenDump()'), plot.read('0002.txt').toString('latin1'), named(viewport));
      await openProgram('longmul18');
      for (const digit of '12') await clickKeyAndWait(digit);
      assert.equal(await browser.evaluate('vampiresPage.screenDump()'), digits.read('0003.txt').toString('latin1'), named(viewport));
    }
  } finally {
    await browser.setViewport(null);
  }
});

test('a resize at any moment keeps the whole picture: before the first frame, during a search', async () => {
  try {
    await browser.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
    await browser.open(`${site.url}/run.html?program=explore6`);
    await browser.setViewport({ width: 300, height: 500, deviceScaleFactor: 1 });  // at once, before the first frame
    await browser.waitFor('window.vampiresPage && vampiresPage.keyWaits >= 1', 'the first key wait');
    await settle();
    await checkShownPicture('resized before the first frame');
    await browser.press(keyEvent('S'));  // a search at its own pace: the screen changes all the time
    await browser.waitFor(`vampiresPage.screenDump().includes('<Esc>')`, 'the search');
    for (const viewport of [...VIEWPORTS, { width: 300, height: 500, deviceScaleFactor: 1 }]) await browser.setViewport(viewport);
    await typeAndWaitForRead('<Esc>');  // the search stops and waits for a key: the picture is still
    await settle();
    await checkShownPicture('300 x 500 after resizes during a search');
  } finally {
    await browser.setViewport(null);
  }
});

// Headless Firefox never gives its page the window's focus, and so denies full screen (and
// shows no focus ring): those checks need a page with focus, as Chromium's is.
const pageHasFocus = () => browser.evaluate('document.hasFocus()');

test('full screen: the picture by the same rule, and the keys and pace buttons beside it', async (t) => {
  await browser.setViewport({ width: 1280, height: 800 });
  try {
    await openProgram('explore6');  // its menu: no blinking cursor
    if (!(await pageHasFocus())) {
      t.skip(`${BROWSER} gives the headless page no focus, so no full screen; checked in Chromium`);
      return;
    }
    await browser.evaluate(`document.getElementById('fullscreen').focus()`);
    await browser.press(keyEvent('<Enter>'));  // a person's press, which full screen needs
    await browser.waitFor(`document.fullscreenElement === document.documentElement`, 'full screen');
    await settle();
    const shown = await checkShownPicture('full screen');
    assert.ok(shown.window[0] >= 1280 && shown.window[1] >= 800, `full screen fills the screen: ${shown.window}`);
    assert.deepEqual(await unreachableControls(), [], 'full screen: controls out of reach');
    const controls = await browser.evaluate(`[...document.querySelectorAll('#keys button, #pace button')].length`);
    assert.ok(controls >= 10, `full screen: the keys and the pace buttons (${controls})`);
    await clickKeyAndWait('P Plot');  // they work there
    assert.equal(await browser.evaluate('vampiresPage.screenDump()'), scriptedRun('explore6', 'P').read('0002.txt').toString('latin1'));
    await browser.evaluate('document.exitFullscreen()');
  } finally {
    await browser.setViewport(null);
  }
});

test('offline: after one visit, each file fetched once, the program runs with the network gone', async () => {
  const own = await serveFolder(options.site, { isolated: options.isolated });  // a fresh cache
  const native = scriptedRun('explore6', 'P');
  try {
    await openProgram('explore6', { url: own.url });
    await browser.evaluate(`(async () => {
      const registration = await navigator.serviceWorker.ready;
      while (registration.active.state !== 'activated') await new Promise((r) => setTimeout(r, 20));
      await vampiresPage.dataKept;
    })()`);
    // The service worker took its copies from what the page had fetched; it kept neither the
    // other programs' data nor the worker's program.
    // (The tab's icon is the browser's own to fetch, as often as it likes: Chromium asks twice.)
    const fetched = own.requests.filter((path) => path !== '/sw.js' && !/^\/(icons\/|favicon)/.test(path));
    const twice = fetched.filter((path, i) => fetched.indexOf(path) !== i);
    assert.deepEqual(twice, [], `fetched twice: ${twice}`);
    const unneeded = fetched.filter((path) => /^\/data\/(?!vamp6gph\.dat\.gz$)|^\/vampires_worker\./.test(path));
    assert.deepEqual(unneeded, [], 'nothing explore6 does not need');
    await own.stop();
    await browser.setOffline(true);
    await openProgram('explore6', { url: own.url });
    assert.equal(await browser.evaluate('vampiresPage.screenDump()'), native.read('0001.txt').toString('latin1'));
    await typeAndWaitForRead('P');  // its data file, from the kept copy
    assert.equal(await browser.evaluate('vampiresPage.screenDump()'), native.read('0002.txt').toString('latin1'));
  } finally {
    await browser.setOffline(false);
    await own.stop();
  }
});

test('a new build takes over on the first load after it is served, and the page says so', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'vampires-site-'));
  cpSync(options.site, copy, { recursive: true });
  const own = await serveFolder(copy, { isolated: options.isolated });
  try {
    await openProgram('explore6', { url: own.url });
    await browser.evaluate(`(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 20));
    })()`);
    // The next build on the server: another style sheet, and so another service worker.
    appendFileSync(join(copy, 'css/site.css'), '\n:root { --build: next; }\n');
    const sw = readFileSync(join(copy, 'sw.js'), 'utf8');
    writeFileSync(join(copy, 'sw.js'), sw.replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-next'"));
    await browser.open(`${own.url}/run.html?program=explore6${options.isolated ? '&engine=worker' : ''}`);
    // The page loads again once the new build has taken charge: asked across that reload.
    const deadline = Date.now() + 30000;
    let note = null;
    while (!note && Date.now() < deadline) {
      note = await browser.evaluate(`document.getElementById('update-note')?.textContent ?? null`).catch(() => null);
      if (!note) await new Promise((r) => setTimeout(r, 200));
    }
    assert.match(note ?? '', /updated to the new version/, 'the note of the update');
    await browser.waitFor('window.vampiresPage && vampiresPage.keyWaits >= 1', 'the first key wait');
    assert.equal(await browser.evaluate(`getComputedStyle(document.documentElement).getPropertyValue('--build').trim()`),
                 'next', 'the new build\'s style sheet');
  } finally {
    await own.stop();
    rmSync(copy, { recursive: true, force: true });
  }
});

test('opened as a file: says it must be served, and how', async () => {
  await browser.open(pathToFileURL(join(options.site, 'run.html')).href);
  await browser.waitFor(`document.getElementById('served-only') !== null`, 'the served-only message');
  const text = await browser.evaluate(`document.getElementById('served-only').innerText`);
  assert.match(text, /must be served by a web server/);
  assert.match(text, /python3 -m http\.server/);
});

test('without JavaScript: the noscript message', async () => {
  // A frame whose scripts are off (sandboxed without allow-scripts) shows the page as a browser
  // with JavaScript switched off does.
  await browser.open(`${site.url}/index.html`);
  const text = await browser.evaluate(`new Promise((resolve) => {
    const frame = document.createElement('iframe');
    frame.sandbox = 'allow-same-origin';
    frame.src = 'run.html?program=explore6';
    frame.onload = () => {
      const message = frame.contentDocument.querySelector('.cannot-run');
      resolve(message ? message.innerText : '');
    };
    document.body.append(frame);
  })`);
  assert.match(text, /JavaScript, which is switched\s+off/);
});

test('keyboard: Tab leaves the canvas, reaches "all programs" and the download; Enter saves end.txt', async () => {
  const dir = join(scratch, 'explore8-full');
  mkdirSync(dir);
  execFileSync(join(options.run, 'explore8'), ['--keys', 'SQ<Enter>'], { cwd: dir, stdio: 'ignore' });
  const want = readFileSync(join(dir, 'end.txt'), 'latin1');
  const downloads = await browser.setDownloadFolder(join(scratch, 'downloads'));
  rmSync(join(downloads, 'end.txt'), { force: true });

  await openProgram('explore8', { pace: 'full' });
  const focused = () => browser.evaluate(`(() => {
    const e = document.activeElement;
    return { id: e.id, href: e.getAttribute('href'), text: e.textContent.trim(), outline: getComputedStyle(e).outlineStyle };
  })()`);
  assert.equal((await focused()).id, 'screen');
  const waits = await browser.evaluate('vampiresPage.keyWaits');
  await browser.press({ key: 'Tab', code: 'Tab', keyCode: 9 });
  const next = await focused();
  assert.notEqual(next.id, 'screen', 'Tab moves the focus off the canvas');
  if (await pageHasFocus()) assert.notEqual(next.outline, 'none', 'the focused control shows a ring');
  assert.equal(await browser.evaluate('vampiresPage.keyWaits'), waits, 'the program got no Tab');

  await browser.evaluate(`document.getElementById('screen').focus()`);
  for (const key of ['S', 'Q', '<Enter>']) await typeAndWaitForRead(key);
  assert.deepEqual(await browser.evaluate('vampiresPage.outcome'), { status: 0, message: '' });
  const seen = [];
  for (let i = 0; i < 40 && !seen.some((e) => e.text === 'Download end.txt'); ++i) {
    await browser.press({ key: 'Tab', code: 'Tab', keyCode: 9 });
    seen.push(await focused());
  }
  assert.ok(seen.some((e) => e.href === 'index.html'), `Tab reaches "all programs": ${JSON.stringify(seen)}`);
  assert.ok(!seen.some((e) => e.id === 'typing'), `Tab passes the device keyboard's hidden field: ${JSON.stringify(seen)}`);
  assert.equal(seen.at(-1).text, 'Download end.txt', `Tab reaches the download: ${JSON.stringify(seen)}`);
  await browser.press(keyEvent('<Enter>'));
  const saved = join(downloads, 'end.txt');
  for (let i = 0; i < 200 && !existsSync(saved); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.ok(existsSync(saved), 'Enter on the download saves end.txt');
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(readFileSync(saved, 'latin1'), want);
  assert.equal(await browser.evaluate('vampiresPage.running'), false, 'Enter on the link starts no run');
});

test('a name that is no program, however it is spelt, gets the list of the programs', async () => {
  for (const name of ['nosuch', '__proto__', 'constructor', 'toString', 'hasOwnProperty', 'valueOf', 'EXPLORE6']) {
    await browser.open(`${site.url}/run.html?program=${encodeURIComponent(name)}`);
    await browser.waitFor('window.vampiresPage && vampiresPage.outcome !== null', `the answer to ${name}`);
    const shown = await browser.evaluate(`({
      text: document.getElementById('unknown').innerText,
      hidden: document.getElementById('unknown').hidden,
      links: [...document.querySelectorAll('#program-list a')].map((a) => a.getAttribute('href')),
      shownParts: ['tools', 'side', 'screen'].filter((id) => getComputedStyle(document.getElementById(id)).display !== 'none'),
    })`);
    assert.deepEqual(shown.shownParts, [], `${name}: no tools, keys or screen for no program`);
    assert.equal(shown.hidden, false, name);
    assert.ok(shown.text.includes(`There is no program named "${name}"`), `${name}: ${shown.text}`);
    assert.deepEqual(shown.links, PROGRAM_NAMES.map((p) => `run.html?program=${p}`), name);
  }
});

test('explore10: the menu before the data file arrives, which comes compressed; the screen text', async () => {
  let release;
  const held = new Promise((r) => { release = r; });
  const own = await serveFolder(options.site, {
    isolated: options.isolated, hold: (path) => (path === '/data/vamp10gh.txt.gz' ? held : null),
  });
  try {
    const native = scriptedRun('explore10', 'D');
    await openProgram('explore10', { url: own.url });
    assert.ok(own.requests.includes('/data/vamp10gh.txt.gz'), `the compressed file is asked for: ${own.requests}`);
    assert.ok(!own.requests.includes('/data/vamp10gh.txt'), 'the plain file is not');
    assert.equal(await mirroredText(), screenText(native.read('0001.txt')), 'the menu as text');
    await typeAndWaitForRead('D');
    assert.equal(await mirroredText(), screenText(native.read('0002.txt')), 'the listing as text');
    await typeAndWaitForRead('<Esc>');
    await browser.press(keyEvent('P'));  // the program waits for the file, which is still held
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await browser.evaluate('vampiresPage.graphicsShown()'), false, 'no plot before its data');
    assert.match(await browser.evaluate(`document.getElementById('status').textContent`), /fetching vamp10gh\.txt/,
                 'the page says what the program waits for');
    release();
    await browser.waitFor('vampiresPage.graphicsShown()', 'the plot once the file has arrived');
  } finally {
    release();
    await own.stop();
  }
});

test('the screen text follows a running search, a few times a second, in a polite live region', async () => {
  await openProgram('explore6');
  assert.equal(await browser.evaluate(`document.getElementById('screen-text').getAttribute('aria-live')`), 'polite');
  await browser.press(keyEvent('S'));
  await browser.waitFor(`vampiresPage.screenDump().includes('<Esc>')`, 'the search');
  const waits = await browser.evaluate('vampiresPage.keyWaits');
  // Three seconds of the search (it takes half a minute): each batch of changes to the text, and
  // the texts it showed.
  const watched = await browser.evaluate(`new Promise((resolve) => {
    const element = document.getElementById('screen-text');
    const texts = new Set();
    let batches = 0;
    const observer = new MutationObserver(() => { batches += 1; texts.add(element.textContent); });
    observer.observe(element, { childList: true, characterData: true, subtree: true });
    setTimeout(() => { observer.disconnect(); resolve({ batches, texts: texts.size }); }, 3000);
  })`);
  assert.equal(await browser.evaluate('vampiresPage.keyWaits'), waits, 'still searching, no key wait');
  assert.ok(watched.texts >= 3, `the text follows the search: ${JSON.stringify(watched)}`);
  assert.ok(watched.batches <= 3000 / 300 + 2, `at most a few refreshes a second: ${JSON.stringify(watched)}`);
  // The copy button gives the screen as it is at the press, not the menu of the last key wait.
  const pressed = await browser.evaluate(`(() => {
    document.getElementById('copy').click();
    return { screen: vampiresPage.screenDump(), mirror: document.getElementById('screen-text').textContent };
  })()`);
  const shown = screenText(Buffer.from(pressed.screen, 'latin1'));
  assert.equal(pressed.mirror, shown, 'the text at the press is the screen');
  await browser.waitFor('vampiresPage.copied !== null', 'the copy');
  assert.equal(await browser.evaluate('vampiresPage.copied'), shown);
  assert.match(shown, /<Esc>/, 'the search screen, not the menu');
});

// The pair explore6's search is at, as its top row shows it ("a x b"), counted from the first.
const pairIndex = (dump) => {
  const [, a, b] = dump.split('\n')[1].match(/(\d{3}) x (\d{3}) =/).map(Number);
  let index = 0;
  for (let first = 100; first < a; ++first) index += 1000 - first;
  return index + b - a;
};

test('a hidden tab keeps the pace: explore6 searches as many pairs a second hidden as shown', async () => {
  await openProgram('explore6');
  await browser.press(keyEvent('S'));
  await browser.waitFor(`/\\d{3} x \\d{3} =/.test(vampiresPage.screenDump().split('\\n')[1])`, 'the search');
  const sample = async () => ({ pair: pairIndex(await browser.evaluate('vampiresPage.screenDump()')), at: Date.now() });
  const rate = (from, to) => ((to.pair - from.pair) * 1000) / (to.at - from.at);
  const shownStart = await sample();
  await new Promise((r) => setTimeout(r, 2500));
  const shownEnd = await sample();
  await browser.setHidden(true);
  try {
    assert.equal(await browser.evaluate('document.visibilityState'), 'hidden', 'the tab is hidden');
    const hiddenStart = await sample();
    await new Promise((r) => setTimeout(r, 5000));
    const hiddenEnd = await sample();
    const shown = rate(shownStart, shownEnd);
    const hidden = rate(hiddenStart, hiddenEnd);
    // A throttled hold loses more than 90% of the pace; a busy machine costs a hidden page some.
    assert.ok(hidden >= 0.5 * shown, `pairs a second: ${hidden.toFixed(0)} hidden, ${shown.toFixed(0)} shown`);
  } finally {
    await browser.setHidden(false);
  }
});

test('lesson controls: pause, a single step, resume, restart, the keys overlay, browser keys', async () => {
  await openProgram('explore6');
  await browser.press(keyEvent('S'));
  await browser.waitFor(`vampiresPage.screenDump().includes('<Esc>')`, 'the search');
  const click = (id) => browser.evaluate(`document.getElementById('${id}').click()`);
  const dump = () => browser.evaluate('vampiresPage.screenDump()');
  const pause = () => new Promise((r) => setTimeout(r, 600));
  await click('pause');
  await pause();  // the program reaches its gate
  const held = await dump();
  await pause();
  assert.equal(await dump(), held, 'paused: the screen holds');
  assert.match(await browser.evaluate(`document.getElementById('status').textContent`), /paused/);
  // A copy while paused is exactly the screen.
  await click('copy');
  await browser.waitFor('vampiresPage.copied !== null', 'the copy');
  assert.equal(await browser.evaluate('vampiresPage.copied'), screenText(Buffer.from(held, 'latin1')));
  await click('step');
  await browser.waitFor(`vampiresPage.screenDump() !== ${JSON.stringify(held)}`, 'the step\'s screen');
  const stepped = await dump();
  await pause();
  assert.equal(await dump(), stepped, 'after the step the screen holds again');
  await click('pause');  // resume
  await browser.waitFor(`vampiresPage.screenDump() !== ${JSON.stringify(stepped)}`, 'the search going on');
  assert.equal(await browser.evaluate('vampiresPage.running && vampiresPage.keyWaits'), 1, 'still the search');

  // Restart: the search ends and the menu of a new run comes, with no end panel.
  await click('restart');
  await browser.waitFor('vampiresPage.running && vampiresPage.keyWaits >= 1 && !vampiresPage.screenDump().includes(\'<Esc>\')',
                        'the menu of the new run');
  assert.equal(await browser.evaluate(`document.getElementById('end').hidden`), true);

  // The keys overlay lists the program's keys; Esc closes it and reaches no program.
  const entry = PROGRAM_LIST.find((p) => p.name === 'explore6');
  await click('help');
  const overlay = await browser.evaluate(`({ open: document.getElementById('help-dialog').open,
                                              text: document.getElementById('help-dialog').textContent })`);
  assert.ok(overlay.open, 'the overlay is up');
  for (const line of entry.helpKeys) assert.ok(overlay.text.includes(line), `the overlay has ${line}`);
  const waits = await browser.evaluate('vampiresPage.keyWaits');
  await browser.press(keyEvent('<Esc>'));
  await browser.waitFor(`!document.getElementById('help-dialog').open`, 'the overlay closed by Esc');
  await settle();
  assert.equal(await browser.evaluate('vampiresPage.keyWaits'), waits, 'Esc went to the overlay, not the program');

  // F5, Ctrl-R and Ctrl-C on a selection: the browser's outside the screen, the program's on it.
  const prevented = (focus, key, select) => browser.evaluate(`new Promise((resolve) => {
    ${focus}.focus();
    if (${select}) getSelection().selectAllChildren(document.getElementById('hint'));
    else getSelection().removeAllRanges();
    addEventListener('keydown', (event) => resolve(event.defaultPrevented), { once: true });
    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { ...${JSON.stringify(key)}, bubbles: true, cancelable: true }));
  })`);
  const copyButton = `document.getElementById('copy')`;
  const screen = `document.getElementById('screen')`;
  assert.equal(await prevented(copyButton, { key: 'F5' }, false), false, 'F5 off the screen');
  assert.equal(await prevented(copyButton, { key: 'r', ctrlKey: true }, false), false, 'Ctrl-R off the screen');
  assert.equal(await prevented(copyButton, { key: 'c', ctrlKey: true }, true), false, 'Ctrl-C on a selection');
  assert.equal(await prevented(screen, { key: 'F5' }, false), true, 'F5 on the screen is the program\'s');
});

test('teacher aids: labelled keys, hints, the example, pace buttons, the copy button, the label', async () => {
  for (const entry of PROGRAM_LIST) {
    await openProgram(entry.name);
    const page = await browser.evaluate(`({
      keys: [...document.querySelectorAll('#keys button')].map((b) => b.textContent),
      hint: document.getElementById('hint').textContent,
      label: document.getElementById('screen').getAttribute('aria-label'),
      paces: [...document.querySelectorAll('#pace button')].map((b) => b.textContent),
    })`);
    for (const { key, label } of entry.menuKeys) assert.ok(page.keys.includes(`${key} ${label}`), `${entry.name}: ${page.keys}`);
    assert.equal(page.hint, entry.webHint);
    assert.ok(page.label.includes(entry.name), `the canvas's label names ${entry.name}: ${page.label}`);
    assert.deepEqual(page.paces, ['\u215bx', '\u00bcx', '\u00bdx', '1x', '2x', 'full']);
  }

  // longmul18's example typed by its button, at full pace: the worked example's vampire.
  const example = PROGRAM_LIST.find((p) => p.name === 'longmul18').webExample;
  const keys = example.flatMap((line) => [...line, '<Enter>']);
  const native = scriptedRun('longmul18', keys.join(''));
  await openProgram('longmul18', { pace: 'full' });
  await browser.evaluate(`document.getElementById('example').click()`);
  await browser.waitFor(`vampiresPage.keyWaits >= ${keys.length + 1}`, 'the example typed and its vampire');
  const screen = `${String(keys.length + 1).padStart(4, '0')}.txt`;
  assert.equal(await browser.evaluate('vampiresPage.screenDump()'), native.read(screen).toString('latin1'));
  await browser.evaluate(`document.getElementById('copy').click()`);
  await browser.waitFor('vampiresPage.copied !== null', 'the copy');
  assert.equal(await browser.evaluate('vampiresPage.copied'), screenText(native.read(screen)));

  // explore6's search at its own pace takes half a minute; "full" ends it at once.
  await openProgram('explore6');
  await browser.press(keyEvent('S'));
  await browser.waitFor(`vampiresPage.screenDump().includes('<Esc>')`, 'the search');
  await browser.evaluate(`[...document.querySelectorAll('#pace button')].find((b) => b.textContent === 'full').click()`);
  await browser.waitFor(`vampiresPage.screenDump().includes('Of the 156 candidates found')`, 'the closing message at full pace', 15000);
  assert.equal(await browser.evaluate(`document.querySelector('#pace button[aria-pressed="true"]').textContent`), 'full');
});

process.on('exit', () => { if (existsSync(scratch)) rmSync(scratch, { recursive: true, force: true }); });

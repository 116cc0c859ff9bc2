// One program in the page: the canvas, the keys, the data files and the end of a run.
import { supplyGlyphs } from './glyph_raster.js';
import { BREAK_KEY, characterKey, pageKeyOf } from './page_keys.js';
import { PROGRAMS, RUN_DIR } from './programs.js';

const WIDTH = 640;
const HEIGHT = 480;

const params = new URLSearchParams(location.search);
const programName = params.get('program') || 'explore6';
// The pace as the terminal's --pace takes it: "full", or a factor of the program's own (2, 0.5).
const pace = params.get('pace') || '';
const program = PROGRAMS[programName];

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');
const image = context.createImageData(WIDTH, HEIGHT);
const statusLine = document.getElementById('status');
const endPanel = document.getElementById('end');
const endText = document.getElementById('end-text');
const endDownload = document.getElementById('end-download');
const keyRow = document.getElementById('keys');

// What the program and the tests see of the page.
const page = {
  program: programName,
  running: false,
  outcome: null,          // {status, message} once a run has ended
  keyWaits: 0,            // key waits of this run so far
  firstScreenMs: null,    // since navigation start, the first frame drawn
  module: null,
};
window.vampiresPage = page;

// The page's side of the web front-end (Module.webHost in the program).
const host = {
  keys: [],
  wake: null,
  // Rows firstRow to firstRow + rowCount - 1 of the program's canvas pixels changed.
  present(pointer, firstRow, rowCount) {
    const start = firstRow * WIDTH * 4;
    const end = (firstRow + rowCount) * WIDTH * 4;
    image.data.set(page.module.HEAPU8.subarray(pointer + start, pointer + end), start);
    context.putImageData(image, 0, 0, 0, firstRow, WIDTH, rowCount);
    if (page.firstScreenMs === null) page.firstScreenMs = performance.now();
  },
  // The program waits for a key; the tests count these waits as the scripted runs count screens.
  readBegins() {
    page.keyWaits += 1;
  },
  takeKey() {
    return this.keys.length ? this.keys.shift() : -1;
  },
  waitForKey(timeoutMs) {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.wake = null;
        resolve();
      };
      const timer = setTimeout(done, timeoutMs);
      this.wake = done;
    });
  },
  // A turn of the event loop without the clamping of setTimeout: the page draws and takes keys.
  nextTask() {
    return new Promise((resolve) => {
      taskChannel.port1.onmessage = () => resolve();
      taskChannel.port2.postMessage(0);
    });
  },
  type(key) {
    this.keys.push(key);
    if (this.wake) this.wake();
  },
};
const taskChannel = new MessageChannel();

// What the canvas shows, read back from the program: whether it is the graphics screen, and the
// text screen as "cursor COLUMN ROW on|off", 25 rows of 80 characters and 25 rows of attribute
// bytes in hex, the form of the scripted runs' screen files.
page.graphicsShown = () => page.module._vampires_web_graphics_shown() === 1;
page.screenDump = () => {
  const module = page.module;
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
};

// A key for the program; once a run has ended, Enter starts the next.
function typeKey(key) {
  if (page.running) host.type(key);
  else if (key === characterKey(13) && page.outcome) startRun();
}
page.typeKey = typeKey;

document.addEventListener('keydown', (event) => {
  const key = pageKeyOf(event);
  if (key === null) return;
  event.preventDefault();
  typeKey(key);
});

// The on-screen keys, for a tablet or a phone.
function addKeyButton(label, key, title) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = label;
  if (title) button.title = title;
  button.addEventListener('mousedown', (event) => event.preventDefault());  // keeps the focus
  button.addEventListener('click', () => typeKey(key));
  keyRow.append(button);
}
function buildKeyRow() {
  addKeyButton('Esc', characterKey(27));
  addKeyButton('Enter', characterKey(13));
  for (const letter of program.keys) addKeyButton(letter, characterKey(letter.charCodeAt(0)));
  if (programName === 'longmul18') {
    for (const digit of '0123456789') addKeyButton(digit, characterKey(digit.charCodeAt(0)));
    addKeyButton('\u232b', characterKey(8), 'Backspace');
  }
  addKeyButton('Ctrl-C', BREAK_KEY, 'Ctrl-Break: stop the program');
  addSystemKeyboardButton();
}

// A button that brings up the device's own keyboard (a phone's): typing goes into a hidden field,
// and each character it receives is handed to the program. Keys with a keydown of their own (a
// real keyboard) are taken there and never reach the field.
function addSystemKeyboardButton() {
  const field = document.getElementById('typing');
  field.addEventListener('input', () => {
    for (const character of field.value) {
      const key = pageKeyOf({ key: character });
      if (key !== null) typeKey(key);
    }
    field.value = '';
  });
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = '\u2328';
  button.title = 'the device keyboard';
  button.addEventListener('click', () => field.focus());
  keyRow.append(button);
}

// The canvas at a whole multiple of its pixels where that loses little room (at least three
// quarters of what fits), else as large as fits (a phone); always 4:3, never smoothed.
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const room = document.getElementById('stage').getBoundingClientRect();
  const availableWidth = room.width * ratio;
  const availableHeight = (window.innerHeight - room.top - keyRow.offsetHeight - 16) * ratio;
  const fit = Math.min(availableWidth / WIDTH, availableHeight / HEIGHT);
  const whole = Math.floor(fit);
  const scale = whole >= 1 && whole >= 0.75 * fit ? whole : fit;
  canvas.style.width = `${(WIDTH * scale) / ratio}px`;
  canvas.style.height = `${(HEIGHT * scale) / ratio}px`;
}

function describeEnd(status, message) {
  if (message) return `${programName} stopped: ${message} (exit status ${status})`;
  if (status === 0) return `${programName} ended (exit status 0).`;
  if (status === 255) return `${programName} was stopped with Ctrl-C (exit status 255).`;
  return `${programName} ended with exit status ${status}.`;
}

function offerWrittenFiles() {
  endDownload.replaceChildren();
  const fs = page.module.FS;
  if (!fs.analyzePath(`${RUN_DIR}/end.txt`).exists) return;
  const bytes = fs.readFile(`${RUN_DIR}/end.txt`);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  link.download = 'end.txt';
  link.textContent = 'Download end.txt';
  endDownload.append('It wrote ', link, '.');
}

async function startRun() {
  if (page.running) return;
  page.outcome = null;
  page.running = true;
  page.keyWaits = 0;
  host.keys = [];
  endPanel.hidden = true;
  statusLine.textContent = `${programName}: running` + (pace ? ` at pace ${pace}` : '');
  canvas.focus();
  const module = page.module;
  let status;
  let message;
  try {
    status = await module.ccall('vampires_web_run', 'number', ['string', 'string'],
                                [programName, pace], { async: true });
    message = module.UTF8ToString(module._vampires_web_message());
  } catch (error) {
    // The program itself failed (out of memory, a fault): say so on the page, not in the console.
    page.running = false;
    fail(`${programName} failed: ${error.message || error}. Reload the page to start again.`);
    return;
  }
  page.running = false;
  page.outcome = { status, message };
  statusLine.textContent = `${programName}: ended`;
  endText.textContent = describeEnd(status, message);
  offerWrittenFiles();
  endPanel.hidden = false;
  document.getElementById('again').focus();
}

// The program's data files, fetched while the program itself loads.
function fetchData() {
  return Promise.all(program.data.map(async (name) => {
    const response = await fetch(`data/${name}`);
    if (!response.ok) throw new Error(`data/${name}: ${response.status} ${response.statusText}`);
    return [name, new Uint8Array(await response.arrayBuffer())];
  }));
}

// Where the program runs: its data files in the working directory, as in a terminal.
function placeData(module, files) {
  module.FS.mkdirTree(RUN_DIR);
  for (const [name, bytes] of files) module.FS.writeFile(`${RUN_DIR}/${name}`, bytes);
  module.FS.chdir(RUN_DIR);
}

function fail(text) {
  statusLine.textContent = text;
  statusLine.classList.add('error');
  page.outcome = { status: -1, message: text };
}

async function main() {
  if (!program) {
    fail(`There is no program named "${programName}".`);
    return;
  }
  document.title = `${programName} \u2013 vampire numbers`;
  document.getElementById('title').textContent = programName;
  document.getElementById('summary').textContent = program.summary;
  buildKeyRow();
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  document.getElementById('again').addEventListener('click', startRun);
  try {
    const [module, files] = await Promise.all([
      createVampires({
        webHost: host,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
      }),
      fetchData(),
    ]);
    page.module = module;
    placeData(module, files);
  } catch (error) {
    const hint = location.protocol === 'file:' ? ' Browsers load it only from a web server: see the README.' : '';
    fail(`The program could not be loaded: ${error.message}.${hint}`);
    return;
  }
  const run = startRun();
  supplyGlyphs(page.module);
  await run;
}

main();

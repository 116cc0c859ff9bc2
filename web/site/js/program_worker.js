// The program in a Web Worker, where it may block: it waits for keys and data files on Atomics
// over memory shared with the page (worker_engine.js, which says its layout), so it needs no
// ASYNCIFY and runs about
// twice as fast. The page hears of its screens and key waits by messages; it is told what to do
// by messages only between runs, when the worker is idle.
/* global createVampires, importScripts */
importScripts('../vampires_worker.js');

const RUN_DIR = '/run';
const WIDTH = 640;

let module = null;
let shared = null;       // {keys: Int32Array, mailbox: Int32Array, mailboxBytes: Uint8Array}
let layout = null;          // the shared memory's layout, as the page sends it (worker_engine.js)
let dataNames = new Set();
const arrived = new Set();
let paceChangesSeen = 0;
let stepsTaken = 0;
let stepping = false;    // a single step under way: on to the next frame

// Returns once the program may go on: at once unless the page has paused it; while paused, at a
// single step.
function passPauseGate() {
  for (;;) {
    const control = Atomics.load(shared.keys, layout.CONTROL);
    if (!Atomics.load(shared.keys, layout.PAUSED)) {
      stepping = false;
      return;
    }
    if (stepping) return;
    const steps = Atomics.load(shared.keys, layout.STEPS);
    if (steps !== stepsTaken) {
      stepsTaken = steps;
      stepping = true;
      return;
    }
    Atomics.wait(shared.keys, layout.CONTROL, control);
  }
}

function state() {
  const cursor = module._vampires_web_cursor();
  const cells = new Int32Array(80 * 25);
  for (let row = 1; row <= 25; ++row)
    for (let column = 1; column <= 80; ++column) cells[(row - 1) * 80 + column - 1] = module._vampires_web_cell(column, row);
  const endTxt = module.FS.analyzePath(`${RUN_DIR}/end.txt`).exists ? module.FS.readFile(`${RUN_DIR}/end.txt`) : null;
  // What the screen shows, as the page reads it back (cells: character | attribute << 8).
  return { cursor, cells, graphics: module._vampires_web_graphics_shown(), endTxt };
}

function takePaceChange() {
  const changes = Atomics.load(shared.keys, layout.PACE_CHANGES);
  if (changes === paceChangesSeen) return;
  paceChangesSeen = changes;
  module.ccall('vampires_web_set_pace', 'number', ['string'], [layout.PACE_TEXTS[Atomics.load(shared.keys, layout.PACE_CODE)]]);
}

const host = {
  present(pointer, firstRow, rowCount) {
    stepping = false;
    const rows = module.HEAPU8.slice(pointer + firstRow * WIDTH * 4, pointer + (firstRow + rowCount) * WIDTH * 4);
    postMessage({ type: 'present', firstRow, rowCount, rows, state: state() }, [rows.buffer]);
  },
  readBegins() {
    postMessage({ type: 'read', state: state() });
  },
  takeKey() {
    takePaceChange();
    const read = Atomics.load(shared.keys, layout.READ);
    if (read === Atomics.load(shared.keys, layout.WRITTEN)) return -1;
    const key = Atomics.load(shared.keys, layout.RING + (read % layout.SLOTS));
    Atomics.store(shared.keys, layout.READ, read + 1);
    return key;
  },
  waitForKey(timeoutMs) {
    passPauseGate();
    const written = Atomics.load(shared.keys, layout.WRITTEN);
    if (written === Atomics.load(shared.keys, layout.READ))
      Atomics.wait(shared.keys, layout.WRITTEN, written, Math.max(0, timeoutMs));
  },
  nextTask() {
    passPauseGate();
  },
  filePending(path) {
    const name = path.replace(/^.*\//, '');
    return dataNames.has(name) && !arrived.has(name);
  },
  // Asks the page for the file and sleeps until it is in the mailbox.
  awaitFile(path) {
    const name = path.replace(/^.*\//, '');
    Atomics.store(shared.mailbox, layout.MAILBOX_FULL, 0);
    postMessage({ type: 'want', name });
    Atomics.wait(shared.mailbox, layout.MAILBOX_FULL, 0);
    const length = Atomics.load(shared.mailbox, layout.MAILBOX_LENGTH);
    if (length >= 0)
      module.FS.writeFile(`${RUN_DIR}/${name}`, shared.mailboxBytes.slice(layout.MAILBOX_DATA, layout.MAILBOX_DATA + length));
    arrived.add(name);
  },
};

onmessage = async ({ data: message }) => {
  if (message.type === 'init') {
    layout = message.layout;
    shared = {
      keys: new Int32Array(message.keys),
      mailbox: new Int32Array(message.mailbox, 0, layout.MAILBOX_DATA / 4),
      mailboxBytes: new Uint8Array(message.mailbox),
    };
    dataNames = new Set(message.dataNames);
    module = await createVampires({ webHost: host, locateFile: (file) => `../${file}`,
                                    print: (text) => console.log(text), printErr: (text) => console.warn(text) });
    module.FS.mkdirTree(RUN_DIR);
    module.FS.chdir(RUN_DIR);
    for (const [byte, top, bottom] of message.glyphs)
      if (module._vampires_web_glyph_wanted(byte)) module._vampires_web_set_glyph(byte, top, bottom);
    postMessage({ type: 'ready' });
  } else if (message.type === 'file') {
    module.FS.writeFile(`${RUN_DIR}/${message.name}`, message.bytes);
    arrived.add(message.name);
  } else if (message.type === 'unlink') {
    module.FS.unlink(message.path);
  } else if (message.type === 'run') {
    paceChangesSeen = Atomics.load(shared.keys, layout.PACE_CHANGES);
    stepsTaken = Atomics.load(shared.keys, layout.STEPS);
    stepping = false;
    let status;
    let text;
    try {
      status = module.ccall('vampires_web_run', 'number', ['string', 'string'], [message.program, message.pace]);
      text = module.UTF8ToString(module._vampires_web_message());
    } catch (error) {
      postMessage({ type: 'failed', message: String(error.message || error) });
      return;
    }
    postMessage({ type: 'end', status, message: text, state: state() });
  }
};

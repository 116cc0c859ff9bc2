// The program run in a Web Worker (program_worker.js), behind the same few calls the page makes
// of the program in its own thread: the page types keys and changes the pace through memory the
// two share (SharedArrayBuffer, which browsers give only to a cross-origin isolated page), and
// hears of screens, key waits and the end of a run by messages.

// The shared memory's layout, the one place that says it: the worker is handed it when it starts.
// The key ring: [WRITTEN] keys written, [READ] keys read, [PACE_CHANGES] pace changes written,
// [PACE_CODE] the pace's index in PACE_TEXTS, [PAUSED] 1 while paused, [STEPS] single steps asked
// for, [CONTROL] changes to those two (what the paused worker waits on), then SLOTS slots from
// RING on. The mailbox: [0] 1
// once a data file is in it, [1] its length (-1: it could not be fetched), its bytes from byte 8.
const LAYOUT = Object.freeze({
  WRITTEN: 0, READ: 1, PACE_CHANGES: 2, PACE_CODE: 3, PAUSED: 4, STEPS: 5, CONTROL: 6, RING: 8, SLOTS: 256,
  PACE_TEXTS: ['', '0.125', '0.25', '0.5', '2', 'full'],
  MAILBOX_FULL: 0, MAILBOX_LENGTH: 1, MAILBOX_DATA: 8,
});
const { WRITTEN, READ, PACE_CHANGES, PACE_CODE, PAUSED, STEPS, CONTROL, RING, SLOTS, PACE_TEXTS, MAILBOX_FULL,
        MAILBOX_LENGTH, MAILBOX_DATA } = LAYOUT;
const MAILBOX_BYTES = 4 << 20;  // the largest data file, and room to spare

export const workerEngineAvailable = () =>
  self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function' && typeof Atomics === 'object';

// host: the page's side (present(rows, firstRow, rowCount) with the changed rows' pixels,
// readBegins(), waitingFor(name) of a data file not yet fetched); dataNames: the program's data
// files; glyphs: [byte, top, bottom] of each glyph the page draws. Resolves to an object with the
// program module's calls the page uses.
export async function createWorkerEngine(host, dataNames, glyphs) {
  const keys = new Int32Array(new SharedArrayBuffer(4 * (RING + SLOTS)));
  const mailboxBuffer = new SharedArrayBuffer(MAILBOX_DATA + MAILBOX_BYTES);
  const mailbox = new Int32Array(mailboxBuffer, 0, 2);
  const worker = new Worker('js/program_worker.js');
  const files = new Map();  // fetched data files: name -> bytes, or null when the fetch failed
  let wanted = null;
  let shown = { cursor: 0, cells: new Int32Array(80 * 25), graphics: 0, endTxt: null };
  let lastMessage = '';
  let running = null;

  const backlog = [];  // keys typed that the ring has had no room for yet
  let feedTimer = null;
  const feedRing = () => {
    let written = Atomics.load(keys, WRITTEN);
    const start = written;
    while (backlog.length && written - Atomics.load(keys, READ) < SLOTS) {
      Atomics.store(keys, RING + (written % SLOTS), backlog.shift());
      written += 1;
    }
    if (written !== start) {
      Atomics.store(keys, WRITTEN, written);
      Atomics.notify(keys, WRITTEN);
    }
    // The worker reads without a word to the page: look again shortly.
    if (backlog.length && feedTimer === null) {
      feedTimer = setTimeout(() => {
        feedTimer = null;
        feedRing();
      }, 5);
    }
  };

  const deliver = (name) => {
    const bytes = files.get(name);
    if (bytes) new Uint8Array(mailboxBuffer).set(bytes, MAILBOX_DATA);
    Atomics.store(mailbox, MAILBOX_LENGTH, bytes ? bytes.length : -1);
    Atomics.store(mailbox, MAILBOX_FULL, 1);
    Atomics.notify(mailbox, MAILBOX_FULL);
    wanted = null;
  };

  const ready = new Promise((resolve, reject) => {
    worker.onerror = (event) => reject(new Error(event.message || 'the program worker failed'));
    worker.onmessage = ({ data: message }) => {
      if (backlog.length) feedRing();
      switch (message.type) {
        case 'ready': resolve(); break;
        case 'present':
          shown = message.state;
          host.present(new Uint32Array(message.rows.buffer), message.firstRow, message.rowCount);
          break;
        case 'read': shown = message.state; host.readBegins(); break;
        case 'want':
          wanted = message.name;
          if (files.has(wanted)) deliver(wanted);
          else host.waitingFor(wanted);
          break;
        case 'end':
          shown = message.state;
          lastMessage = message.message;
          running?.resolve(message.status);
          break;
        case 'failed': running?.reject(new Error(message.message)); break;
        default: break;
      }
    };
  });
  worker.postMessage({ type: 'init', layout: LAYOUT, keys: keys.buffer, mailbox: mailboxBuffer, dataNames, glyphs });
  await ready;

  const dataName = (path) => path.replace(/^.*\//, '');
  return {
    worker: true,
    // Keys beyond the ring's room wait in the page, in order, and go in as the worker reads: no
    // key is dropped however many are typed while the program is busy (loading a data file).
    type(key) {
      backlog.push(key);
      feedRing();
    },
    setPaused(paused) {
      Atomics.store(keys, PAUSED, paused ? 1 : 0);
      Atomics.add(keys, CONTROL, 1);
      Atomics.notify(keys, CONTROL);
    },
    step() {
      Atomics.add(keys, STEPS, 1);
      Atomics.add(keys, CONTROL, 1);
      Atomics.notify(keys, CONTROL);
    },
    // Between runs, when the worker reads none: keys left over are not the next run's.
    clearKeys() {
      backlog.length = 0;
      Atomics.store(keys, READ, Atomics.load(keys, WRITTEN));
    },
    ccall(name, returns, types, args) {
      if (name === 'vampires_web_run') {
        return new Promise((resolve, reject) => {
          running = { resolve, reject };
          worker.postMessage({ type: 'run', program: args[0], pace: args[1] });
        });
      }
      if (name === 'vampires_web_set_pace') {
        const code = PACE_TEXTS.indexOf(args[0]);
        if (code < 0) return 0;
        Atomics.store(keys, PACE_CODE, code);
        Atomics.add(keys, PACE_CHANGES, 1);
        return 1;
      }
      throw new Error(`no such call: ${name}`);
    },
    UTF8ToString: () => lastMessage,
    _vampires_web_message: () => 0,
    _vampires_web_cursor: () => shown.cursor,
    _vampires_web_cell: (column, row) => shown.cells[(row - 1) * 80 + column - 1],
    _vampires_web_graphics_shown: () => shown.graphics,
    // The glyphs went to the worker when it started.
    _vampires_web_glyph_wanted: () => 0,
    _vampires_web_set_glyph: () => {},
    FS: {
      mkdirTree() {},
      chdir() {},
      writeFile(path, bytes) {
        const name = dataName(path);
        files.set(name, bytes);
        worker.postMessage({ type: 'file', name, bytes });
        if (wanted === name) deliver(name);
      },
      // A data file that could not be fetched: the program's open of it then fails.
      fileFailed(name) {
        files.set(name, null);
        if (wanted === name) deliver(name);
      },
      analyzePath: (path) => ({ exists: path.endsWith('/end.txt') ? shown.endTxt !== null : files.has(dataName(path)) }),
      readFile: (path) => (path.endsWith('/end.txt') ? shown.endTxt : files.get(dataName(path))),
      unlink(path) {
        files.delete(dataName(path));
        worker.postMessage({ type: 'unlink', path });
      },
    },
  };
}

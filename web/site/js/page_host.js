// The page's side of the web front-end (Module.webHost in the program) when the program runs in
// the page's own thread: its waits for a key or a data file are promises that ASYNCIFY awaits.
import { WIDTH } from './canvas_fit.js';
import { startHoldTimer } from './hold_timer.js';
import { PauseGate } from './pause_gate.js';
import { RUN_DIR } from './programs.js';

export const absolutePath = (path) => (path.startsWith('/') ? path : `${RUN_DIR}/${path}`);

// present(rows, firstRow, rowCount) gets the changed rows' pixels; readBegins() is told of each
// key wait; waitingFor(name) of a data file the program waits for.
export function createPageHost(state, { present, readBegins, waitingFor }) {
  const taskChannel = new MessageChannel();
  const gate = new PauseGate();
  // The program's wait `then`, once the gate lets it on.
  const afterGate = (then) => {
    const closed = gate.pass();
    return closed ? closed.then(then) : then();
  };
  return {
    keys: [],
    wake: null,
    gate,
    // Rows firstRow to firstRow + rowCount - 1 of the program's canvas pixels may have changed.
    present(pointer, firstRow, rowCount) {
      gate.shown();
      present(new Uint32Array(state.module.HEAPU8.buffer, pointer + firstRow * WIDTH * 4, rowCount * WIDTH),
              firstRow, rowCount);
    },
    // The program waits for a key; the tests count these waits as the scripted runs count screens.
    readBegins() {
      readBegins();
    },
    takeKey() {
      return this.keys.length ? this.keys.shift() : -1;
    },
    // Keys typed during a pause are there at once when it ends.
    waitForKey(timeoutMs) {
      return afterGate(() => new Promise((resolve) => {
        if (this.keys.length) {
          resolve();
          return;
        }
        const done = () => {
          cancel();
          this.wake = null;
          resolve();
        };
        const cancel = startHoldTimer(timeoutMs, done);
        this.wake = done;
      }));
    },
    // A turn of the event loop without the clamping of setTimeout: the page draws and takes keys.
    nextTask() {
      return afterGate(() => new Promise((resolve) => {
        taskChannel.port1.onmessage = () => resolve();
        taskChannel.port2.postMessage(0);
      }));
    },
    type(key) {
      this.keys.push(key);
      if (this.wake) this.wake();
    },
    clearKeys() {
      this.keys = [];
    },
    filePending(path) {
      const file = state.dataFiles.get(absolutePath(path));
      return Boolean(file && !file.done);
    },
    awaitFile(path) {
      const file = state.dataFiles.get(absolutePath(path));
      waitingFor(file.name);
      return file.arrived;
    },
  };
}

// One run of the program, from its start to the panel that says how it ended.
import { setPaused } from './lesson_controls.js';
import { RUN_DIR } from './programs.js';
import { fail, runningText, showStatus } from './status_line.js';

function describeEnd(name, status, message) {
  if (message) return `${name} stopped: ${message} (exit status ${status})`;
  if (status === 0) return `${name} ended (exit status 0).`;
  if (status === 255) return `${name} was stopped with Ctrl-C (exit status 255).`;
  return `${name} ended with exit status ${status}.`;
}

function offerWrittenFiles(module) {
  const download = document.getElementById('end-download');
  download.replaceChildren();
  const fs = module.FS;
  if (!fs.analyzePath(`${RUN_DIR}/end.txt`).exists) return;
  const bytes = fs.readFile(`${RUN_DIR}/end.txt`);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  link.download = 'end.txt';
  link.textContent = 'Download end.txt';
  download.append('It wrote ', link, '.');
}

// Runs the program once, and again at once if it was stopped to restart.
export async function startRun(state, canvas, mirror) {
  if (state.running) return;
  const name = state.program;
  const endPanel = document.getElementById('end');
  state.outcome = null;
  state.running = true;
  state.keyWaits = 0;
  state.mirroredWaits = 0;
  state.typeAhead.length = 0;
  const module = state.module;
  module.clearKeys();
  setPaused(state, false);
  endPanel.hidden = true;
  showStatus(runningText(state));
  canvas.focus();
  let status;
  let message;
  try {
    status = await module.ccall('vampires_web_run', 'number', ['string', 'string'], [name, state.pace], { async: true });
    message = module.UTF8ToString(module._vampires_web_message());
  } catch (error) {
    // The program itself failed (out of memory, a fault): say so on the page, not in the console.
    state.running = false;
    fail(state, `${name} failed: ${error.message || error}. Reload the page to start again.`);
    return;
  }
  state.running = false;
  if (state.restarting) {
    state.restarting = false;
    startRun(state, canvas, mirror);
    return;
  }
  state.outcome = { status, message };
  showStatus(`${name}: ended`);
  document.getElementById('end-text').textContent = describeEnd(name, status, message);
  offerWrittenFiles(module);
  endPanel.hidden = false;
  mirror.refresh();
  document.getElementById('again').focus();
}

// A lesson's controls: pause and resume, a single step (on to the program's next screen), restart,
// and the overlay of the program's keys.
import { showHelp } from './help_overlay.js';
import { BREAK_KEY } from './page_keys.js';
import { runningText, showStatus } from './status_line.js';

function button(text, title, onPress, label) {
  const element = document.createElement('button');
  element.type = 'button';
  element.textContent = text;
  element.title = title;
  if (label) element.setAttribute('aria-label', label);
  element.addEventListener('mousedown', (event) => event.preventDefault());  // keeps the focus
  element.addEventListener('click', onPress);
  return element;
}

// run() starts a run when none is under way.
export function buildLessonControls(state, run) {
  const group = document.createElement('span');
  group.id = 'lesson';
  group.setAttribute('role', 'group');
  group.setAttribute('aria-label', 'lesson');
  const pause = button('Pause', 'hold the program where it is', () => setPaused(state, !state.paused));
  pause.id = 'pause';
  const step = button('Step', 'on to the program\u2019s next screen', () => {
    if (state.running && state.paused) state.module.step();
  });
  step.id = 'step';
  // Restart and the keys overlay as signs, with names for a screen reader: the row is narrow.
  const restart = button('\u21bb', 'Restart: stop the program and start it again', () => restartRun(state, run), 'Restart');
  restart.id = 'restart';
  const help = button('?', 'the program\u2019s keys', () => showHelp(state), 'Keys');
  help.id = 'help';
  group.append(pause, step, restart, help);
  document.getElementById('tools').prepend(group);
  showPaused(state);
}

function showPaused(state) {
  const pause = document.getElementById('pause');
  pause.textContent = state.paused ? 'Resume' : 'Pause';
  pause.setAttribute('aria-pressed', String(state.paused));
  document.getElementById('step').disabled = !state.paused;
}

export function setPaused(state, paused) {
  state.paused = paused;
  if (state.running) {
    state.module.setPaused(paused);
    showStatus(runningText(state));
  }
  showPaused(state);
}

// The run under way ends by Ctrl-Break, as Ctrl-C ends it, and the next starts at once.
function restartRun(state, run) {
  if (!state.running) {
    run();
    return;
  }
  state.restarting = true;
  setPaused(state, false);
  state.module.type(BREAK_KEY);
}

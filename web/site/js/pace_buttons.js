// The pace buttons: an eighth, a quarter and half of the program's own pace (a lesson's slow
// motion), its own, twice it, and as fast as the browser goes; for the run under way and the next.
import { runningText, showStatus } from './status_line.js';

// Labels kept short: the tools share one row with the lesson's buttons.
const PACES = [['\u215bx', '0.125'], ['\u00bcx', '0.25'], ['\u00bdx', '0.5'], ['1x', ''], ['2x', '2'], ['full', 'full']];

function showPace(state) {
  for (const button of document.querySelectorAll('#pace button'))
    button.setAttribute('aria-pressed', String(button.dataset.pace === state.pace));
}

export function setPace(state, value) {
  if (state.running && !state.module.ccall('vampires_web_set_pace', 'number', ['string'], [value])) return;
  state.pace = value;
  showPace(state);
  if (state.running) showStatus(runningText(state));
}

export function buildPaceButtons(state) {
  const group = document.getElementById('pace');
  group.append('pace ');
  for (const [label, value] of PACES) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.dataset.pace = value;
    button.addEventListener('click', () => setPace(state, value));
    group.append(button);
  }
  showPace(state);
}

// One program in the page: it puts together the canvas, the keys, the data files and the runs.
import { fetchData, showWaitingFor } from './data_arrival.js';
import { dataFileUrl } from './data_files.js';
import { supplyGlyphs } from './glyph_raster.js';
import { buildKeyRow } from './key_buttons.js';
import { helpShown } from './help_overlay.js';
import { buildLessonControls } from './lesson_controls.js';
import { keepDataOffline, keepSiteOffline } from './offline.js';
import { buildPaceButtons } from './pace_buttons.js';
import { characterKey, leftToBrowser, pageKeyOf } from './page_keys.js';
import { createPageState } from './page_state.js';
import { loadProgram } from './program_engines.js';
import { startRun } from './program_run.js';
import { findProgram } from './programs.js';
import { keepScreenFitted, setUpFullScreen } from './screen_fit.js';
import { copyScreenText, ScreenMirror } from './screen_mirror.js';
import { screenDumpOf } from './screen_text.js';
import { ScreenView } from './screen_view.js';
import { fail } from './status_line.js';
import { showUnknownProgram } from './unknown_program.js';

const params = new URLSearchParams(location.search);
const name = params.get('program') || 'explore6';
const state = createPageState(name, findProgram(name), params.get('pace') || '');
window.vampiresPage = state;
const view = new ScreenView(document.getElementById('screen'));
const mirror = new ScreenMirror(state, document.getElementById('screen-text'));

// What the canvas shows, read back from the program, for the tests.
state.graphicsShown = () => state.module._vampires_web_graphics_shown() === 1;
state.screenDump = () => screenDumpOf(state.module);
state.framePixels = () => view.framePixels();

// A key for the program; once a run has ended, Enter starts the next.
function typeKey(key) {
  state.keyTyped = true;
  if (state.running) state.module.type(key);
  else if (key === characterKey(13) && state.outcome) run();
}
state.typeKey = typeKey;

// Lines typed a key at each key wait, each line followed by Enter.
function typeLines(lines) {
  if (!state.running) return;
  const keys = state.typeAhead;
  keys.length = 0;
  for (const line of lines) {
    for (const character of line) keys.push(characterKey(character.charCodeAt(0)));
    keys.push(characterKey(13));
  }
  state.module.type(keys.shift());
}

// The program waits for a key: the tests count these waits as the scripted runs count screens.
function keyWaitBegins() {
  state.keyWaits += 1;
  mirror.schedule();
  if (state.typeAhead.length) state.module.type(state.typeAhead.shift());
}

const run = () => startRun(state, view.canvas, mirror);

// Keys go to the program, except those that move about the page (Tab, Shift-Tab: no program
// uses Tab), Enter or Space on the page's own links and buttons, the keys of the overlay while it
// is up, and the browser's own keys outside the screen.
document.addEventListener('keydown', (event) => {
  if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return;
  const control = event.target.closest?.('a, button');
  if (control && (event.key === 'Enter' || event.key === ' ')) return;
  if (helpShown()) return;
  const onScreen = event.target === view.canvas || event.target === document.getElementById('stage');
  if (leftToBrowser(event, { onScreen, selection: !document.getSelection().isCollapsed })) return;
  const key = pageKeyOf(event);
  if (key === null) return;
  event.preventDefault();
  typeKey(key);
});

function showProgram(info) {
  document.title = `${name} \u2013 vampire numbers`;
  document.getElementById('title').textContent = name;
  document.getElementById('summary').textContent = info.summary;
  document.getElementById('hint').textContent = info.hint;
  view.canvas.setAttribute('aria-label', `${name}'s screen (its text is in "the screen as text")`);
}

async function main() {
  keepSiteOffline(() => !state.keyTyped);
  if (!state.info) {
    showUnknownProgram(state);
    return;
  }
  // The program and its data files load while the page sets itself up.
  const modulePromise = loadProgram(state, params.get('engine'), {
    present(rows, firstRow, rowCount) {
      view.showRows(rows, firstRow, rowCount);
      if (state.firstScreenMs === null) state.firstScreenMs = performance.now();
      mirror.schedule();
    },
    readBegins: keyWaitBegins,
    waitingFor: (file) => showWaitingFor(state, file),
  });
  fetchData(state, modulePromise);
  state.dataKept = state.dataArrived.then(() => keepDataOffline(state.info.data.map(dataFileUrl)));
  showProgram(state.info);
  buildKeyRow(state, { typeKey, typeLines });
  buildPaceButtons(state);
  buildLessonControls(state, run);
  document.getElementById('copy').addEventListener('click', () => copyScreenText(state, mirror));
  setUpFullScreen(state, view);
  keepScreenFitted(state, view);
  document.getElementById('again').addEventListener('click', run);
  try {
    state.module = await modulePromise;
  } catch (error) {
    fail(state, `The program could not be loaded: ${error.message}.`);
    return;
  }
  const running = run();
  if (state.engine === 'page') supplyGlyphs(state.module);
  await running;
}

main();

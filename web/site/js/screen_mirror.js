// The screen's text in the page, for a screen reader and the "Copy screen text" button. It follows
// the screen while the program runs, at most a few times a second: a polite live region of one
// line a row, in which only the rows that changed are written again, so that a screen reader
// reads what changed (a search's progress line) and not the whole screen each time.
import { showStatus } from './status_line.js';
import { screenDumpOf, screenRowsOf } from './screen_text.js';

// The least time between two refreshes.
export const MIRROR_GAP_MS = 300;

// The rows the screen shows now: its text, or one line saying a plot is up.
export function shownRows(state) {
  return state.module._vampires_web_graphics_shown() === 1
    ? [`${state.program} shows a plot; any key leaves it.`]
    : screenRowsOf(screenDumpOf(state.module));
}

export class ScreenMirror {
  constructor(state, element) {
    this.state = state;
    this.element = element;
    this.rows = [];        // [span, its text] for each row shown
    this.timer = null;
    this.last = -Infinity;
  }

  // A refresh as soon as the gap since the last one allows, after the program's turn (its screen
  // is drawn once it has handed the page its turn).
  schedule() {
    if (this.timer !== null) return;
    const delay = Math.max(0, this.last + MIRROR_GAP_MS - performance.now());
    this.timer = setTimeout(() => {
      this.timer = null;
      this.refresh();
    }, delay);
  }

  // The screen's text into the page now; state.mirroredWaits says which key wait's it is.
  refresh() {
    if (!this.state.module) return;
    this.last = performance.now();
    this.show(shownRows(this.state));
    this.state.mirroredWaits = this.state.keyWaits;
  }

  show(texts) {
    if (texts.length !== this.rows.length) {
      // A row a span, a line break between: the element's text is the rows joined by new lines.
      this.rows = texts.map(() => [document.createElement('span'), null]);
      this.element.replaceChildren(...this.rows.flatMap(([span], i) => (i ? ['\n', span] : [span])));
    }
    texts.forEach((text, i) => {
      const row = this.rows[i];
      if (row[1] === text) return;
      row[0].textContent = text;
      row[1] = text;
    });
  }

  text() {
    return this.rows.map(([, text]) => text).join('\n');
  }
}

// Copies what the screen shows at the press of the button.
export async function copyScreenText(state, mirror) {
  if (state.module) mirror.refresh();
  const text = mirror.text();
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // No clipboard permission (an older browser, a page not in focus): the selection way.
    const area = document.createElement('textarea');
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  }
  state.copied = text;
  showStatus('The screen text is copied.');
}

// The screen's text in the page, for a screen reader and the "Copy screen text" button.
import { showStatus } from './status_line.js';
import { screenDumpOf, screenTextOf } from './screen_text.js';

// The words the screen shows now: its text, or a line saying a plot is up.
export function shownText(state) {
  return state.module._vampires_web_graphics_shown() === 1
    ? `${state.program} shows a plot; any key leaves it.`
    : screenTextOf(screenDumpOf(state.module));
}

export class ScreenMirror {
  constructor(state, element) {
    this.state = state;
    this.element = element;
  }

  // The text of key wait `wait`'s screen into the page.
  refresh(wait) {
    if (!this.state.module) return;
    this.element.textContent = shownText(this.state);
    this.state.mirroredWaits = wait;
  }
}

export async function copyScreenText(state, mirror) {
  const text = mirror.element.textContent;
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

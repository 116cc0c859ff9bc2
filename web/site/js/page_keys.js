// Keys of the page as the programs take them: kind << 8 | code, kinds 0 a character, 1 a PC scan
// code (a key without a character), 2 Ctrl-Break. Kept apart from the page so that it reads as a
// table.
import { cp437ByteOf } from './cp437.js';

export const KEY_CHARACTER = 0;
export const KEY_SCAN = 1;
export const KEY_BREAK = 2;

export const characterKey = (code) => (KEY_CHARACTER << 8) | code;
export const scanKey = (code) => (KEY_SCAN << 8) | code;
export const BREAK_KEY = KEY_BREAK << 8;

const NAMED_CHARACTERS = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

const SCAN_CODES = {
  Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79,
  ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
};

// The program's key for a keydown event, or null for a key the page leaves to the browser.
export function pageKeyOf(event) {
  if (event.metaKey || event.altKey) return null;
  if (event.ctrlKey) {
    if (event.key === 'Pause' || event.key === 'Cancel') return BREAK_KEY;
    const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
    if (letter === 'c') return BREAK_KEY;
    if (letter >= 'a' && letter <= 'z') return characterKey(letter.charCodeAt(0) - 96);
    return null;
  }
  if (event.key in NAMED_CHARACTERS) return characterKey(NAMED_CHARACTERS[event.key]);
  if (event.key in SCAN_CODES) return scanKey(SCAN_CODES[event.key]);
  if (event.key === 'Pause' || event.key === 'Cancel') return BREAK_KEY;
  if ([...event.key].length === 1) {
    const byte = cp437ByteOf(event.key);
    return byte === null ? null : characterKey(byte);
  }
  return null;
}

// Keys a user expects of the browser, left to it when the focus is outside the program's screen:
// F5 and Ctrl-R reload, Ctrl-C copies what is selected. On the screen they are the program's.
export function leftToBrowser(event, { onScreen, selection }) {
  if (onScreen || event.altKey || event.metaKey) return false;
  if (event.key === 'F5') return true;
  const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
  if (event.ctrlKey && letter === 'r') return true;
  return Boolean(event.ctrlKey && letter === 'c' && selection);
}

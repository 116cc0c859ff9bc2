// The on-screen keys, for a tablet or a phone: Esc, Enter, the program's menu keys (and digits
// where the program takes numbers), Ctrl-C, the device's own keyboard, and the example.
import { BREAK_KEY, characterKey, pageKeyOf } from './page_keys.js';

function addKeyButton(parent, label, onPress, title) {
  const button = document.createElement('button');
  button.type = 'button';
  if (Array.isArray(label)) {
    const name = document.createElement('kbd');
    name.textContent = label[0];
    button.append(name, ` ${label[1]}`);
  } else {
    button.textContent = label;
  }
  if (title) button.title = title;
  button.addEventListener('mousedown', (event) => event.preventDefault());  // keeps the focus
  button.addEventListener('click', onPress);
  parent.append(button);
  return button;
}

// typeKey(key) hands a key to the program; typeLines(lines) types the example.
export function buildKeyRow(state, { typeKey, typeLines }) {
  const row = document.getElementById('keys');
  const key = (label, code, title) => addKeyButton(row, label, () => typeKey(code), title);
  key('Esc', characterKey(27));
  key('Enter', characterKey(13));
  for (const { key: name, label } of state.info.keys) key([name, label], characterKey(name.charCodeAt(0)));
  if (state.info.digitKeys) {
    for (const digit of '0123456789') key(digit, characterKey(digit.charCodeAt(0)));
    key('\u232b', characterKey(8), 'Backspace');
  }
  key('Ctrl-C', BREAK_KEY, 'Ctrl-Break: stop the program');
  addSystemKeyboardButton(row, typeKey);
  if (state.info.example.length) addExampleButton(state.info.example, typeLines);
}

// Types the example's lines, each with Enter, a key at each key wait of the program.
function addExampleButton(lines, typeLines) {
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'example';
  button.textContent = 'Type the example';
  button.title = lines.join(', then ');
  button.addEventListener('click', () => typeLines(lines));
  document.getElementById('hint').after(button);
}

// A button that brings up the device's own keyboard (a phone's): typing goes into a hidden field,
// and each character it receives is handed to the program. Keys with a keydown of their own (a
// real keyboard) are taken there and never reach the field.
function addSystemKeyboardButton(row, typeKey) {
  const field = document.getElementById('typing');
  field.addEventListener('input', () => {
    for (const character of field.value) {
      const key = pageKeyOf({ key: character });
      if (key !== null) typeKey(key);
    }
    field.value = '';
  });
  addKeyButton(row, '\u2328', () => field.focus(), 'the device keyboard');
}

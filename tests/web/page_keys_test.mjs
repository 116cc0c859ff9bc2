// The page's keys as the programs take them, from keydown events: one table.
//   node page_keys_test.mjs JS_DIR
// JS_DIR holds the site's page_keys.js and cp437.js with the code page table the build writes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { join, resolve } from 'node:path';

const jsDir = resolve(process.argv[2] || 'web/site/js');
const { BREAK_KEY, characterKey, leftToBrowser, pageKeyOf, scanKey } = await import(pathToFileURL(join(jsDir, 'page_keys.js')));

test('keydown events become characters, scan codes or Ctrl-Break', () => {
  const cases = [
    [{ key: 'a' }, characterKey(97)],
    [{ key: 'S' }, characterKey(83)],
    [{ key: '7' }, characterKey(55)],
    [{ key: ' ' }, characterKey(32)],
    [{ key: '<' }, characterKey(60)],
    [{ key: 'é' }, characterKey(0x82)],  // code page 437
    [{ key: '£' }, characterKey(0x9C)],
    [{ key: '€' }, null],                 // not in the code page
    [{ key: 'Enter' }, characterKey(13)],
    [{ key: 'Escape' }, characterKey(27)],
    [{ key: 'Backspace' }, characterKey(8)],
    [{ key: 'Tab' }, characterKey(9)],
    [{ key: 'a', ctrlKey: true }, characterKey(1)],
    [{ key: 'S', ctrlKey: true, shiftKey: true }, characterKey(19)],
    [{ key: 'z', ctrlKey: true }, characterKey(26)],
    [{ key: 'c', ctrlKey: true }, BREAK_KEY],
    [{ key: 'C', ctrlKey: true }, BREAK_KEY],
    [{ key: 'Pause', ctrlKey: true }, BREAK_KEY],
    [{ key: 'Cancel', ctrlKey: true }, BREAK_KEY],
    [{ key: 'Home' }, scanKey(71)],
    [{ key: 'ArrowUp' }, scanKey(72)],
    [{ key: 'PageUp' }, scanKey(73)],
    [{ key: 'ArrowLeft' }, scanKey(75)],
    [{ key: 'ArrowRight' }, scanKey(77)],
    [{ key: 'End' }, scanKey(79)],
    [{ key: 'ArrowDown' }, scanKey(80)],
    [{ key: 'PageDown' }, scanKey(81)],
    [{ key: 'Insert' }, scanKey(82)],
    [{ key: 'Delete' }, scanKey(83)],
    [{ key: 'F1' }, scanKey(59)],
    [{ key: 'F5' }, scanKey(63)],
    [{ key: 'F10' }, scanKey(68)],
    [{ key: 'F11' }, null],               // the browser's (full screen)
    [{ key: 'r', metaKey: true }, null],  // the browser's shortcuts stay the browser's
    [{ key: 'ArrowLeft', altKey: true }, null],
    [{ key: 'Shift', shiftKey: true }, null],
    [{ key: 'Unidentified' }, null],      // a phone keyboard's keydown; its text arrives as input
    [{ key: '1', ctrlKey: true }, null],
  ];
  for (const [event, want] of cases) assert.equal(pageKeyOf(event), want, JSON.stringify(event));
});

test('outside the screen the browser keeps F5, Ctrl-R and the copy of a selection', () => {
  const cases = [
    // event, focus on the screen, text selected, left to the browser
    [{ key: 'F5' }, false, false, true],
    [{ key: 'F5' }, true, false, false],
    [{ key: 'r', ctrlKey: true }, false, false, true],
    [{ key: 'R', ctrlKey: true, shiftKey: true }, false, false, true],
    [{ key: 'r', ctrlKey: true }, true, false, false],
    [{ key: 'c', ctrlKey: true }, false, true, true],
    [{ key: 'c', ctrlKey: true }, false, false, false],  // nothing to copy: Ctrl-Break
    [{ key: 'c', ctrlKey: true }, true, true, false],
    [{ key: 'F1' }, false, false, false],
    [{ key: 's' }, false, true, false],
  ];
  for (const [event, onScreen, selection, want] of cases)
    assert.equal(leftToBrowser(event, { onScreen, selection }), want, JSON.stringify([event, onScreen, selection]));
});

// A program name that names none: the list of the programs instead of a screen.
import { PROGRAM_NAMES, PROGRAMS } from './programs.js';
import { fail } from './status_line.js';

export function showUnknownProgram(state) {
  const name = state.program;
  document.title = 'No such program \u2013 vampire numbers';
  document.getElementById('screen').hidden = true;
  document.getElementById('side').hidden = true;
  document.getElementById('tools').hidden = true;
  const panel = document.getElementById('unknown');
  document.getElementById('unknown-text').textContent = `There is no program named "${name}". The programs are:`;
  const list = document.getElementById('program-list');
  for (const other of PROGRAM_NAMES) {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = `run.html?program=${encodeURIComponent(other)}`;
    link.textContent = other;
    item.append(link, ` \u2013 ${PROGRAMS[other].summary}`);
    list.append(item);
  }
  panel.hidden = false;
  fail(state, `There is no program named "${name}".`);
}

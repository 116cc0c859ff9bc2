// The four programs of the site: their data files and the keys of their on-screen key row, from
// program_table.js, which the build writes from the suite's one table of its programs.
import { PROGRAM_LIST } from './program_table.js';

// Keyed by name on an object without a prototype, so that a query string's "__proto__" or
// "toString" names no program.
export const PROGRAMS = Object.freeze(
  Object.assign(
    Object.create(null),
    Object.fromEntries(
      PROGRAM_LIST.map((p) => [
        p.name,
        { summary: p.webSummary, data: p.dataFiles, keys: p.menuKeys.map((k) => k.key) },
      ]),
    ),
  ),
);

// Where the programs run in the page's file system: their data files, and what they write.
export const RUN_DIR = '/run';

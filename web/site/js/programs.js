// The four programs of the site: their data files, on-screen keys, hints and examples, from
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
        Object.freeze({
          summary: p.webSummary,
          hint: p.webHint,
          data: p.dataFiles,
          keys: p.menuKeys,
          digitKeys: p.webDigitKeys === true,
          helpKeys: p.helpKeys,
          example: p.webExample || [],
        }),
      ]),
    ),
  ),
);

export const PROGRAM_NAMES = PROGRAM_LIST.map((p) => p.name);

// The program of that name, or undefined: only the table's own entries are programs.
export const findProgram = (name) => (Object.hasOwn(PROGRAMS, name) ? PROGRAMS[name] : undefined);

// Where the programs run in the page's file system: their data files, and what they write.
export const RUN_DIR = '/run';

// The four programs of the site: their data files and the keys of their on-screen key row.
export const PROGRAMS = {
  explore6: {
    summary: 'six-digit vampire numbers: search, list and plot',
    data: ['vamp6gph.dat'],
    keys: ['S', 'P', 'Q'],
  },
  explore8: {
    summary: 'eight-digit vampire numbers: search and plot',
    data: ['vamp8gph.dat'],
    keys: ['S', 'P', 'Q'],
  },
  explore10: {
    summary: 'ten-digit vampire numbers: listing and plot',
    data: ['vamp10gh.txt', 'vab10000.txt'],
    keys: ['D', 'P', 'Q'],
  },
  longmul18: {
    summary: 'eighteen-digit long multiplication, cycle after cycle',
    data: [],
    keys: ['q'],
  },
};

// Where the programs run in the page's file system: their data files, and what they write.
export const RUN_DIR = '/run';

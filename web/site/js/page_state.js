// What the page knows of its program and of the run under way, in one object: the page's modules
// share it, and the tests read it (window.vampiresPage).
export function createPageState(name, info, pace) {
  return {
    program: name,
    info,                   // the program's entry of the registry (programs.js); undefined: none
    pace,                   // as the terminal's --pace takes it: "" (the program's own), "full", or a factor
    running: false,
    outcome: null,          // {status, message} once a run has ended
    keyWaits: 0,            // key waits of this run so far
    mirroredWaits: 0,       // key waits whose screen the page's text copy shows
    firstScreenMs: null,    // since navigation start, the first frame drawn
    fit: null,              // how the canvas is shown (canvas_fit.js)
    copied: null,           // the text the "Copy screen text" button last copied
    dataArrived: null,      // a promise: every data file of the program is in its folder
    dataKept: null,         // a promise: the service worker keeps them for use offline
    engine: null,           // where the program runs: 'page' (its own thread) or 'worker'
    module: null,           // the program: the calls the page makes of it (program_engines.js)
    typeAhead: [],          // keys the page types by itself, one at each key wait
    dataFiles: new Map(),   // path in the program's file system -> {name, done, arrived (a promise)}
    dataSizes: new Map(),   // data file name -> [bytes received, bytes in all]
    waitingFor: null,       // the data file the program waits for, if it does
    keyTyped: false,        // a key was typed for the program (a new build then waits for a reload)
    paused: false,          // the run is held by the Pause button
    restarting: false,      // the run under way ends to start again (the Restart button)
  };
}

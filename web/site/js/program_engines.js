// The program, in one of two engines behind the same calls: in the page's own thread
// (page_host.js), or, asked for by ?engine=worker, in a Web Worker where the page may share memory
// with one (a cross-origin isolated page; worker_engine.js). The page's thread is the default: the
// web benchmark finds the worker no faster (1.2 x the page's time in Chromium, 1.6 x in Firefox),
// and the page now keeps its pace in a hidden tab too (hold_timer.js). Either way the result has the
// emscripten module's calls the page uses, and type(key), clearKeys(), setPaused(paused) and step(). In the page's thread
// the glyphs come once the run has begun (supplyGlyphs): the first screen does not wait for them.
import { supplyGlyphs } from './glyph_raster.js';
import { createPageHost } from './page_host.js';
import { RUN_DIR } from './programs.js';
import { createWorkerEngine, workerEngineAvailable } from './worker_engine.js';

// host: present(rows, firstRow, rowCount), readBegins(), waitingFor(name), as page_host.js.
export async function loadProgram(state, askedEngine, host) {
  if (askedEngine === 'worker' && workerEngineAvailable()) {
    const glyphs = [];
    supplyGlyphs({ _vampires_web_glyph_wanted: () => 1, _vampires_web_set_glyph: (...glyph) => glyphs.push(glyph) });
    const engine = await createWorkerEngine(host, state.info.data, glyphs);
    state.engine = 'worker';
    return engine;
  }
  if (typeof createVampires !== 'function') throw new Error('vampires.js did not run');
  const webHost = createPageHost(state, host);
  const module = await createVampires({
    webHost,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  module.FS.mkdirTree(RUN_DIR);
  module.FS.chdir(RUN_DIR);
  module.type = (key) => webHost.type(key);
  module.clearKeys = () => webHost.clearKeys();
  module.setPaused = (paused) => webHost.gate.setPaused(paused);
  module.step = () => webHost.gate.step();
  state.engine = 'page';
  return module;
}

// The cost of the web edition: explore8's complete search in headless Chromium and Firefox ESR at
// full pace against the native program's scripted run of the same search, in rounds of the three
// in turn,
// with the program in a Web Worker (a host that sends the cross-origin isolation headers) and in
// the page's own thread (any plain host); how soon the page shows its first screen, and how large
// the site is.
//   node web_search_bench.mjs --site DIR --run DIR [--chromium PATH] [--firefox PATH] [--rounds N]
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { launchBrowser, serveFolder } from '../tests/web/browser_harness.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string' }, run: { type: 'string' },
    chromium: { type: 'string', default: '/usr/bin/chromium' }, firefox: { type: 'string', default: '' },
    rounds: { type: 'string', default: '5' },
  },
});
const rounds = Number(options.rounds);
options.run = resolve(options.run);
options.site = resolve(options.site);

// One native scripted run of the search, in `dir` (which holds its data file).
function nativeSearchSeconds(dir) {
  const start = process.hrtime.bigint();
  // S runs the search to its end, which writes end.txt and gives the menu back; Q and a key end.
  execFileSync(join(options.run, 'explore8'), ['--keys', 'SQ<Enter>'], { cwd: dir, stdio: 'ignore' });
  return Number(process.hrtime.bigint() - start) / 1e9;
}

// One search in the page at `url` with the program in `engine`: its seconds and how soon the
// page showed its first screen.
async function webSearchSeconds(browser, url, engine) {
  const page = `${url}/run.html?program=explore8&pace=full&engine=${engine}`;
  // Firefox ESR now and then fails a navigation that its service worker answers: once more.
  await browser.open(page).catch(() => browser.open(page));
  await browser.waitFor(`window.vampiresPage && vampiresPage.engine === '${engine}'`, `the program in the ${engine}`);
  await browser.waitFor('window.vampiresPage && vampiresPage.keyWaits >= 1', 'the menu');
  const firstScreen = await browser.evaluate('vampiresPage.firstScreenMs');
  const ms = await browser.evaluate(`new Promise((resolve) => {
    const start = performance.now();
    vampiresPage.typeKey(83);  // S
    const check = () => vampiresPage.keyWaits >= 2 ? resolve(performance.now() - start) : setTimeout(check, 1);
    check();
  })`);
  const ended = await browser.evaluate(`vampiresPage.module.FS.analyzePath('/run/end.txt').exists`);
  if (!ended) throw new Error('the search in the page did not run to its end');
  return { seconds: ms / 1000, firstScreen };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function folderBytes(dir) {
  return readdirSync(dir, { withFileTypes: true }).reduce((sum, entry) => {
    const path = join(dir, entry.name);
    return sum + (entry.isDirectory() ? folderBytes(path) : statSync(path).size);
  }, 0);
}

const site = await serveFolder(options.site);
const isolatedSite = await serveFolder(options.site, { isolated: true });
const dir = mkdtempSync(join(tmpdir(), 'vampires-bench-'));
const browsers = [['Chromium', 'chromium', options.chromium], ['Firefox', 'firefox', options.firefox]]
  .filter(([, , path]) => path);
try {
  copyFileSync(join(options.run, 'vamp8gph.dat'), join(dir, 'vamp8gph.dat'));
  for (const [title, name, path] of browsers) {
    const browser = await launchBrowser(name, path);
    try {
      // The three in turn, round after round, so that a change in the machine's load between them
      // moves all three; each ratio is taken within its round.
      const native = [], worker = [], page = [], firstScreens = [];
      for (let i = 0; i < rounds; ++i) {
        native.push(nativeSearchSeconds(dir));
        for (const [times, url, engine] of [[worker, isolatedSite.url, 'worker'], [page, site.url, 'page']]) {
          const { seconds, firstScreen } = await webSearchSeconds(browser, url, engine);
          times.push(seconds);
          firstScreens.push(firstScreen);
        }
      }
      const line = (what, times) => {
        const ratios = times.map((t, i) => t / native[i]);
        return `  ${what.padEnd(34)}  best ${Math.min(...times).toFixed(3)} s  median ${median(times).toFixed(3)} s` +
          (times === native ? '' : `  (${median(ratios).toFixed(2)} x native, median of rounds; best round ${Math.min(...ratios).toFixed(2)} x)`);
      };
      const workerToPage = median(worker.map((t, i) => t / page[i]));
      console.log(`explore8 complete search, ${rounds} rounds of the three in turn (load ${loadavg()[0].toFixed(1)}):`);
      console.log(line('native scripted run', native));
      console.log(line(`in headless ${title}, a Web Worker`, worker));
      console.log(line(`in headless ${title}, the page`, page));
      console.log(`  the worker takes ${workerToPage.toFixed(2)} x the page's time (median of rounds)`);
      console.log(`  first screen drawn ${median(firstScreens).toFixed(0)} ms (median; best ${Math.min(...firstScreens).toFixed(0)} ms) after the page began to load`);
    } finally {
      await browser.close();
    }
  }
  const wasm = statSync(join(options.site, 'vampires.wasm')).size;
  const js = statSync(join(options.site, 'vampires.js')).size;
  console.log(`site ${(folderBytes(options.site) / 1e6).toFixed(2)} MB (program ${(wasm / 1e3).toFixed(0)} KB wasm + ${(js / 1e3).toFixed(0)} KB js)`);
} finally {
  rmSync(dir, { recursive: true, force: true });
  site.server.close();
  isolatedSite.server.close();
}

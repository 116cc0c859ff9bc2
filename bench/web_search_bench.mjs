// The cost of the web edition: explore8's complete search in headless Chromium at full pace
// against the native program's scripted run of the same search, best of a few rounds each, with
// the program in a Web Worker (a host that sends the cross-origin isolation headers) and in the
// page's own thread (any plain host); how soon the page shows its first screen, and how large
// the site is.
//   node web_search_bench.mjs --site DIR --run DIR [--chromium PATH] [--rounds N]
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { Browser, serveFolder } from '../tests/web/browser_harness.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string' }, run: { type: 'string' },
    chromium: { type: 'string', default: '/usr/bin/chromium' }, rounds: { type: 'string', default: '3' },
  },
});
const rounds = Number(options.rounds);
options.run = resolve(options.run);
options.site = resolve(options.site);

function nativeSearchSeconds() {
  const dir = mkdtempSync(join(tmpdir(), 'vampires-bench-'));
  copyFileSync(join(options.run, 'vamp8gph.dat'), join(dir, 'vamp8gph.dat'));
  let best = Infinity;
  for (let i = 0; i < rounds; ++i) {
    const start = process.hrtime.bigint();
    // S runs the search to its end, which writes end.txt and gives the menu back; Q and a key end.
    execFileSync(join(options.run, 'explore8'), ['--keys', 'SQ<Enter>'], { cwd: dir, stdio: 'ignore' });
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
  }
  rmSync(dir, { recursive: true, force: true });
  return best;
}

async function webSearchSeconds(browser, url, engine) {
  let best = Infinity;
  let firstScreen = Infinity;
  for (let i = 0; i < rounds; ++i) {
    await browser.open(`${url}/run.html?program=explore8&pace=full`);
    await browser.waitFor(`window.vampiresPage && vampiresPage.engine === '${engine}'`, `the program in the ${engine}`);
    await browser.waitFor('window.vampiresPage && vampiresPage.keyWaits >= 1', 'the menu');
    firstScreen = Math.min(firstScreen, await browser.evaluate('vampiresPage.firstScreenMs'));
    const ms = await browser.evaluate(`new Promise((resolve) => {
      const start = performance.now();
      vampiresPage.typeKey(83);  // S
      const check = () => vampiresPage.keyWaits >= 2 ? resolve(performance.now() - start) : setTimeout(check, 1);
      check();
    })`);
    const ended = await browser.evaluate(`vampiresPage.module.FS.analyzePath('/run/end.txt').exists`);
    if (!ended) throw new Error('the search in the page did not run to its end');
    best = Math.min(best, ms / 1000);
  }
  return { best, firstScreen };
}

function folderBytes(dir) {
  return readdirSync(dir, { withFileTypes: true }).reduce((sum, entry) => {
    const path = join(dir, entry.name);
    return sum + (entry.isDirectory() ? folderBytes(path) : statSync(path).size);
  }, 0);
}

const site = await serveFolder(options.site);
const isolatedSite = await serveFolder(options.site, { isolated: true });
const browser = await Browser.launch(options.chromium);
try {
  const native = nativeSearchSeconds();
  const worker = await webSearchSeconds(browser, isolatedSite.url, 'worker');
  const web = await webSearchSeconds(browser, site.url, 'page');
  console.log(`explore8 complete search, best of ${rounds}:`);
  console.log(`  native scripted run                 ${native.toFixed(3)} s`);
  console.log(`  in headless Chromium, a Web Worker  ${worker.best.toFixed(3)} s  (${(worker.best / native).toFixed(2)} x native)`);
  console.log(`  in headless Chromium, the page      ${web.best.toFixed(3)} s  (${(web.best / native).toFixed(2)} x native)`);
  console.log(`first screen drawn ${Math.min(web.firstScreen, worker.firstScreen).toFixed(0)} ms after the page began to load`);
  const wasm = statSync(join(options.site, 'vampires.wasm')).size;
  const js = statSync(join(options.site, 'vampires.js')).size;
  console.log(`site ${(folderBytes(options.site) / 1e6).toFixed(2)} MB (program ${(wasm / 1e3).toFixed(0)} KB wasm + ${(js / 1e3).toFixed(0)} KB js)`);
} finally {
  await browser.close();
  site.server.close();
  isolatedSite.server.close();
}

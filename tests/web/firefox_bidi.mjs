// Headless Firefox ESR driven over WebDriver BiDi: Firefox started with --remote-debugging-port=0
// says on stderr where it listens, and takes JSON commands on a WebSocket there. The same methods
// as the Chromium class of browser_harness.mjs, so that the same tests run in both.
// Needs node's WebSocket (node 22, or node 20 with --experimental-websocket).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Chromium } from './browser_harness.mjs';

const COMMAND_TIMEOUT_MS = 60000;

// A quiet profile: no first-run pages, updates or reports, downloads saved without asking.
function preferences(downloads) {
  const prefs = {
    'app.update.disabledForTesting': true,
    'browser.shell.checkDefaultBrowser': false,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.aboutwelcome.enabled': false,
    'datareporting.policy.dataSubmissionEnabled': false,
    'toolkit.telemetry.reportingpolicy.firstRun': false,
    'browser.download.folderList': 2,
    'browser.download.dir': downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.start_downloads_in_tmp_dir': false,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.download.alwaysOpenPanel': false,
    'browser.helperApps.neverAsk.saveToDisk': 'text/plain',
    'full-screen-api.allow-trusted-requests-only': false,
    'full-screen-api.warning.timeout': 0,
    'full-screen-api.ignore-widgets': true,
    'focusmanager.testmode': true,
  };
  return Object.entries(prefs).map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});`).join('\n') + '\n';
}

// WebDriver's code points for the keys without a character.
const KEY_VALUES = { Enter: '\uE007', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004', Shift: '\uE008', Control: '\uE009' };

export class Firefox {
  static async launch(executable) {
    const profile = mkdtempSync(join(tmpdir(), 'vampires-firefox-'));
    const downloads = join(profile, 'downloads');
    writeFileSync(join(profile, 'user.js'), preferences(downloads));
    const child = spawn(executable, ['--headless', '--no-remote', '--profile', profile, '--remote-debugging-port=0', '--window-size=1400,1100', 'about:blank'],
                        { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: '1' } });
    let stderr = '';
    const address = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`firefox did not start its WebDriver BiDi: ${stderr}`)), COMMAND_TIMEOUT_MS);
      child.stderr.on('data', (chunk) => {
        stderr = (stderr + chunk).slice(-4000);
        const found = stderr.match(/WebDriver BiDi listening on (ws:\/\/\S+)/);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      child.on('exit', (code) => reject(new Error(`firefox exited (${code}): ${stderr}`)));
    });
    const browser = new Firefox(child, profile, downloads);
    await browser.connect(`${address}/session`);
    await browser.send('session.new', { capabilities: { alwaysMatch: { acceptInsecureCerts: true } } });
    const { contexts } = await browser.send('browsingContext.getTree', {});
    browser.context = contexts[0].context;
    // A focused page: full screen and the keyboard's focus ring need one.
    await browser.send('browsingContext.activate', { context: browser.context });
    await browser.send('session.subscribe', { events: ['network.beforeRequestSent'] });
    return browser;
  }

  constructor(child, profile, downloads) {
    this.child = child;
    this.profile = profile;
    this.downloads = downloads;
    this.nextId = 1;
    this.pending = new Map();
    this.intercept = null;
    this.exited = new Promise((resolve) => child.on('exit', resolve));
  }

  connect(url) {
    this.socket = new WebSocket(url);
    this.socket.addEventListener('message', (event) => this.receive(JSON.parse(event.data)));
    this.socket.addEventListener('close', () => {
      for (const { reject } of this.pending.values()) reject(new Error('firefox closed its WebDriver BiDi connection'));
      this.pending.clear();
    });
    return new Promise((resolve, reject) => {
      this.socket.addEventListener('open', resolve, { once: true });
      this.socket.addEventListener('error', () => reject(new Error(`cannot reach ${url}`)), { once: true });
    });
  }

  receive(message) {
    if (message.id !== undefined && this.pending.has(message.id)) {
      const { resolve, reject, method } = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.type === 'error') reject(new Error(`${method}: ${message.error}: ${message.message}`));
      else resolve(message.result);
    } else if (message.method === 'network.beforeRequestSent' && message.params.isBlocked) {
      // The network is taken away: each request the intercept holds fails as a lost network would.
      this.send('network.failRequest', { request: message.params.request.request }).catch(() => {});
    }
  }

  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer from firefox within ${COMMAND_TIMEOUT_MS / 1000} s`));
      }, COMMAND_TIMEOUT_MS);
      const settle = (settler) => (value) => {
        clearTimeout(timer);
        settler(value);
      };
      this.pending.set(id, { resolve: settle(resolve), reject: settle(reject), method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  // Opens `url` and waits for its load event.
  async open(url) {
    await this.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
  }

  // The value of a JavaScript expression in the page (promises awaited), through JSON.
  async evaluate(expression) {
    const reply = await this.send('script.evaluate', {
      expression: `Promise.resolve((${expression})).then((value) => value === undefined ? 'undefined' : JSON.stringify(value))`,
      target: { context: this.context }, awaitPromise: true, resultOwnership: 'none',
    });
    if (reply.type === 'exception') throw new Error(`in the page: ${reply.exceptionDetails.text}`);
    const text = reply.result.value;
    return text === 'undefined' ? undefined : JSON.parse(text);
  }

  // One key pressed and released, described as for Chromium ({key, modifiers}).
  async press({ key, modifiers = 0 }) {
    const value = KEY_VALUES[key] || key;
    const held = [...(modifiers & 2 ? [KEY_VALUES.Control] : []), ...(modifiers & 8 ? [KEY_VALUES.Shift] : [])];
    const actions = [
      ...held.map((k) => ({ type: 'keyDown', value: k })),
      { type: 'keyDown', value }, { type: 'keyUp', value },
      ...held.reverse().map((k) => ({ type: 'keyUp', value: k })),
    ];
    await this.send('input.performActions', { context: this.context, actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  // A click of the mouse's left button at (x, y) in CSS pixels of the viewport.
  async click(x, y) {
    const actions = [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
    await this.send('input.performActions', { context: this.context, actions: [{ type: 'pointer', id: 'mouse', actions }] });
  }

  // Text typed as a phone's keyboard types it: into the focused field, as input events.
  insertText(text) {
    return this.evaluate(`document.execCommand('insertText', false, ${JSON.stringify(text)})`);
  }

  async setViewport(viewport) {
    await this.send('browsingContext.setViewport', viewport
      ? { context: this.context, viewport: { width: viewport.width, height: viewport.height }, devicePixelRatio: viewport.deviceScaleFactor || 1 }
      : { context: this.context, viewport: null, devicePixelRatio: null });
  }

  // The page hidden behind a new tab, or shown again.
  async setHidden(hidden) {
    if (hidden) {
      ({ context: this.cover } = await this.send('browsingContext.create', { type: 'tab' }));
      await this.send('browsingContext.activate', { context: this.cover });
    } else {
      await this.send('browsingContext.activate', { context: this.context });
      await this.send('browsingContext.close', { context: this.cover });
    }
  }

  async screenshot() {
    const { data } = await this.send('browsingContext.captureScreenshot', { context: this.context, origin: 'viewport' });
    return Buffer.from(data, 'base64');
  }

  async setOffline(offline) {
    if (offline && !this.intercept) {
      ({ intercept: this.intercept } = await this.send('network.addIntercept', { phases: ['beforeRequestSent'] }));
    } else if (!offline && this.intercept) {
      await this.send('network.removeIntercept', { intercept: this.intercept });
      this.intercept = null;
    }
  }

  // Downloads land in the profile's folder (set when Firefox starts): returns it.
  setDownloadFolder() {
    return this.downloads;
  }

  async close() {
    try {
      await this.send('browser.close', {});
    } catch {
      // it is gone already
    }
    this.socket?.close();
    await Promise.race([this.exited, new Promise((resolve) => setTimeout(resolve, 5000))]);
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    rmSync(this.profile, { recursive: true, force: true });
  }
}

Firefox.prototype.waitFor = Chromium.prototype.waitFor;

// The two browsers the site is tested in, behind one set of methods: headless Chromium driven over
// the DevTools protocol on a pipe (--remote-debugging-pipe: JSON messages ended by a NUL byte,
// commands on fd 3, replies on fd 4), and headless Firefox ESR driven over WebDriver BiDi on a
// WebSocket (firefox_bidi.mjs). And a plain static file server that sends no special headers, as
// any web host does. No npm packages needed.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

const CONTENT_TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.txt': 'text/plain', '.dat': 'application/octet-stream',
  '.gz': 'application/gzip', '.png': 'image/png', '.svg': 'image/svg+xml', '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
};

const COMMAND_TIMEOUT_MS = 60000;

// Serves `root` on a free port of 127.0.0.1. requests lists the paths asked for, in order; hold,
// a function of a path, may return a promise that the answer waits for (a slow network);
// isolated sends the headers that make a page cross-origin isolated, as some hosts can.
const ISOLATION_HEADERS = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
export function serveFolder(root, { hold = () => null, isolated = false } = {}) {
  const requests = [];
  const sockets = new Set();
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    requests.push(path);
    let file = join(root, path);
    try {
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      const body = readFileSync(file);
      await hold(path);
      response.writeHead(200, { 'Content-Type': CONTENT_TYPES[extname(file)] || 'application/octet-stream',
                                'Content-Length': body.length, ...(isolated ? ISOLATION_HEADERS : {}) });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end('not found');
    }
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  // Closes the server and every connection a browser keeps open: the network is gone.
  const stop = () => new Promise((resolve) => {
    server.close(resolve);
    for (const socket of sockets) socket.destroy();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, requests, stop, url: `http://127.0.0.1:${server.address().port}` }));
  });
}

export class Chromium {
  static async launch(executable) {
    const profile = mkdtempSync(join(tmpdir(), 'vampires-chromium-'));
    const child = spawn(executable, [
      // No sandbox: CI runs as root, where Chromium refuses it; /dev/shm is small in containers.
      '--headless', '--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu', '--remote-debugging-pipe',
      '--no-first-run', '--no-default-browser-check', `--user-data-dir=${profile}`,
      '--window-size=1400,1100', 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr = (stderr + chunk).slice(-4000); });
    const browser = new Chromium(child, profile, () => stderr);
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    browser.sessionId = sessionId;
    await browser.send('Page.enable', {}, sessionId);
    await browser.send('Runtime.enable', {}, sessionId);
    return browser;
  }

  constructor(child, profile, stderr) {
    this.child = child;
    this.profile = profile;
    this.stderr = stderr;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.buffer = Buffer.alloc(0);
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
    child.on('exit', (code) => {
      for (const { reject } of this.pending.values())
        reject(new Error(`chromium exited (${code}): ${this.stderr()}`));
      this.pending.clear();
    });
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (let end = this.buffer.indexOf(0); end >= 0; end = this.buffer.indexOf(0)) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString('utf8'));
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject, method } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = this.sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      // A page that hangs or crashes fails the test within a minute, saying what it was doing.
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer from chromium within ${COMMAND_TIMEOUT_MS / 1000} s`));
      }, COMMAND_TIMEOUT_MS);
      const settle = (settler) => (value) => {
        clearTimeout(timer);
        settler(value);
      };
      this.pending.set(id, { resolve: settle(resolve), reject: settle(reject), method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Opens `url` and waits for its load event.
  async open(url) {
    const loaded = new Promise((resolve) => {
      const listener = (message) => {
        if (message.method === 'Page.loadEventFired') {
          this.listeners = this.listeners.filter((l) => l !== listener);
          resolve();
        }
      };
      this.listeners.push(listener);
    });
    await this.send('Page.navigate', { url });
    await loaded;
  }

  // The value of a JavaScript expression in the page (promises awaited).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails) {
      const text = exceptionDetails.exception?.description || exceptionDetails.text;
      throw new Error(`in the page: ${text}`);
    }
    return result.value;
  }

  // Waits until `condition` (an expression) is true in the page, checking at each animation
  // frame; fails with `what` after `timeoutMs`.
  async waitFor(condition, what, timeoutMs = 30000) {
    const ok = await this.evaluate(`new Promise((resolve) => {
      const deadline = performance.now() + ${timeoutMs};
      const check = () => {
        if (${condition}) resolve(true);
        else if (performance.now() > deadline) resolve(false);
        else setTimeout(check, 5);
      };
      check();
    })`);
    if (!ok) throw new Error(`timed out waiting for ${what}`);
  }

  // One key pressed and released, as the keyboard sends it.
  async press({ key, code, text, keyCode, modifiers = 0 }) {
    const event = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers };
    await this.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...event });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  }

  // A click of the mouse's left button at (x, y) in CSS pixels of the viewport.
  async click(x, y) {
    const at = { x, y, button: 'left', clickCount: 1 };
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at });
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at });
  }

  // The same methods as the Firefox class's.
  insertText(text) {
    return this.send('Input.insertText', { text });
  }

  // The viewport in CSS pixels at `deviceScaleFactor` device pixels each; null: the window's own.
  async setViewport(viewport) {
    if (viewport) {
      const { width, height, deviceScaleFactor = 1 } = viewport;
      await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: deviceScaleFactor > 1 });
    } else {
      await this.send('Emulation.clearDeviceMetricsOverride');
    }
  }

  // The page hidden behind a new tab, as a pupil's tab is when another is chosen; or shown again.
  async setHidden(hidden) {
    if (hidden) {
      ({ targetId: this.coverId } = await this.send('Target.createTarget', { url: 'about:blank' }, null));
      await this.send('Target.activateTarget', { targetId: this.coverId }, null);
    } else {
      await this.send('Page.bringToFront');
      await this.send('Target.closeTarget', { targetId: this.coverId }, null);
    }
  }

  // A PNG of the viewport in device pixels.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  // The network taken away (or given back) by the browser itself.
  async setOffline(offline) {
    await this.send('Network.enable');
    await this.send('Network.emulateNetworkConditions', {
      offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
  }

  // Downloads land in `folder` under their own names.
  async setDownloadFolder(folder) {
    await this.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder }, null);
    return folder;
  }

  async close() {
    try {
      await this.send('Browser.close', {}, null);
    } catch {
      // it is gone already
    }
    await Promise.race([this.exited, new Promise((resolve) => setTimeout(resolve, 5000))]);
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    rmSync(this.profile, { recursive: true, force: true });
  }
}

// The key events of a character or of a key named as in the scripted runs (<Enter>, <Esc>).
export function keyEvent(name) {
  const named = {
    '<Enter>': { key: 'Enter', code: 'Enter', keyCode: 13, text: '\r' },
    '<Esc>': { key: 'Escape', code: 'Escape', keyCode: 27 },
    '<Backspace>': { key: 'Backspace', code: 'Backspace', keyCode: 8 },
    '<Ctrl-C>': { key: 'c', code: 'KeyC', keyCode: 67, modifiers: 2 },
  };
  if (named[name]) return named[name];
  const upper = name.toUpperCase();
  const code = /[A-Z]/.test(upper) ? `Key${upper}` : /[0-9]/.test(name) ? `Digit${name}` : undefined;
  return { key: name, code, keyCode: upper.charCodeAt(0), text: name };
}

export const Browser = Chromium;

// The browser named `name` ('chromium' or 'firefox'), started headless from `executable`.
export async function launchBrowser(name, executable) {
  if (name === 'chromium') return Chromium.launch(executable);
  if (name === 'firefox') {
    const { Firefox } = await import('./firefox_bidi.mjs');
    return Firefox.launch(executable);
  }
  throw new Error(`no such browser: ${name}`);
}

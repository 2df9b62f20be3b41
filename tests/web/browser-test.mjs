// The web build in a real headless Chromium, driven over the DevTools protocol (through a pipe:
// no port is opened for it). The site is served from a loopback server on a free port. A phone
// viewport with touch is emulated; the test
//   1. loads the page, waits for the first frame and saves a screenshot of the menu,
//   2. taps the screen (the tap that asks for full screen and starts audio),
//   3. loads level 0 with the level bot playing (?level=0&autoplay) until "Level complete",
//      saving screenshots of the level,
//   4. reloads the page in the same browser profile and finds the gold the level earned,
// and prints the page's download size, time to first frame and frame time.
//
//   node tests/web/browser-test.mjs SITE_DIR OUT_DIR [--chromium PATH]
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

const [siteArg, outArg] = process.argv.slice(2);
if (!siteArg || !outArg) {
  console.error('usage: browser-test.mjs SITE_DIR OUT_DIR [--chromium PATH]');
  process.exit(2);
}
const site = resolve(siteArg);
const out = resolve(outArg);
mkdirSync(out, { recursive: true });
const ci = process.argv.indexOf('--chromium');
const chromium = ci > 0 ? process.argv[ci + 1] : '/usr/bin/chromium';
const kPhone = { width: 844, height: 390, deviceScaleFactor: 2, mobile: true };
const kLevelTimeoutMs = 240000;

let failures = 0;
let passes = 0;
function check(ok, what) {
  if (ok) passes++; else failures++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}

// --- A static server on loopback ---------------------------------------------------------------
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
  const file = join(site, path === '/' ? 'index.html' : path);
  if (!file.startsWith(site)) { res.writeHead(403).end(); return; }
  try {
    const body = readFileSync(file);
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const origin = `http://127.0.0.1:${server.address().port}`;

// --- Chromium over --remote-debugging-pipe ------------------------------------------------------
const profile = mkdtempSync(join(tmpdir(), 'jb-chromium-'));
const browser = spawn(chromium, [
  '--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
  '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--autoplay-policy=user-gesture-required', '--mute-audio', 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let browserLog = '';
browser.stderr.on('data', (d) => { browserLog += d; });
const toBrowser = browser.stdio[3];
const fromBrowser = browser.stdio[4];
let nextId = 1;
const waiting = new Map();
const listeners = [];
let pending = Buffer.alloc(0);
fromBrowser.on('data', (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  let end;
  while ((end = pending.indexOf(0)) >= 0) {
    const msg = JSON.parse(pending.subarray(0, end).toString());
    pending = pending.subarray(end + 1);
    if (msg.id && waiting.has(msg.id)) {
      const { ok, fail } = waiting.get(msg.id);
      waiting.delete(msg.id);
      if (msg.error) fail(new Error(`${msg.error.message} (${msg.error.code})`)); else ok(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((ok, fail) => waiting.set(id, { ok, fail }));
}
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

const console_ = [];
async function openPage() {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const s = (method, params) => send(method, params, sessionId);
  listeners.push((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === 'Runtime.consoleAPICalled')
      console_.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    if (m.method === 'Runtime.exceptionThrown')
      console_.push('exception: ' + JSON.stringify(m.params.exceptionDetails.exception?.description ??
                                                   m.params.exceptionDetails.text));
  });
  await s('Page.enable');
  await s('Runtime.enable');
  await s('Emulation.setDeviceMetricsOverride', { ...kPhone, screenOrientation:
    { type: 'landscapePrimary', angle: 90 } });
  await s('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await s('Emulation.setUserAgentOverride', { userAgent:
    'Mozilla/5.0 (Linux; Android 13; Phone) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/120.0 Mobile Safari/537.36', platform: 'Android' });
  return s;
}
async function evaluate(s, expression) {
  const r = await s('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) throw new Error(`evaluate ${expression}: ${r.exceptionDetails.text}`);
  return r.result.value;
}
async function waitFor(s, expression, timeoutMs, what) {
  const t0 = Date.now();
  for (;;) {
    const v = await evaluate(s, expression).catch(() => undefined);
    if (v) return v;
    if (Date.now() - t0 > timeoutMs) throw new Error(`timed out after ${timeoutMs} ms: ${what}`);
    await sleep(250);
  }
}
async function screenshot(s, name) {
  const { data } = await s('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(out, name), Buffer.from(data, 'base64'));
}
async function tap(s, x, y, id = 0) {
  const p = [{ x, y, id, radiusX: 4, radiusY: 4, force: 1 }];
  await s('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: p });
  await sleep(80);
  await s('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
// Frame time over a stretch of real time, from the page's own requestAnimationFrame count
// and the game's drawn-frame count.
async function frameTime(s, ms) {
  const a = await evaluate(s, '[performance.now(), Module.jbFramesDrawn]');
  await sleep(ms);
  const b = await evaluate(s, '[performance.now(), Module.jbFramesDrawn]');
  return (b[0] - a[0]) / Math.max(1, b[1] - a[1]);
}

const figures = {};
let exitCode = 1;
try {
  await new Promise((ok) => setTimeout(ok, 200));
  // 1. The menu.
  let s = await openPage();
  await s('Page.navigate', { url: `${origin}/` });
  const ttf = await waitFor(s, 'window.jb && jb.firstFrameMs', 120000, 'first frame of the menu');
  figures.firstFrameMs = Math.round(ttf);
  check(ttf > 0, `the menu draws its first frame (${Math.round(ttf)} ms after the page started)`);
  const loadingGone = await evaluate(s, '!document.getElementById("loading")');
  check(loadingGone, 'the loading screen is gone once the game draws');
  const webgl = await evaluate(s, 'Module.ctx && Module.ctx.getParameter(Module.ctx.VERSION)');
  check(/WebGL 2/.test(String(webgl)), `the game draws with WebGL 2 (${webgl})`);
  await sleep(1500);
  figures.menuFrameMs = +(await frameTime(s, 3000)).toFixed(1);
  await screenshot(s, 'web-menu.png');
  // 2. A first tap: full screen is asked for, audio may start. It lands on open ground right
  // of the menu's buttons, clear of the promotion window (whose Play opens a store page).
  await tap(s, kPhone.width * 0.88, kPhone.height * 0.62);
  await sleep(300);
  const gold0 = await evaluate(s, 'Module.jbGold');
  check(typeof gold0 === 'number', `the saved gold is readable (${gold0})`);

  // 3. Level 0, played to the end by the level bot.
  await s('Page.navigate', { url: `${origin}/?level=0&autoplay` });
  await waitFor(s, 'window.jb && jb.firstFrameMs', 120000, 'first frame of level 0');
  await sleep(2500);
  await screenshot(s, 'web-level.png');
  figures.levelFrameMs = +(await frameTime(s, 3000)).toFixed(1);
  const outcome = await waitFor(s, 'Module.jbOutcome', kLevelTimeoutMs, 'the end of level 0');
  check(outcome === 'Level complete', `level 0 ends with "${outcome}"`);
  await sleep(1500);
  await screenshot(s, 'web-level-complete.png');
  const gold1 = await evaluate(s, 'Module.jbGold');
  check(gold1 > gold0, `the level earned gold (${gold0} -> ${gold1})`);
  await waitFor(s, '!jb.syncing && jb.flushes > 0', 10000, 'saved data written to IndexedDB');

  // 4. A reload in the same profile keeps it.
  await s('Page.navigate', { url: `${origin}/` });
  await waitFor(s, 'window.jb && jb.firstFrameMs', 120000, 'first frame after the reload');
  const gold2 = await evaluate(s, 'Module.jbGold');
  check(gold2 === gold1, `the gold is kept across a reload (${gold2})`);
  // Held upright, the phone is asked to turn; in landscape nothing covers the game.
  const hint = 'getComputedStyle(document.getElementById("rotate")).display';
  check(await evaluate(s, hint) === 'none', 'no landscape hint in landscape');
  await s('Emulation.setDeviceMetricsOverride', { ...kPhone, width: kPhone.height,
    height: kPhone.width, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
  await sleep(300);
  check(await evaluate(s, hint) === 'flex', 'a landscape hint when the phone is held upright');
  const canvasPx = await evaluate(s, '[Module.canvas.width, Module.canvas.height]');
  check(canvasPx[0] === kPhone.height * kPhone.deviceScaleFactor,
        `the canvas follows the new size at the device pixel ratio (${canvasPx})`);
  // The page going to the background writes the saved data out too.
  const before = await evaluate(s, 'jb.flushes');
  await evaluate(s, `Object.defineProperty(document, 'visibilityState', {value: 'hidden',
    configurable: true}); document.dispatchEvent(new Event('visibilitychange')); 1`);
  await waitFor(s, `jb.flushes > ${before}`, 10000, 'a flush when the page is hidden');
  check(true, 'hiding the page writes the saved data to IndexedDB');

  // Download size: what a server sending gzip would send.
  let raw = 0, gz = 0;
  for (const f of ['index.html', 'jawbreak.js', 'jawbreak.wasm', 'jawbreak.data']) {
    const body = readFileSync(join(site, f));
    raw += statSync(join(site, f)).size;
    gz += gzipSync(body, { level: 9 }).length;
  }
  figures.downloadBytes = raw;
  figures.downloadGzipBytes = gz;
  exitCode = failures === 0 ? 0 : 1;
} catch (e) {
  failures++;
  console.log(`FAIL ${e.message}`);
  console.log('page console (last 30 lines):\n  ' + console_.slice(-30).join('\n  '));
} finally {
  writeFileSync(join(out, 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures: ' + JSON.stringify(figures));
  await send('Browser.close').catch(() => {});
  await sleep(300);
  browser.kill();
  server.close();
  rmSync(profile, { recursive: true, force: true });
  console.log(`browser: ${passes} passed, ${failures} failed`);
  process.exit(exitCode);
}

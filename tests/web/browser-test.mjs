// The web build in a real headless Chromium, driven over the DevTools protocol (through a pipe:
// no port is opened for it). The site is served from a loopback server on a free port. A phone
// viewport with touch is emulated; the test
//   1. loads the page, waits for the first frame and saves a screenshot of the menu,
//   2. taps the screen: full screen on a phone, and the sound starts (checked both ways),
//   3. taps through the menu (Play, the mode, the creature, level 1, the mission panel's Go)
//      and the loading screen into level 0,
//   4. plays level 0 to "Level complete" with touches: the page's level bot says where a
//      player's fingers would be (?touchplan publishes it) and the test presses the joystick,
//      the buttons and the panels' widgets there as touch events; screenshots of the level,
//   5. reloads the page in the same browser profile and finds the gold the level earned,
//   6. serves a settings.txt for the site and finds the downloads it names done over fetch,
//   7. in a profile of its own, starts level 0 while the model pack is held back (primitive
//      parts), lets the pack through (models, and a skinned creature that takes its clips'
//      poses),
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
// It serves as a host should (see the README): the build's brotli or gzip copy of a file when
// the browser accepts it, the right types, and revalidation on every use.
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream',
                '.webmanifest': 'application/manifest+json', '.png': 'image/png',
                '.txt': 'text/plain; charset=utf-8' };
// Answers a step adds for itself (path -> handler), tried before the site's files; `served`
// lists the paths asked for while a step watches; `bytesSent` counts what went out.
const routes = new Map();
const served = [];
let offline = false;
let bytesSent = 0;
function serveFile(req, res) {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
  const file = join(site, path === '/' ? 'index.html' : path);
  if (!file.startsWith(site)) { res.writeHead(403).end(); return; }
  const accepts = String(req.headers['accept-encoding'] || '');
  let body;
  try {
    body = readFileSync(file);
  } catch {
    res.writeHead(404).end();
    return;
  }
  const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                    'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
  for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!accepts.includes(enc)) continue;
    try {
      body = readFileSync(file + ext);
      headers['Content-Encoding'] = enc;
      break;
    } catch { /* no such copy */ }
  }
  headers['Content-Length'] = body.length;
  bytesSent += body.length;
  res.writeHead(200, headers);
  res.end(body);
}
const server = createServer((req, res) => {
  // Offline: the connection drops, as with no network at all.
  if (offline) { req.socket.destroy(); return; }
  const route = routes.get(new URL(req.url, 'http://x').pathname);
  if (route) { served.push(req.url); route(req, res); return; }
  serveFile(req, res);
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
  '--autoplay-policy=document-user-activation-required', '--mute-audio', 'about:blank',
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
// Every console error, exception, failed load and WebGL message of every page: a full run has
// none, but for the lines a step provokes on purpose (it lists them in `expectedErrors`).
const errors = [];
const expectedErrors = [];
async function openPage(opts = {}) {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank',
    ...(opts.browserContextId ? { browserContextId: opts.browserContextId } : {}) });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const s = (method, params) => send(method, params, sessionId);
  s.targetId = targetId;
  listeners.push((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === 'Runtime.consoleAPICalled') {
      const text = m.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      console_.push(text);
      if (m.params.type === 'error' || m.params.type === 'assert') errors.push(`console: ${text}`);
    }
    if (m.method === 'Runtime.exceptionThrown')
      errors.push('exception: ' + JSON.stringify(m.params.exceptionDetails.exception?.description ??
                                                 m.params.exceptionDetails.text));
    if (m.method === 'Log.entryAdded') {
      const e = m.params.entry;
      if (e.level === 'error' || /WebGL|GL_INVALID|GL ERROR/i.test(e.text))
        errors.push(`${e.source}: ${e.text}${e.url ? ' (' + e.url + ')' : ''}`);
    }
  });
  if (opts.beforeLoad) await s('Page.addScriptToEvaluateOnNewDocument', { source: opts.beforeLoad });
  await s('Page.enable');
  await s('Runtime.enable');
  await s('Log.enable');
  await s('Network.enable');
  if (opts.locale) {
    await s('Emulation.setLocaleOverride', { locale: opts.locale });
    await s('Page.addScriptToEvaluateOnNewDocument', { source:
      `Object.defineProperty(navigator, 'languages', { get: () => [${JSON.stringify(opts.locale)}] });` });
  }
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
async function waitFor(s, expression, timeoutMs, what, everyMs = 250) {
  const t0 = Date.now();
  for (;;) {
    const v = await evaluate(s, expression).catch(() => undefined);
    if (v) return v;
    if (Date.now() - t0 > timeoutMs) throw new Error(`timed out after ${timeoutMs} ms: ${what}`);
    await sleep(everyMs);
  }
}
async function screenshot(s, name) {
  const { data } = await s('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(out, name), Buffer.from(data, 'base64'));
}
// Touch points go to the browser as whole lists: a point missing from the next list lifts, a new
// one lands, one at a new place moves.
function touchEvent(s, type, points) {
  return s('Input.dispatchTouchEvent', { type, touchPoints: points.map((p) =>
    ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })) });
}
async function tap(s, x, y, id = 0) {
  await touchEvent(s, 'touchStart', [{ x, y, id }]);
  await sleep(80);
  await touchEvent(s, 'touchEnd', []);
}
// Taps the middle of a widget found by path once it is on screen and a press would reach it.
async function tapWidget(s, path, timeoutMs = 20000) {
  const r = await waitFor(s, `jb.locate(${JSON.stringify(path)})?.[4] && jb.locate(${JSON.stringify(path)})`,
                          timeoutMs, `${path} on screen`);
  await tap(s, (r[0] + r[2] / 2) * kPhone.width, (r[1] + r[3] / 2) * kPhone.height);
}
// Plays the level on screen with touches: the level bot publishes where its fingers would be
// (Module.jbPlan: the joystick held at a push, buttons held, numbered taps) and this presses
// them as a player would, until the level ends. Returns the outcome, the taps made, the time
// the joystick was held and the frame time meanwhile.
async function playByTouch(s, timeoutMs) {
  const t0 = Date.now();
  let stick = null;
  const holds = new Map();
  let lastTap = 0;
  let taps = 0;
  let stickMs = 0;
  let stickSince = 0;
  let nextHold = 10;
  const fingers = () => [...(stick ? [stick] : []), ...holds.values()];
  const lift = () => fingers().length ? touchEvent(s, 'touchMove', fingers())
                                      : touchEvent(s, 'touchEnd', []);
  const first = await evaluate(s, '[performance.now(), Module.jbFramesDrawn]');
  for (;;) {
    const [outcome, plan] = await evaluate(s, '[Module.jbOutcome, Module.jbPlan]');
    if (outcome) {
      if (stick) stickMs += Date.now() - stickSince;
      if (fingers().length) await touchEvent(s, 'touchEnd', []);
      const last = await evaluate(s, '[performance.now(), Module.jbFramesDrawn]');
      return { outcome, taps, stickSeconds: stickMs / 1000,
               frameMs: (last[0] - first[0]) / Math.max(1, last[1] - first[1]) };
    }
    if (Date.now() - t0 > timeoutMs) throw new Error(`the level did not end in ${timeoutMs} ms`);
    if (!plan) { await sleep(50); continue; }
    const kx = kPhone.width / plan.screen[0], ky = kPhone.height / plan.screen[1];
    for (const [n, x, y] of plan.taps) {
      if (n <= lastTap) continue;
      lastTap = n;
      taps++;
      await touchEvent(s, 'touchStart', [...fingers(), { x: x * kx, y: y * ky, id: 100 + n % 100 }]);
      await sleep(70);
      await lift();
    }
    if (plan.stick) {
      const [x, y, r, h, v] = plan.stick;
      if (!stick) {
        stickSince = Date.now();
        stick = { x: x * kx, y: y * ky, id: 1 };
        await touchEvent(s, 'touchStart', fingers());
      } else {
        stick = { x: (x + h * r * 0.95) * kx, y: (y - v * r * 0.95) * ky, id: 1 };
        await touchEvent(s, 'touchMove', fingers());
      }
    } else if (stick) {
      stickMs += Date.now() - stickSince;
      stick = null;
      await lift();
    }
    const want = new Set(plan.holds.map(([x, y]) => `${x},${y}`));
    for (const k of [...holds.keys()]) if (!want.has(k)) { holds.delete(k); await lift(); }
    for (const k of want) {
      if (holds.has(k)) continue;
      const [x, y] = k.split(',').map(Number);
      holds.set(k, { x: x * kx, y: y * ky, id: nextHold++ });
      await touchEvent(s, 'touchStart', fingers());
    }
    await sleep(30);
  }
}
// Frame time over a stretch of real time, from the page's own requestAnimationFrame count
// and the game's drawn-frame count.
async function frameTime(s, ms) {
  const a = await evaluate(s, '[performance.now(), Module.jbFramesDrawn]');
  await sleep(ms);
  const b = await evaluate(s, '[performance.now(), Module.jbFramesDrawn]');
  return (b[0] - a[0]) / Math.max(1, b[1] - a[1]);
}

// --- 6. The site's settings, and downloads over the browser's fetch ----------------------------
// A settings.txt next to the page (answered from memory for this step only) points the remote
// settings at this server, through a redirect, and the promotion catalogue at an answer too
// large for it (sent in chunks, no length announced). After a reload the game has fetched,
// applied and kept the remote settings, and refused the catalogue, keeping the one it had.
async function siteSettingsStep(s) {
  const t0 = Date.now();
  const remote = '{ "AdsOn": true, "AdPriority0": 4, "BannerView": true }\n';
  const text = (body) => (req, res) =>
    res.writeHead(200, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' }).end(body);
  routes.set('/settings.txt', text(`# the site's settings\nremote_settings.url = ${origin}/remote/go\n` +
                                   `promo.config_url = ${origin}/remote/catalogue.json\n`));
  routes.set('/remote/go', (req, res) => res.writeHead(302, { Location: '/remote/settings.json' }).end());
  routes.set('/remote/settings.json', text(remote));
  routes.set('/remote/catalogue.json', (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
    for (let i = 0; i < 8; i++) res.write(' '.repeat(10000));
    res.end('{}');
  });
  const readData = (name) => evaluate(s, `(() => { try { return Module.FS.readFile("/data/${name}",
    { encoding: "utf8" }); } catch { return null; } })()`);
  const catalogueBefore = await readData('SelfCrossPromo.json');
  const from = console_.length;
  served.length = 0;
  await s('Page.navigate', { url: `${origin}/` });
  await waitFor(s, 'window.jb && jb.firstFrameMs', 120000, 'first frame with the site settings');
  const fetched = `Remote settings: fetched ${origin}/remote/go`;
  const refused = 'SelfCrossPromo: WWW error: response larger than 65536 bytes';
  const logged = (line) => console_.slice(from).some((l) => l.includes(line));
  for (const t1 = Date.now(); !(logged(fetched) && logged(refused)) && Date.now() - t1 < 15000;)
    await sleep(100);
  check(['/settings.txt', '/remote/go', '/remote/settings.json', '/remote/catalogue.json']
    .every((p) => served.includes(p)), `the page read settings.txt and the game asked for what it names (${served})`);
  check(logged(fetched) && await readData('remote_settings.json') === remote,
        'the remote settings came through the redirect, applied and kept in the saved data');
  check(logged(refused) && await readData('SelfCrossPromo.json') === catalogueBefore &&
        catalogueBefore !== null, 'a catalogue over its size cap is refused and the kept one stays');
  check(await evaluate(s, 'Module.jbFetches?.size ?? 0') === 0, 'the page holds nothing of ended fetches');
  routes.clear();
  figures.siteSettingsMs = Date.now() - t0;
}

// --- Network conditions -------------------------------------------------------------------------
// A phone's network: 9 Mbit/s down, 20 ms away (CDP throttles what the page fetches).
const kThrottle = { offline: false, latency: 20, downloadThroughput: 9e6 / 8,
                    uploadThroughput: 2e6 / 8 };
const throttle = (s, on) => s('Network.emulateNetworkConditions', on ? kThrottle :
  { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
// From the page's start (its navigation) until the menu's Play is on screen and a tap there
// would reach it (asked every 25 ms, so the figure is the menu's, not the polling's).
async function menuUsableMs(s, timeoutMs) {
  await waitFor(s, 'window.jb && jb.locate("/Menu/FirstMenu/Buttons/BtnPlay")?.[4]', timeoutMs,
                'the menu\'s Play usable', 25);
  return evaluate(s, 'performance.now()');
}
async function navigate(s, path) {
  await s('Page.navigate', { url: `${origin}${path}` });
  await waitFor(s, 'document.readyState !== "loading" && window.jb', 30000, `${path} loading`);
}

// Every widget a tap can reach now, in CSS pixels of the phone's screen.
async function touchTargets(s, size = kPhone) {
  const list = JSON.parse(await evaluate(s, 'Module.ccall("jb_touch_targets", "string", [], [])'));
  return list.map(([path, x, y, w, h]) => ({ path, x: x * size.width, y: y * size.height,
                                             w: w * size.width, h: h * size.height }));
}
async function checkThumbSized(s, where) {
  const targets = await touchTargets(s);
  const small = targets.filter((t) => t.w < 44 - 0.5 || t.h < 44 - 0.5);
  check(targets.length > 0 && small.length === 0,
        `${where}: every touch target is at least 44x44 CSS px (${targets.length} targets` +
        (small.length ? `; too small: ${small.map((t) => `${t.path} ${t.w.toFixed(0)}x${t.h.toFixed(0)}`).join(', ')}` : '') + ')');
}
const shown = (s, path) => evaluate(s, `!!jb.locate(${JSON.stringify(path)})`);

// --- Pausing: held upright, hidden, back --------------------------------------------------------
// In a running level: the phone turned upright pauses it under the hint and the health stays
// put; turned back, the pause panel waits; a hidden page pauses it and suspends the sound.
async function pauseStep(s) {
  await waitFor(s, 'jb.locate("/HUD/GamePlayPanel/btnPause")?.[4]', 30000, 'the HUD in level 0');
  await checkThumbSized(s, 'the HUD');
  await s('Emulation.setDeviceMetricsOverride', { ...kPhone, width: kPhone.height,
    height: kPhone.width, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
  await waitFor(s, 'jb.locate("/HUD/PausePanel")', 5000, 'the pause panel when upright');
  const health0 = await evaluate(s, 'Module.jbHealth');
  await sleep(3000);
  const health1 = await evaluate(s, 'Module.jbHealth');
  check(health0 > 0 && health1 === health0,
        `held upright the level pauses (pause panel up; health ${health0} -> ${health1} in 3 s)`);
  await screenshot(s, 'web-portrait-paused.png');
  await s('Emulation.setDeviceMetricsOverride', { ...kPhone, screenOrientation:
    { type: 'landscapePrimary', angle: 90 } });
  await sleep(500);
  check(await shown(s, '/HUD/PausePanel'), 'turned back, the pause panel waits for the player');
  await checkThumbSized(s, 'the pause panel');
  await tapWidget(s, '/HUD/PausePanel/btnResume');
  await waitFor(s, '!jb.locate("/HUD/PausePanel")', 5000, 'resumed');

  const audioBefore = await evaluate(s, 'Module.SDL2?.audioContext?.state ?? "none"');
  await evaluate(s, `Object.defineProperty(document, 'visibilityState', {value: 'hidden',
    configurable: true}); Object.defineProperty(document, 'hidden', {value: true,
    configurable: true}); document.dispatchEvent(new Event('visibilitychange')); 1`);
  await sleep(500);
  const audioHidden = await evaluate(s, 'Module.SDL2?.audioContext?.state ?? "none"');
  check(await shown(s, '/HUD/PausePanel') && audioHidden !== 'running',
        `a hidden page pauses the level and suspends the sound (${audioBefore} -> ${audioHidden})`);
  await evaluate(s, `Object.defineProperty(document, 'visibilityState', {value: 'visible',
    configurable: true}); Object.defineProperty(document, 'hidden', {value: false,
    configurable: true}); document.dispatchEvent(new Event('visibilitychange')); 1`);
  await sleep(500);
  check(await shown(s, '/HUD/PausePanel'), 'back on the page, the pause panel shows');
  await tapWidget(s, '/HUD/PausePanel/btnResume');
  await waitFor(s, '!jb.locate("/HUD/PausePanel")', 5000, 'resumed again');
}

// --- Two tabs on one profile ---------------------------------------------------------------------
// A second tab finds the game open in the first and offers to take over; taking over moves the
// game (with the newest saved data) to it, and the first tab stops and says so.
async function twoTabsStep(a) {
  const goldA = await evaluate(a, 'Module.jbGold');
  const b = await openPage();
  await navigate(b, '/');
  await waitFor(b, '!document.getElementById("elsewhere").hidden', 20000, 'tab B: open elsewhere');
  check(await evaluate(b, '!Module.calledRun'), 'the second tab does not start the game while ' +
        'the first holds the save');
  await screenshot(b, 'web-open-elsewhere.png');
  const r = await evaluate(b, 'JSON.stringify(document.getElementById("playHere").getBoundingClientRect())');
  const box = JSON.parse(r);
  check(box.width >= 44 && box.height >= 44, `"Play here" is thumb-sized (${box.width}x${box.height})`);
  await tap(b, box.x + box.width / 2, box.y + box.height / 2);
  await waitFor(b, 'window.jb && jb.firstFrameMs', 60000, 'tab B starts after taking over');
  await waitFor(a, '!document.getElementById("elsewhere").hidden', 10000, 'tab A stops');
  const goldB = await evaluate(b, 'Module.jbGold');
  check(goldB === goldA, `the game moves to the second tab with the saved gold (${goldA} -> ${goldB})`);
  // Tab A in the background and back again writes nothing over B's data.
  const flushesA = await evaluate(a, 'jb.flushes');
  await evaluate(a, `Object.defineProperty(document, 'visibilityState', {value: 'hidden',
    configurable: true}); document.dispatchEvent(new Event('visibilitychange')); flushStorage(); 1`);
  await sleep(500);
  check(await evaluate(a, `jb.flushes === ${flushesA} && !jb.owner`),
        'the tab that let go writes no stale copy when hidden or asked to');
  await send('Target.closeTarget', { targetId: b.targetId });
  await sleep(500);
  return goldB;
}

// --- Quit -----------------------------------------------------------------------------------------
async function quitStep(s) {
  await tapWidget(s, '/Menu/FirstMenu/Buttons/BtnQuit');
  await tapWidget(s, '/Menu/QuitPanel/BtnYes');
  await waitFor(s, 'jb.ended && !document.getElementById("ended").hidden', 10000, 'the end screen');
  await screenshot(s, 'web-ended.png');
  check(true, 'Quit -> Yes shows a screen saying the game has ended');
  const r = JSON.parse(await evaluate(s,
    'JSON.stringify(document.getElementById("backToMenu").getBoundingClientRect())'));
  await tap(s, r.x + r.width / 2, r.y + r.height / 2);
  await menuUsableMs(s, 60000);
  check(true, 'its button leads back to the menu');
}

// --- The model pack ------------------------------------------------------------------------------
// Counts, inside the region the shots show, the pixels that a held clip time changes: shots `a`
// (one pose) and `b` (another) are taken in turns, and only pixels that stay put across every
// shot of the same pose count (the world runs on meanwhile: whatever moves by itself is left
// out). The page decodes the PNGs (a 2D canvas). Returns [changed, steady, all].
async function poseChange(s, a, b) {
  return evaluate(s, `(async (a, b) => {
    const decode = async (png) => {
      const bmp = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const g = c.getContext('2d');
      g.drawImage(bmp, 0, 0);
      return g.getImageData(0, 0, bmp.width, bmp.height).data;
    };
    const A = await Promise.all(a.map(decode)), B = await Promise.all(b.map(decode));
    const near = (p, q, i, t) => Math.abs(p[i] - q[i]) <= t && Math.abs(p[i + 1] - q[i + 1]) <= t &&
                                 Math.abs(p[i + 2] - q[i + 2]) <= t;
    let changed = 0, steady = 0;
    for (let i = 0; i < A[0].length; i += 4) {
      if (!A.every((p) => near(p, A[0], i, 6)) || !B.every((p) => near(p, B[0], i, 6))) continue;
      steady++;
      if (!near(A[0], B[0], i, 24)) changed++;
    }
    return [changed, steady, A[0].length / 4];
  })(${JSON.stringify(a)}, ${JSON.stringify(b)})`);
}
// Waits until the game has drawn `n` more frames.
async function framesLater(s, n) {
  const f = await evaluate(s, 'Module.jbFramesDrawn');
  await waitFor(s, `Module.jbFramesDrawn >= ${f + n}`, 10000, `${n} frames`);
}
// In a browser profile of its own (a first visit, nothing cached): level 0 named in the address
// starts while models.data is held back, so it draws the primitive parts; once the pack is let
// through, the next frames draw the models, and the creature's model takes the poses of its clip
// held at two times (jb_hold_model_poses), the change inside its screen box (jb_model_boxes).
async function modelsStep() {
  const { browserContextId } = await send('Target.createBrowserContext');
  const s = await openPage({ browserContextId });
  let letThrough;
  const held = new Promise((ok) => { letThrough = ok; });
  routes.set('/models.data', (req, res) => { held.then(() => serveFile(req, res)); });
  try {
    await navigate(s, '/?level=0');
    await waitFor(s, 'Module.jbScene === "Gameplay" && Module.jbFramesDrawn > 10', 120000,
                  'level 0 before the models');
    await tapWidget(s, '/HUD/ObjectivePanel/btnOk');
    await sleep(1500);
    const before = await evaluate(s, '[Module.jbModelsDrawn, Module.jbModelsMissing, jb.modelsLoaded ?? 0]');
    check(before[0] === 0 && before[1] > 0 && before[2] === 0,
          `a level started before the model pack draws primitive parts (${before[1]} models as parts)`);
    await screenshot(s, 'web-models-before.png');
    // Frame time with the parts, then with the models: the same page, level and moment.
    figures.partsLevelFrameMs = +(await frameTime(s, 3000)).toFixed(1);
    figures.partsRenderScale = await evaluate(s, 'Module.jbRenderScale');
    letThrough();
    const packed = JSON.parse(readFileSync(join(site, 'models.json'), 'utf8')).length;
    await waitFor(s, 'jb.modelsLoaded > 0 && Module.jbModelsDrawn > 0', 30000, 'the models drawn');
    await framesLater(s, 2);
    const after = await evaluate(s, '[Module.jbModelsDrawn, Module.jbModelsMissing, jb.modelsLoaded]');
    check(after[2] === packed && after[0] > 0 && after[1] === 0,
          `the model pack arrives (${after[2]} of ${packed} files) and the level draws models ` +
          `from then on (${after[0]} drawn, ${after[1]} as parts)`);
    await sleep(2000);
    await screenshot(s, 'web-models-after.png');
    // The creature is the nearest model: the largest box. Its idle clip is 2 s long; a quarter
    // and three quarters in, its tail and neck sway to either side.
    const boxes = JSON.parse(await evaluate(s, 'Module.ccall("jb_model_boxes", "string", [], [])'));
    check(boxes.length > 0, `the models in view have screen boxes (${boxes.length})`);
    const [bx, by, bw, bh] = boxes[0];
    const clip = { x: bx * kPhone.width, y: by * kPhone.height, width: bw * kPhone.width,
                   height: bh * kPhone.height, scale: 1 };
    const shot = async (seconds) => {
      await evaluate(s, `Module.ccall("jb_hold_model_poses", null, ["number"], [${seconds}]), 1`);
      await framesLater(s, 3);
      return (await s('Page.captureScreenshot', { format: 'png', clip })).data;
    };
    const a = [], b = [];
    for (let i = 0; i < 3; i++) {
      a.push(await shot(0.5));
      if (i < 2) b.push(await shot(1.5));
    }
    await evaluate(s, 'Module.ccall("jb_hold_model_poses", null, ["number"], [-1]), 1');
    const [changed, steady, all] = await poseChange(s, a, b);
    figures.poseChangedPixels = changed;
    check(steady > all / 3 && changed >= 150,
          `the skinned creature deforms: of ${all} pixels in its box, ${steady} hold still under one ` +
          `pose and ${changed} of those change with the clip's time`);
    figures.modelsLevelFrameMs = +(await frameTime(s, 3000)).toFixed(1);
    figures.modelsRenderScale = await evaluate(s, 'Module.jbRenderScale');
  } finally {
    letThrough();
    routes.delete('/models.data');
    await send('Target.closeTarget', { targetId: s.targetId }).catch(() => {});
    await send('Target.disposeBrowserContext', { browserContextId }).catch(() => {});
  }
}

const figures = {};
let exitCode = 1;
try {
  await new Promise((ok) => setTimeout(ok, 200));
  // 0. A first visit on a phone's network: the menu is usable within 5 s of the page starting.
  let s = await openPage();
  await throttle(s, true);
  bytesSent = 0;
  await s('Page.navigate', { url: `${origin}/?touchplan` });
  figures.firstVisitMenuMs = Math.round(await menuUsableMs(s, 120000));
  figures.firstVisitBytes = bytesSent;
  figures.firstVisitMarks = await evaluate(s, 'JSON.stringify({...jb.marks, firstFrame: Math.round(jb.firstFrameMs)})');
  await throttle(s, false);
  // The target is 5 s with the first scene's 3 s splash; the run fails past 8 s (a regression
  // towards the uncompressed 13 s) and says so when it misses the target on a busy machine.
  const firstVisit = `first visit at 9 Mbit/s: the menu is usable after ${figures.firstVisitMenuMs} ms ` +
    `(${(bytesSent / 1e6).toFixed(2)} MB sent compressed; target 5000; ${figures.firstVisitMarks})`;
  if (figures.firstVisitMenuMs > 5000 && figures.firstVisitMenuMs <= 8000)
    console.log(`MISS ${firstVisit}`);
  check(figures.firstVisitMenuMs <= 8000, firstVisit);
  check(await evaluate(s, 'jb.loaded === jb.total && jb.total > 0'),
        'the loading bar followed the wasm and the data to the end');

  // 1. The menu.
  const ttf = await evaluate(s, 'jb.firstFrameMs');
  figures.firstFrameMs = Math.round(ttf);
  check(ttf > 0, `the menu draws its first frame (${Math.round(ttf)} ms after the page started)`);
  const loadingGone = await evaluate(s, '!document.getElementById("loading")');
  check(loadingGone, 'the loading screen is gone once the game draws');
  const webgl = await evaluate(s, 'Module.ctx && Module.ctx.getParameter(Module.ctx.VERSION)');
  check(/WebGL 2/.test(String(webgl)), `the game draws with WebGL 2 (${webgl})`);
  await sleep(1500);
  figures.menuFrameMs = +(await frameTime(s, 3000)).toFixed(1);
  await screenshot(s, 'web-menu.png');
  await checkThumbSized(s, 'the menu');
  // 2. A first tap: full screen is asked for, audio may start. It lands on open ground right
  // of the menu's buttons, clear of the promotion window (whose Play opens a store page).
  const audioBefore = await evaluate(s, 'Module.SDL2?.audioContext?.state ?? "none"');
  check(await evaluate(s, '!document.fullscreenElement'), 'no full screen before a tap');
  await tap(s, kPhone.width * 0.88, kPhone.height * 0.62);
  await sleep(300);
  const audioAfter = await evaluate(s, 'Module.SDL2?.audioContext?.state ?? "none"');
  check(await evaluate(s, '!!document.fullscreenElement'), 'the first tap takes the phone to full screen');
  check(audioBefore === 'suspended' && audioAfter === 'running',
        `sound waits for the first tap and starts with it (${audioBefore} -> ${audioAfter})`);
  check(await waitFor(s, 'jb.soundsLoaded', 30000, 'the sounds') > 0,
        `the sounds came after the first frame (${await evaluate(s, 'jb.soundsLoaded')} clips)`);
  check(await waitFor(s, 'jb.modelsLoaded', 30000, 'the models') > 0,
        `the models came after the first frame (${await evaluate(s, 'jb.modelsLoaded')} files)`);
  // What only a level needs, and the CJK font, are not in the download the first frame waits for.
  const asked = (file) => `performance.getEntriesByName(new URL('${file}', location.href).href)[0]
    ?.startTime - jb.started - jb.firstFrameMs`;
  await waitFor(s, 'jb.levelsLoaded && jb.cjkFontLoaded', 30000, 'the levels and the CJK font');
  const late = JSON.parse(await evaluate(s, `JSON.stringify([jb.levelsLoaded, ${asked('levels.data')},
    jb.cjkFontLoaded, ${asked('cjk-subset.ttf')}])`));
  check(late[0] > 0 && late[1] >= 0 && late[2] && late[3] >= 0, `the levels and the CJK font ` +
        `came after the first frame (${late[0]} level files; asked for ${Math.round(late[1])} and ` +
        `${Math.round(late[3])} ms after it)`);
  // The player leaves full screen: later taps do not force it again.
  await evaluate(s, 'document.exitFullscreen().then(() => 1)');
  await sleep(300);
  await tap(s, kPhone.width * 0.88, kPhone.height * 0.62);
  await sleep(300);
  check(await evaluate(s, '!document.fullscreenElement'), 'full screen is not forced again after the player leaves it');
  const gold0 = await evaluate(s, 'Module.jbGold');
  check(typeof gold0 === 'number', `the saved gold is readable (${gold0})`);

  // 3. Into level 0 by touch, as a new player goes: Play, the first mode, the creature store's
  // select, level 1 (the only one open), the mission panel's Go, the loading screen.
  for (const path of ['/Menu/FirstMenu/Buttons/BtnPlay', '/Menu/ModeSelection/Mode1',
                      '/Menu/CreatureStore/Content/InfoBar/SelectButton',
                      '/Menu/LevelSelection/ChaseLevels/Level_00']) {
    await tapWidget(s, path);
    await sleep(400);
  }
  await waitFor(s, 'jb.locate("/Menu/MissionPanel/Frame/btnGo")?.[4]', 20000, 'the mission panel');
  await screenshot(s, 'web-mission.png');
  await checkThumbSized(s, 'the mission panel');
  check(true, 'the menu leads by touch to the mission panel');
  await tapWidget(s, '/Menu/MissionPanel/Frame/btnGo');
  await waitFor(s, 'jb.locate("/Menu/LoadingScreen")', 10000, 'the loading screen');
  await screenshot(s, 'web-loading.png');
  check(true, 'Go shows the loading screen');
  await waitFor(s, 'Module.jbPlan', 60000, 'level 0 on screen');
  check(true, `the loading screen leads into level 0 (scene ${await evaluate(s, 'Module.jbScene')})`);
  const drawn = await evaluate(s, '[Module.jbModelsDrawn, Module.jbModelsMissing]');
  check(drawn[0] > 0 && drawn[1] === 0, `level 0's first frames draw models (${drawn[0]} drawn, ` +
        `${drawn[1]} as parts)`);

  // 4. Level 0: its objective confirmed, paused by the phone and the page, then played to the
  // end with touches: the objective's OK, the joystick, the run button, the fire attack, all
  // pressed where they are on screen.
  await tapWidget(s, '/HUD/ObjectivePanel/btnOk');
  await pauseStep(s);
  const shot = sleep(2500).then(() => screenshot(s, 'web-level.png'));
  const played = await playByTouch(s, kLevelTimeoutMs);
  await shot;
  figures.levelFrameMs = +played.frameMs.toFixed(1);
  figures.levelRenderScale = await evaluate(s, 'Module.jbRenderScale');
  check(played.outcome === 'Level complete', `level 0 played by touch ends with "${played.outcome}" ` +
        `(${played.taps} taps, joystick held ${played.stickSeconds.toFixed(1)} s)`);
  // Level 0's first prey stand close, so a short push can be enough: what matters is that the
  // win came through touches at all.
  check(played.taps >= 1 && played.stickSeconds > 0.2, 'the taps and the joystick did the playing');
  // The level's fire, blood and dust as particles, and its scorch and blood marks, drawn with
  // WebGL refusing none of the draws.
  const effects = await evaluate(s, '[Module.jbParticlesDrawn, Module.jbDecalsDrawn]');
  const glErrors = errors.filter((e) => /WebGL|GL_INVALID|GL ERROR|OpenGL error/i.test(e));
  check(effects[0] > 0 && effects[1] > 0 && glErrors.length === 0,
        `effects drew in the level: up to ${effects[0]} particles and ${effects[1]} ground marks ` +
        `a frame, ${glErrors.length} WebGL errors`);
  await sleep(1500);
  await screenshot(s, 'web-level-complete.png');
  const gold1 = await evaluate(s, 'Module.jbGold');
  check(gold1 > gold0, `the level earned gold (${gold0} -> ${gold1})`);
  await waitFor(s, '!jb.syncing && jb.flushes > 0', 10000, 'saved data written to IndexedDB');

  // 5. A reload in the same profile keeps it.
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
  await screenshot(s, 'web-portrait.png');
  await s('Emulation.setDeviceMetricsOverride', { ...kPhone, screenOrientation:
    { type: 'landscapePrimary', angle: 90 } });
  // The page going to the background writes the saved data out too.
  const before = await evaluate(s, 'jb.flushes');
  await evaluate(s, `Object.defineProperty(document, 'visibilityState', {value: 'hidden',
    configurable: true}); document.dispatchEvent(new Event('visibilitychange')); 1`);
  await waitFor(s, `jb.flushes > ${before}`, 10000, 'a flush when the page is hidden');
  check(true, 'hiding the page writes the saved data to IndexedDB');

  // 6. The site's settings (the catalogue it serves is refused on purpose: an error line).
  expectedErrors.push('SelfCrossPromo: WWW error: response larger than 65536 bytes');
  await siteSettingsStep(s);

  // 6b. The model pack, in a profile of its own.
  await modelsStep();

  // 7. A second visit starts from the service worker's cache: within 1 s on the same network.
  await waitFor(s, 'navigator.serviceWorker.controller !== null || (jb.worker && jb.worker.active)',
                30000, 'the service worker active');
  await waitFor(s, 'caches.keys().then((k) => k.length > 0 && caches.open(k[0]).then((c) => ' +
                'c.keys()).then((e) => e.length >= 7))', 60000, 'the site cached');
  await throttle(s, true);
  bytesSent = 0;
  await s('Page.navigate', { url: `${origin}/` });
  figures.secondVisitFirstFrameMs = Math.round(await waitFor(s, 'window.jb && jb.firstFrameMs',
                                                             60000, 'second visit'));
  figures.secondVisitMenuMs = Math.round(await menuUsableMs(s, 60000));
  figures.secondVisitBytes = bytesSent;
  await throttle(s, false);
  check(figures.secondVisitFirstFrameMs <= 1000,
        `second visit: first frame after ${figures.secondVisitFirstFrameMs} ms from the cache ` +
        `(${bytesSent} bytes from the server; menu usable at ${figures.secondVisitMenuMs} ms)`);

  // 8. Offline: the server is gone, the game starts from the cache with its saved data.
  // What fails to load meanwhile is the point of the step, not an error of the game's.
  const errorsBefore = errors.length;
  offline = true;
  await s('Page.navigate', { url: `${origin}/` });
  await waitFor(s, 'window.jb && jb.firstFrameMs', 60000, 'an offline start');
  check(await evaluate(s, 'Module.jbGold') === gold1, 'offline, the game starts from the cache ' +
        'with the saved gold');
  await sleep(1000);
  offline = false;
  const offlineErrors = errors.splice(errorsBefore).filter((e) => !/^network:|net::ERR_/.test(e));
  errors.push(...offlineErrors);

  // 9. Two tabs on one profile.
  const goldMoved = await twoTabsStep(s);
  s = await openPage();
  await navigate(s, '/');
  await menuUsableMs(s, 60000);
  check(await evaluate(s, 'Module.jbGold') === goldMoved, 'after both tabs, the saved gold stands');

  // 10. A level named in the address that is still locked starts the menu instead.
  await navigate(s, '/?level=7');
  await menuUsableMs(s, 60000);
  check(await evaluate(s, 'Module.jbScene') !== 'Gameplay' &&
        console_.some((l) => l.includes('Level 7 is locked; starting at the menu')),
        '?level=7 while locked starts at the menu');

  // 11. Quit.
  await quitStep(s);

  // 12. A browser without WebGL 2 is told so in the player's language, and nothing loads.
  const sent = bytesSent;
  const nogl = await openPage({ locale: 'fr-FR', beforeLoad:
    `(() => { const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return type === 'webgl2' ? null : get.call(this, type, ...rest); }; })();` });
  await navigate(nogl, '/');
  await sleep(1000);
  const msg = await evaluate(nogl, 'document.getElementById("unsupported").hidden ? "" : ' +
                                   'document.getElementById("unsupported").textContent');
  check(/WebGL 2/.test(msg) && /navigateur/.test(msg) && !await evaluate(nogl, '!!window.Module?.calledRun'),
        `without WebGL 2 the page says so in French ("${msg.slice(0, 48)}…")`);
  await screenshot(nogl, 'web-no-webgl2.png');
  await send('Target.closeTarget', { targetId: nogl.targetId });

  // Download size: what a server sending brotli or gzip sends.
  let raw = 0, gz = 0, br = 0;
  for (const f of ['index.html', 'jawbreak.js', 'jawbreak.wasm', 'jawbreak.data']) {
    raw += statSync(join(site, f)).size;
    gz += statSync(join(site, f + '.gz')).size;
    br += statSync(join(site, f + '.br')).size;
  }
  figures.downloadBytes = raw;
  figures.downloadGzipBytes = gz;
  figures.downloadBrotliBytes = br;
  // Everything a visit downloads in the end, the packs after the first frame included: within
  // the 6 MB budget, gzip-compressed (what any server sends).
  const size = (f) => statSync(join(site, f)).size;
  for (const pack of ['sounds', 'models'])
    figures[`${pack}PackBytes`] = { raw: size(`${pack}.data`), gzip: size(`${pack}.data.gz`) };
  let allGz = 0;
  for (const f of ['index.html', 'jawbreak.js', 'jawbreak.wasm', 'jawbreak.data', 'sounds.data',
                   'sounds.json', 'models.data', 'models.json', 'manifest.webmanifest', 'sw.js'])
    allGz += size(f + '.gz');
  allGz += size('icon-192.png') + size('icon-512.png');
  figures.allDownloadsGzipBytes = allGz;
  check(allGz <= 6e6, `the whole site downloads in ${(allGz / 1e6).toFixed(2)} MB gzip-compressed ` +
        '(budget 6 MB)');

  // No console error, exception, failed load or WebGL message in the whole run, but for those
  // the steps provoked on purpose.
  const unexpected = errors.filter((e) => !expectedErrors.some((x) => e.includes(x)));
  check(unexpected.length === 0, `no console or WebGL errors (${errors.length - unexpected.length} ` +
        `provoked on purpose)` + (unexpected.length ? ':\n  ' + unexpected.slice(0, 20).join('\n  ') : ''));
  exitCode = failures === 0 ? 0 : 1;
} catch (e) {
  failures++;
  console.log(`FAIL ${e.message}`);
  console.log('page console (last 30 lines):\n  ' + console_.slice(-30).join('\n  '));
  if (errors.length) console.log('errors:\n  ' + errors.slice(-20).join('\n  '));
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

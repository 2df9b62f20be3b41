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
// Answers a step adds for itself (path -> handler), tried before the site's files; `served`
// lists the paths asked for while a step watches.
const routes = new Map();
const served = [];
const server = createServer((req, res) => {
  const route = routes.get(new URL(req.url, 'http://x').pathname);
  if (route) { served.push(req.url); route(req, res); return; }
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
  let heldPolls = 0;
  let polls = 0;
  let nextHold = 10;
  const fingers = () => [...(stick ? [stick] : []), ...holds.values()];
  const lift = () => fingers().length ? touchEvent(s, 'touchMove', fingers())
                                      : touchEvent(s, 'touchEnd', []);
  const first = await evaluate(s, '[performance.now(), Module.jbFramesDrawn]');
  for (;;) {
    const [outcome, plan] = await evaluate(s, '[Module.jbOutcome, Module.jbPlan]');
    if (outcome) {
      if (fingers().length) await touchEvent(s, 'touchEnd', []);
      const last = await evaluate(s, '[performance.now(), Module.jbFramesDrawn]');
      return { outcome, taps, stickSeconds: heldPolls / Math.max(1, polls) * (Date.now() - t0) / 1000,
               frameMs: (last[0] - first[0]) / Math.max(1, last[1] - first[1]) };
    }
    if (Date.now() - t0 > timeoutMs) throw new Error(`the level did not end in ${timeoutMs} ms`);
    polls++;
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
      heldPolls++;
      if (!stick) {
        stick = { x: x * kx, y: y * ky, id: 1 };
        await touchEvent(s, 'touchStart', fingers());
      } else {
        stick = { x: (x + h * r * 0.95) * kx, y: (y - v * r * 0.95) * ky, id: 1 };
        await touchEvent(s, 'touchMove', fingers());
      }
    } else if (stick) {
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

const figures = {};
let exitCode = 1;
try {
  await new Promise((ok) => setTimeout(ok, 200));
  // 1. The menu.
  let s = await openPage();
  await s('Page.navigate', { url: `${origin}/?touchplan` });
  const ttf = await waitFor(s, 'window.jb && jb.firstFrameMs', 120000, 'first frame of the menu');
  figures.firstFrameMs = Math.round(ttf);
  check(ttf > 0, `the menu draws its first frame (${Math.round(ttf)} ms after the page started)`);
  const loadingGone = await evaluate(s, '!document.getElementById("loading")');
  check(loadingGone, 'the loading screen is gone once the game draws');
  const webgl = await evaluate(s, 'Module.ctx && Module.ctx.getParameter(Module.ctx.VERSION)');
  check(/WebGL 2/.test(String(webgl)), `the game draws with WebGL 2 (${webgl})`);
  await waitFor(s, 'jb.locate("/Menu/FirstMenu/Buttons/BtnPlay")?.[4]', 20000, 'the menu\'s Play');
  await sleep(1500);
  figures.menuFrameMs = +(await frameTime(s, 3000)).toFixed(1);
  await screenshot(s, 'web-menu.png');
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
  check(true, 'the menu leads by touch to the mission panel');
  await tapWidget(s, '/Menu/MissionPanel/Frame/btnGo');
  await waitFor(s, 'jb.locate("/Menu/LoadingScreen")', 10000, 'the loading screen');
  await screenshot(s, 'web-loading.png');
  check(true, 'Go shows the loading screen');
  await waitFor(s, 'Module.jbPlan', 60000, 'level 0 on screen');
  check(true, `the loading screen leads into level 0 (scene ${await evaluate(s, 'Module.jbScene')})`);

  // 4. Level 0, played to the end with touches: the objective's OK, the joystick, the run
  // button, the fire attack, all pressed where they are on screen.
  const shot = sleep(2500).then(() => screenshot(s, 'web-level.png'));
  const played = await playByTouch(s, kLevelTimeoutMs);
  await shot;
  figures.levelFrameMs = +played.frameMs.toFixed(1);
  check(played.outcome === 'Level complete', `level 0 played by touch ends with "${played.outcome}" ` +
        `(${played.taps} taps, joystick held about ${played.stickSeconds.toFixed(0)} s)`);
  check(played.taps >= 2 && played.stickSeconds > 1, 'the taps and the joystick did the playing');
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
  // The page going to the background writes the saved data out too.
  const before = await evaluate(s, 'jb.flushes');
  await evaluate(s, `Object.defineProperty(document, 'visibilityState', {value: 'hidden',
    configurable: true}); document.dispatchEvent(new Event('visibilitychange')); 1`);
  await waitFor(s, `jb.flushes > ${before}`, 10000, 'a flush when the page is hidden');
  check(true, 'hiding the page writes the saved data to IndexedDB');

  // 6. The site's settings.
  await siteSettingsStep(s);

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

// The web build in a real headless Chromium, driven through the DevTools
// protocol, checked against the headless runner's pictures of the same screens.
//
//   node tests/web/browser-test.mjs --site build/web/site \
//        --runner build/default/velkrane-run [--chromium chromium] [--out DIR]
//
// Checks, in one browser profile:
//  1. the page loads from 127.0.0.1 only and shows the start question, pixel
//     for pixel the runner's picture (the page buffer and the enlarged canvas);
//  2. typed keys and a click choose a service and a locomotive: the schedule
//     and number screens equal the runner's, the cab appears and its clock
//     advances; a held key repeats at the platform's pace, not the browser's;
//  3. quit with save: the saved game downloads through the page's button;
//     after a reload the browser still holds it, and continuing shows the
//     briefing the runner shows for that very file, then the cab again;
//  3b. the run was recorded: the "Debrief" button opens its debrief in a new
//     tab, equal byte for byte to the runner's debrief of the page's recording
//     (tests/web/kept-runs.mjs); ten runs are kept; a storage that refuses
//     the runs costs them, not the run nor the saved game;
//  4. no error in the console, no uncaught exception, no failed request;
//  5. without storage the game still starts and says so; without WebAssembly
//     the page says so;
//  6. installable and offline: the browser finds no installability error; with
//     the server stopped a reload starts the game and continues the saved
//     game; a new version's cache replaces the old one whole;
//  7. page life: a hidden tab pauses the run with the game's own pause (and
//     types nothing at another prompt); sound starts on a release, not a
//     press; the screen is held awake in the cab and let go at a prompt;
//  8. a saved game loaded from a file is checked by the game's reader: a bad
//     one is refused with its message and the stored game stays byte for
//     byte; a good one asks before it replaces the stored one.
//  9. on a phone (390x844, then turned to 844x390, touch emulated): the
//     buttons beside the picture are at least 48 CSS pixels and the picture
//     is as wide (then as tall) as the screen; Tab reaches every button in
//     order with a visible focus; F1 opens the help with the live key names;
//     the controls file edited in the page's panel takes effect; service 3 is
//     driven to Stevenage by taps alone (choose, power, brake, AWS, stop, the
//     report, quit and save) with the clock sped up; a virtual controller
//     moves the power controller.
// 10. the coach: its advice in the band during a drive, its longest plan in
//     slices between frames (a figure), the cab's pages the runner's with it
//     on, F2 off and on again, kept in the page's velkrane.ini.
// Prints the figures for BENCHMARKS.md (sizes, time to first picture and to
// the cab with the CPU slowed four times, CPU of the browser while the game
// waits at a prompt) and leaves screenshots in DIR.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { serveSite } from './site-server.mjs';
import os from 'node:os';
import path from 'node:path';
import { Browser, sleep } from './cdp.mjs';
import { checkBreachKept, checkFullStorage, checkKeptRun, checkRunsBounded } from './kept-runs.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => {
    if (a.startsWith('--')) pairs.push([a.slice(2), all[i + 1]]);
    return pairs;
  }, []),
);
const site = path.resolve(args.site || 'build/web/site');
const runner = path.resolve(args.runner || 'build/default/velkrane-run');
const chromium = args.chromium || 'chromium';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'velkrane-web-'));
const out = path.resolve(args.out || path.join(work, 'out'));
fs.mkdirSync(out, { recursive: true });

const StartTime = '12:00:00';
let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
  return ok;
}

// --- the runner's pictures ----------------------------------------------------

// Runs the headless game in dir with a script and returns the named shots as
// base64 PNGs.
function runnerShots(dir, script, names) {
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  try {
    execFileSync(runner, ['--start', StartTime, '--script', 'script.txt', '--shots', '.'], {
      cwd: dir,
      stdio: ['ignore', 'ignore', 'inherit'],
      timeout: 60000,
    });
  } catch (err) {
    // The script ends by running out of input (exit 65); the shots are what count.
  }
  return Object.fromEntries(
    names.map((n) => [n, fs.readFileSync(path.join(dir, `${n}.png`)).toString('base64')]),
  );
}

const refs = runnerShots(
  path.join(work, 'ref-new'),
  'wait 1\nshot start\nkey ESC\nwait 1\nshot options\nkey c\nwait 1\nshot back\nkey n\nwait 1\nshot schedule\nclick 300 78\nwait 1\nshot number\n' +
    'key ENTER\nwait 1\nkey ENTER\nwait 3\nshot cab\n' +
    'key X\nwait 1\nshot brake1\nkey X\nkey X\nkey X\nkey X\nwait 1\nshot brake5\n' +
    'key P\nwait 1\nshot paused\n',
  ['start', 'options', 'back', 'schedule', 'number', 'cab', 'brake1', 'brake5', 'paused'],
);

// The cab's controls of service 2 with three notches of power: the page's,
// with the coach planning and its advice in the band, must be these.
Object.assign(refs, runnerShots(path.join(work, 'ref-coach'),
  'wait 1\nkey n\nwait 1\nkey 2\nwait 1\nkey ENTER\nwait 1\nkey ENTER\nwait 3\nkey >\nkey >\nkey >\nwait 1\nshot coachcab\n',
  ['coachcab']));

// --- a static server on 127.0.0.1 ---------------------------------------------

const site_ = await serveSite(site);
const { overrides, served, port, origin } = site_;
const serverDown = site_.down;
const serverUp = site_.up;

// --- the browser -------------------------------------------------------------

const browser = new Browser(chromium, [
  '--headless=new',
  '--no-sandbox',
  '--no-first-run',
  '--no-default-browser-check',
  '--mute-audio',
  '--window-size=1024,768',
  `--user-data-dir=${path.join(work, 'profile')}`,
  'about:blank',
]);
const watchdog = setTimeout(async () => {
  console.log('FAIL the whole test took over six minutes');
  await browser.close();
  process.exit(1);
}, 360000);

const problems = [];
let page;
try {
  page = await browser.attachPage();
  page.on('Runtime.consoleAPICalled', (e) => {
    if (e.type === 'error' || e.type === 'assert')
      problems.push(`console.${e.type}: ${e.args.map((a) => a.value ?? a.description).join(' ')}`);
  });
  page.on('Runtime.exceptionThrown', (e) =>
    problems.push(`exception: ${e.exceptionDetails.exception?.description ?? e.exceptionDetails.text}`),
  );
  page.on('Log.entryAdded', (e) => {
    if (e.entry.level === 'error') problems.push(`log: ${e.entry.text} ${e.entry.url ?? ''}`);
  });
  // Leaving the page during a run asks first; the test says yes.
  const dialogs = [];
  page.on('Page.javascriptDialogOpening', (e) => {
    dialogs.push(e.type);
    page.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
  });
  const requests = [];
  page.on('Network.requestWillBeSent', (e) => requests.push(e.request.url));
  page.on('Network.loadingFailed', (e) => problems.push(`request failed: ${e.errorText}`));
  const downloads = new Map();
  browser.on('Browser.downloadProgress', (e) => downloads.set(e.guid, e.state));
  for (const domain of ['Runtime', 'Log', 'Network', 'Page']) await page.send(`${domain}.enable`);
  const downloadDir = path.join(work, 'downloads');
  await browser.send('Browser.setDownloadBehavior', {
    behavior: 'allow',
    downloadPath: downloadDir,
    eventsEnabled: true,
  });

  // Helpers inside the page: the shown page compared with a PNG.
  const helpers = `window.__vkt = {
    async png(b64) {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
        { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const g = c.getContext('2d');
      g.drawImage(bmp, 0, 0);
      return g.getImageData(0, 0, bmp.width, bmp.height).data;
    },
    // Pixels of the page that differ from the PNG, within [x0,x1)x[y0,y1).
    async diff(b64, x0 = 0, y0 = 0, x1 = 640, y1 = 350) {
      const want = await this.png(b64);
      const have = Module.vk.pagePixels();
      if (!have) return -1;
      let n = 0;
      for (let y = y0; y < y1; ++y)
        for (let x = x0; x < x1; ++x) {
          const i = (y * 640 + x) * 4;
          if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) ++n;
        }
      return n;
    },
    // The visible canvas holds each page pixel as a whole block.
    blocksDiffer() {
      const s = document.getElementById('screen');
      const kx = s.width / 640, ky = s.height / 350;
      const big = s.getContext('2d').getImageData(0, 0, s.width, s.height).data;
      const small = Module.vk.pagePixels();
      let n = 0;
      for (let y = 0; y < s.height; ++y)
        for (let x = 0; x < s.width; ++x) {
          const i = (y * s.width + x) * 4, j = (Math.floor(y / ky) * 640 + Math.floor(x / kx)) * 4;
          if (big[i] !== small[j] || big[i + 1] !== small[j + 1] || big[i + 2] !== small[j + 2]) ++n;
        }
      return { n, kx, ky };
    },
    // The stored saved game as the browser keeps it (IDBFS's own database),
    // as text of byte values; null when there is none.
    stored() {
      return new Promise((resolve, reject) => {
        const open = indexedDB.open('/velkrane');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/velkrane/VLRP.SAV');
          get.onerror = () => reject(get.error);
          get.onsuccess = () => {
            open.result.close();
            resolve(get.result ? Array.from(get.result.contents).join(',') : null);
          };
        };
      });
    },
    region(x0, y0, x1, y1) {
      const p = Module.vk.pagePixels();
      const out = [];
      for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) out.push(p[(y * 640 + x) * 4 + 0], p[(y * 640 + x) * 4 + 1], p[(y * 640 + x) * 4 + 2]);
      return out.join(',');
    },
  };`;

  // Percent of a core used by the tab's own process (as the browser counts
  // it) and by every browser process, over ms.
  async function tabAndBrowserCpu(ms) {
    await page.send('Performance.enable');
    const processTime = async () => (await page.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'ProcessTime').value;
    const t0 = await processTime();
    const wall0 = Date.now();
    const all = await browserCpu(browser.proc.pid, ms);
    const tab = ((await processTime()) - t0) / ((Date.now() - wall0) / 1000) * 100;
    return [tab, all];
  }

  async function load(url) {
    const loaded = new Promise((resolve) => page.on('Page.loadEventFired', resolve));
    await page.send('Page.navigate', { url });
    await Promise.race([loaded, sleep(15000)]);
    if (url.startsWith('http')) await page.eval(helpers);
  }

  // Waits until the page shows the reference picture (in the region given);
  // reports how many pixels still differ when it never does.
  async function waitForPicture(name, what, region = [], timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    let n = -1;
    for (;;) {
      n = await page.eval(`__vkt.diff(${JSON.stringify(refs[name])}, ${region.join(',')})`);
      if (n === 0 || Date.now() > deadline) break;
      await sleep(100);
    }
    await screenshot(name);
    return check(n === 0, what, n === 0 ? '' : `${n} pixels differ (screenshot ${name}.png)`);
  }

  async function screenshot(name) {
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(out, `${name}.png`), Buffer.from(data, 'base64'));
  }

  const keyOf = {
    Enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
    Escape: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
  };
  async function type(keys, pauseMs = 300) {
    for (const k of keys) {
      const ev =
        keyOf[k] ??
        { key: k, code: /[a-z]/i.test(k) ? `Key${k.toUpperCase()}` : `Digit${k}`, text: k,
          windowsVirtualKeyCode: k.toUpperCase().charCodeAt(0) };
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...ev });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...ev, text: undefined });
      await sleep(pauseMs);
    }
  }

  // A key held down: the browser's own repeats (sent as it would send them)
  // must not count; the platform's typematic repeats after half a second.
  async function hold(k, ms, browserRepeats) {
    const ev = { key: k, code: `Key${k.toUpperCase()}`, text: k, windowsVirtualKeyCode: k.toUpperCase().charCodeAt(0) };
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...ev });
    const end = Date.now() + ms;
    for (let i = 0; i < browserRepeats; ++i) {
      await sleep(ms / (browserRepeats + 1));
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...ev, autoRepeat: true });
    }
    await sleep(Math.max(0, end - Date.now()));
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...ev, text: undefined });
  }

  // A left click at a page pixel, through the canvas's place and scale.
  async function clickPage(x, y) {
    const r = await page.eval(`(() => { const b = document.getElementById('screen').getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height }; })()`);
    const at = { x: r.left + ((x + 0.5) * r.width) / 640, y: r.top + ((y + 0.5) * r.height) / 350 };
    await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at });
    await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at, button: 'left', buttons: 1, clickCount: 1 });
    await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at, button: 'left', buttons: 0, clickCount: 1 });
    await sleep(300);
  }

  // A real hidden tab: another tab in front of it, and closed again.
  let frontTab = null;
  async function hideTab() {
    ({ targetId: frontTab } = await browser.send('Target.createTarget', { url: 'about:blank' }));
    await browser.send('Target.activateTarget', { targetId: frontTab });
    return waitFor('document.visibilityState === "hidden"', 3000);
  }
  async function showTab() {
    await browser.send('Target.closeTarget', { targetId: frontTab });
    frontTab = null;
    return waitFor('document.visibilityState === "visible"', 3000);
  }

  async function waitFor(expression, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const v = await page.eval(expression);
      if (v) return v;
      if (Date.now() > deadline) return v;
      await sleep(50);
    }
  }

  // The cab's clock box changes as the run goes on.
  const Clock = [320, 144, 420, 164];
  const CabControls = [430, 190, 640, 335]; // AWS, Pause/Quit, both dials: no random part
  async function clockAdvances(what) {
    const before = await page.eval(`__vkt.region(${Clock})`);
    const deadline = Date.now() + 8000;
    let after = before;
    while (after === before && Date.now() < deadline) {
      await sleep(250);
      after = await page.eval(`__vkt.region(${Clock})`);
    }
    return check(after !== before, what);
  }

  // What a screen reader finds on the page, from the browser's accessibility
  // tree: the text under the live region of announcements and the items of
  // the run's text mirror.
  async function readerView() {
    await page.send('Accessibility.enable');
    const { nodes } = await page.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const prop = (n, name) => n.properties?.find((p) => p.name === name)?.value?.value;
    const texts = (n) => {
      const out = [];
      const walk = (m) => {
        if (!m || m.ignored) return;
        if (m.role?.value === 'StaticText' && m.name?.value) out.push(m.name.value);
        for (const c of m.childIds ?? []) walk(byId.get(c));
      };
      walk(n);
      return out;
    };
    const live = nodes.find((n) => !n.ignored && prop(n, 'live') === 'polite' && n.name?.value === 'Announcements');
    const warning = nodes.find((n) => !n.ignored && prop(n, 'live') === 'assertive' && n.name?.value === 'Warning');
    const list = nodes.find((n) => !n.ignored && n.role?.value === 'list' && n.name?.value === 'The cab');
    const items = list ? (list.childIds ?? []).map((c) => byId.get(c)).filter((n) => n && !n.ignored)
      .map((n) => texts(n).join('')) : [];
    return { live: live ? texts(live) : null, warning: warning ? texts(warning) : null, mirror: items };
  }

  // 1. Load and the start question.
  await load(`${origin}/index.html?start=${StartTime}`);
  const firstMs = await waitFor('Module.vk && Module.vk.firstPictureMs');
  await waitForPicture('start', 'the start question equals the runner\'s picture');
  const blocks = await page.eval('__vkt.blocksDiffer()');
  check(blocks.n === 0, 'the enlarged canvas shows every page pixel as a whole block',
    `${blocks.kx}x${blocks.ky} blocks, ${blocks.n} pixels differ`);
  check(requests.every((u) => u.startsWith(origin + '/') || u.startsWith('data:')),
    'every request goes to the page\'s own server', requests.filter((u) => !u.startsWith(origin)).join(' '));
  const storage = await page.eval('Module.vk.storage');
  check(storage === 'lasting', 'the browser gives the game lasting storage', storage);

  // Sound waits for the release of the first press (a touch browser's
  // gesture), not the press itself. The press lands beside the Yes/No.
  {
    const r = await page.eval(`(() => { const b = document.getElementById('screen').getBoundingClientRect();
      return { x: b.left + b.width * 0.9, y: b.top + b.height * 0.9 }; })()`);
    await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...r, button: 'left', buttons: 1, clickCount: 1 });
    await sleep(100);
    const onPress = await page.eval('Module.vk.audioState()');
    await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...r, button: 'left', buttons: 0, clickCount: 1 });
    const onRelease = await waitFor('Module.vk.audioState() === "running" && "running"', 3000);
    check(onPress === 'none' && onRelease === 'running', 'sound starts on the first release, not on the press',
      `press: ${onPress}, release: ${onRelease}`);
  }

  // The offline copy is made on the first visit; the page is then installable.
  const offline = await waitFor(
    'Module.vk.offline === "ready" && !!navigator.serviceWorker.controller && Module.vk.offline', 10000);
  check(offline === 'ready', 'the service worker keeps the page on the first visit', String(offline));
  const cached = await page.eval(`caches.keys().then(async (names) => Promise.all(names.map(async (n) =>
    [n, (await (await caches.open(n)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort()])))`);
  const siteFiles = fs.readdirSync(site, { recursive: true })
    .filter((f) => fs.statSync(path.join(site, f)).isFile() && f !== 'velkrane-sw.js').sort();
  check(cached.length === 1 && JSON.stringify(cached[0][1]) === JSON.stringify(siteFiles),
    'one cache holding every file of the site', JSON.stringify(cached));
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, 'the browser finds the page installable',
    JSON.stringify(installabilityErrors));
  const manifest = await page.send('Page.getAppManifest');
  check(manifest.errors.length === 0 && /"display": "standalone"/.test(manifest.data),
    'the manifest has no error and asks for a window of its own', JSON.stringify(manifest.errors));

  // The options screen lives on the other page; any other letter leaves it.
  await type(['Escape']);
  await waitForPicture('options', 'Esc: the options screen equals the runner\'s');
  await type(['c']);
  await waitForPicture('back', '"c": back to the start question, as the runner shows it');

  // 2. Keys: a service, a locomotive of the depot's choice, the briefing, the cab.
  await type(['n']);
  await waitForPicture('schedule', 'after "n": the schedule screen equals the runner\'s');
  await clickPage(300, 78); // service 1's line, as the runner's "click 300 78"
  await waitForPicture('number', 'a click on service 1: the locomotive number question equals the runner\'s');
  {
    // Before the run the mirror names the prompt, its answers and its question.
    let v = await readerView();
    for (const until = Date.now() + 2000; Date.now() < until && !/loco\. number/.test(v.mirror[0] ?? ''); ) {
      await sleep(100);
      v = await readerView();
    }
    check(/^Type a locomotive number, or Enter for the depot's choice\. .*loco\. number/.test(v.mirror[0] ?? ''),
      'the text mirror names the prompt, its answers and the question', v.mirror[0]);
  }
  // A hidden tab at a prompt other than the cab: nothing is typed into the
  // number, and the run is not paused before it starts.
  check(await hideTab(), 'the tab is hidden behind another');
  await sleep(400);
  await showTab();
  await sleep(200);
  await waitForPicture('number', 'hidden and shown again at the number question: the question is unchanged');
  await type(['Enter', 'Enter']);
  await waitForPicture('cab', 'after Enter, Enter: the cab\'s controls equal the runner\'s', CabControls);
  await clockAdvances('the cab clock advances');
  await screenshot('cab-browser');
  const atCab = await readerView();
  const held = await waitFor('Module.vk.wakeLock !== "none" && Module.vk.wakeLock', 3000);
  check(held === 'held', 'the screen is held awake in the cab', String(held));

  // A hidden tab pauses the run with the game's own pause, shown on return.
  const MessageLine = [0, 312, 640, 350];
  const PanelPaused = [118, 244, 330, 256];
  await hideTab();
  const paused = await waitFor('Module.vk.promptName === "anykey"', 5000);
  const clockHidden = await page.eval(`__vkt.region(${Clock})`);
  await sleep(1500);
  const clockStill = (await page.eval(`__vkt.region(${Clock})`)) === clockHidden;
  await showTab();
  check(paused && clockStill, 'a hidden tab pauses the run: the clock stands while hidden');
  await waitForPicture('paused', 'on return the pause is shown as the runner shows the P key\'s', MessageLine);
  await waitForPicture('paused', 'with "Simulation paused" in the panel', PanelPaused);
  const letGo = await waitFor('Module.vk.wakeLock === "released" && "released"', 3000);
  check(letGo === 'released', 'the screen may sleep at the pause\'s prompt', String(letGo));
  await type(['c']);
  await clockAdvances('any key ends the pause and the clock runs again');
  check(await waitFor('Module.vk.wakeLock === "held"', 3000), 'back in the cab the screen is held awake again');
  const [cabTabCpu, cabCpu] = await tabAndBrowserCpu(5000);
  // A short press with the browser repeating: one brake step. Held for over
  // a second: the typematic takes the brake to its last step.
  await hold('x', 300, 4);
  await waitForPicture('brake1', 'a short press of x, browser repeats and all, is one brake step', CabControls);
  await hold('x', 1300, 0);
  await waitForPicture('brake5', 'x held for 1.3 s repeats up to the last brake step', CabControls);

  // For a screen reader: the announcements reach the live region while
  // driving, and the text mirror follows the cab (the brake, the clock).
  {
    // The mirror follows within a few hundred milliseconds.
    let now = await readerView();
    for (const until = Date.now() + 3000; Date.now() < until && !now.mirror.some((t) => /brake 5\./i.test(t)); ) {
      await sleep(100);
      now = await readerView();
    }
    const joined = (v) => (v.live ?? []).join(' | ');
    check(atCab.live !== null && atCab.live.length > 0, 'the live region holds announcements at the cab',
      joined(atCab));
    check(now.live !== null && joined(now) !== joined(atCab), 'and it receives new ones while driving', joined(now));
    const speed = (v) => v.mirror.find((t) => t.startsWith('Speed ')) ?? '';
    check(speed(atCab) !== '' && !/brake 5\./i.test(speed(atCab)) && /brake 5\./i.test(speed(now)),
      'the text mirror shows the brake as it is applied', `${speed(atCab)} -> ${speed(now)}`);
    const clock = (v) => v.mirror.find((t) => t.startsWith('The time is')) ?? '';
    check(clock(atCab) !== '' && clock(now) !== clock(atCab), 'and the clock as it runs',
      `${clock(atCab)} -> ${clock(now)}`);
    console.log(`reader view: mirror ${JSON.stringify(now.mirror)}`);
    console.log(`reader view: live ${JSON.stringify(now.live)}`);
  }
  // The page's speech is off until the player turns it on; then the next
  // sentence (the quit question) goes to the browser's speech.
  const spokenOff = await page.eval('[document.getElementById("speech").checked, Module.vkAccess.spoken]');
  check(spokenOff[0] === false && spokenOff[1] === 0, 'the page\'s speech is off by default: nothing spoken',
    JSON.stringify(spokenOff));
  await page.eval('document.getElementById("speech").click()');

  // 3. Quit with save; the saved game downloads; reload; continue.
  await type(['q', 'y', 'y']);
  const code = await waitFor('Module.vk.exitCode !== null && Module.vk.syncing === 0 && Module.vk.exitCode', 10000);
  const spokenOn = await page.eval('Module.vkAccess.spoken');
  check(spokenOn > 0, 'with the speech setting on, the announcements are spoken', `${spokenOn} sentences`);
  check(code === 0, 'quit with save ends the program with code 0', String(code));
  const saveEnabled = await page.eval('!document.getElementById("download-save").disabled');
  check(saveEnabled, 'the "Download saved game" button is enabled after the save');
  await page.eval('document.getElementById("download-save").click()');
  const downloaded = path.join(downloadDir, 'VLRP.SAV');
  const until = Date.now() + 10000;
  while (![...downloads.values()].includes('completed') && Date.now() < until) await sleep(100);
  const haveFile = check(fs.existsSync(downloaded), 'the saved game downloads as VLRP.SAV');
  // The run was recorded and kept: its debrief, the same as the runner's.
  await checkKeptRun({ browser, page, check, waitFor, runner, work, out, downloadDir });
  await checkRunsBounded({ page, check, waitFor, type, load, url: `${origin}/index.html?start=${StartTime}` });
  await checkBreachKept({ page, check, waitFor, type, load, runner, work,
    url: `${origin}/index.html?start=${StartTime}&clockscale=8` });
  await checkFullStorage({ page, check, waitFor, type, load, url: `${origin}/index.html?start=${StartTime}` });

  // The network goes: the page's own server stops.
  await serverDown();
  const servedBefore = served.length;
  await load(`${origin}/index.html?start=${StartTime}`);
  const up = await waitFor('typeof Module === "object" && !!Module.vk && Module.vk.firstPictureMs !== null', 10000);
  if (!check(up, 'offline, a reload starts the game')) throw new Error('the page did not start offline');
  await waitForPicture('start', 'offline, after a reload: the start question again');
  check(served.length === servedBefore, 'nothing reached the server while it was down');
  const kept = await waitFor('!document.getElementById("download-save").disabled', 5000);
  check(kept, 'the saved game is still there after the reload');
  check(await page.eval('document.getElementById("speech").checked'), 'the speech setting is kept over a reload');

  // The CPU of the tab's main thread, and of every browser process, while
  // the game waits for an answer.
  await sleep(8000); // past the start-up (compiling, the old page and the download going)
  const [tabCpu, cpu] = await tabAndBrowserCpu(5000);

  if (haveFile) {
    // The runner continues the very file the browser saved.
    const dir = path.join(work, 'ref-continue');
    fs.mkdirSync(dir, { recursive: true });
    fs.copyFileSync(downloaded, path.join(dir, 'VLRP.SAV'));
    Object.assign(refs, runnerShots(dir, 'wait 1\nkey y\nwait 1\nshot briefing\nkey ENTER\nwait 1\nshot cont\n',
      ['briefing', 'cont']));
  }
  await type(['y']);
  if (haveFile) await waitForPicture('briefing', 'continuing shows the briefing the runner shows for the saved file');
  await type(['Enter']);
  if (haveFile) await waitForPicture('cont', 'and then the cab as it was left', CabControls);
  await clockAdvances('the continued run\'s clock advances');
  await serverUp();

  // A new version (here: another cache name in the worker) fills a cache of
  // its own and the old one goes whole.
  {
    const worker = fs.readFileSync(path.join(site, 'velkrane-sw.js'), 'utf8');
    const oldName = /const CacheName = '([^']+)'/.exec(worker)[1];
    const newName = `${oldName}-next`;
    overrides.set('velkrane-sw.js', worker.replace(oldName, newName));
    await page.eval('navigator.serviceWorker.getRegistration().then((r) => r.update())');
    const names = await waitFor(`caches.keys().then((k) => k.length === 1 && k[0] === ${JSON.stringify(newName)} && k)`, 10000);
    const count = names ? await page.eval(`caches.open(${JSON.stringify(newName)}).then((c) => c.keys()).then((k) => k.length)`) : 0;
    check(!!names && count === siteFiles.length, 'a new version replaces the old cache whole',
      `${JSON.stringify(names)}, ${count} of ${siteFiles.length} files`);
  }

  // A saved game from disk: a file far too large is refused; a good one,
  // whatever its name, becomes the browser's VLRP.SAV.
  if (haveFile) {
    const { root } = await page.send('DOM.getDocument');
    const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#load-file' });
    const huge = path.join(work, 'huge.txt');
    fs.writeFileSync(huge, 'x'.repeat(300 * 1024));
    await page.send('DOM.setFileInputFiles', { nodeId, files: [huge] });
    const refused = await waitFor('/too large/.test(document.getElementById("notice").textContent)', 5000);
    check(refused, 'a file far too large to be a saved game is refused');

    // Files the reader refuses: the reader's message, the stored game as it was.
    const good = fs.readFileSync(downloaded, 'latin1');
    const storedBefore = await page.eval('__vkt.stored()');
    check(storedBefore !== null, 'the browser\'s database holds the saved game');
    const bad = [
      ['garbage.sav', Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7919 + 13) % 256)),
        /saved file is damaged/],
      ['cut-short.sav', Buffer.from(good.slice(0, Math.floor(good.length / 2)), 'latin1'), /saved file is damaged/],
      ['older.sav', Buffer.from(good.replace('18 Nov 1997', '17 Nov 1997'), 'latin1'), /version of program has changed/],
    ];
    for (const [name, bytes, message] of bad) {
      const file = path.join(work, name);
      fs.writeFileSync(file, bytes);
      await page.send('DOM.setFileInputFiles', { nodeId, files: [file] });
      const said = await waitFor(`(() => { const t = document.getElementById("notice").textContent;
        return t.includes(${JSON.stringify(name)}) && /not loaded/.test(t) && t; })()`, 5000);
      const after = await page.eval('__vkt.stored()');
      check(!!said && message.test(said) && after === storedBefore,
        `${name} is refused with the reader's message; the stored game is byte for byte as it was`, String(said));
    }

    // A good file asks before it replaces the stored game: kept, then replaced.
    const mine = path.join(work, 'my-run.txt');
    const text = good.replace(/^(\s*)\d+/, (m, sp) => sp + '77');
    fs.writeFileSync(mine, text, 'latin1');
    const answer = async (button) => {
      await page.send('DOM.setFileInputFiles', { nodeId, files: [mine] });
      const asked = await waitFor('document.getElementById("confirm").open', 5000);
      await screenshot(`load-asks-${button}`);
      await page.eval(`document.getElementById(${JSON.stringify(button)}).click()`);
      return asked;
    };
    const askedKeep = await answer('confirm-no');
    await waitFor('/Kept/.test(document.getElementById("notice").textContent)', 5000);
    check(askedKeep && (await page.eval('__vkt.stored()')) === storedBefore,
      'a good file asks before replacing the stored game; "Keep mine" keeps it');
    const askedReplace = await answer('confirm-yes');
    await waitFor('/loaded/.test(document.getElementById("notice").textContent) && Module.vk.syncing === 0', 5000);
    check(askedReplace && (await page.eval('__vkt.stored()')) === Array.from(Buffer.from(text, 'latin1')).join(','),
      '"Replace" stores the file as the saved game');
    const again = path.join(work, 'downloads-2');
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: again, eventsEnabled: true });
    downloads.clear();
    await page.eval('document.getElementById("download-save").click()');
    const until2 = Date.now() + 10000;
    while (![...downloads.values()].includes('completed') && Date.now() < until2) await sleep(100);
    const back = path.join(again, 'VLRP.SAV');
    check(fs.existsSync(back) && fs.readFileSync(back, 'latin1') === text,
      'a loaded saved game is stored as VLRP.SAV and downloads unchanged');
  }

  await coachDrive();
  await phone();

  check(problems.length === 0, 'no error in the browser console', problems.join(' | '));

  // The browser's own cost with no game, to set the figures against.
  await load('about:blank');
  check(dialogs.includes('beforeunload'), 'leaving the page during a run asks first', dialogs.join(','));
  await sleep(5000);
  const blankCpu = await browserCpu(browser.proc.pid, 3000);

  // A browser that gives the page no storage: the game still starts, and the
  // page says files last only as long as the page.
  const noStorage = await page.send('Page.addScriptToEvaluateOnNewDocument', {
    source: "Object.defineProperty(window, 'indexedDB', { get() { return undefined; } });",
  });
  await load(`${origin}/index.html?start=${StartTime}`);
  await waitForPicture('start', 'without storage the game still starts');
  const warned = await page.eval('[Module.vk.storage, document.getElementById("notice").textContent]');
  check(warned[0] === 'memory' && /keeps no files/.test(warned[1]), 'and the page says no files are kept', warned.join(': '));
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: noStorage.identifier });

  // A browser without WebAssembly: a plain message, and the game is not fetched.
  const noWasm = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.WebAssembly;' });
  const before = requests.length;
  await load(`${origin}/index.html`);
  const said = await waitFor('/cannot run WebAssembly/.test(document.getElementById("notice").textContent)', 5000);
  check(said && !requests.slice(before).some((u) => u.endsWith('velkrane.js')),
    'without WebAssembly the page says so and loads no game');
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: noWasm.identifier });

  // A mid-range phone: the CPU four times slower, a new game answered as
  // soon as each question is up (the test looks every 20 ms).
  await page.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await load(`${origin}/index.html?start=${StartTime}`);
  const answers = { question: ['n'], service: ['1'], number: ['Enter'], anykey: ['Enter'], message: ['+'] };
  let slowFirst = null, slowCab = null;
  for (let answered = -1, deadline = Date.now() + 30000; Date.now() < deadline; ) {
    const [p, first, cab, count] = await page.eval(
      '[Module.vk.promptName, Module.vk.firstPictureMs, Module.vk.cabPictureMs, Module.vk.prompts.length]');
    if (cab !== null) {
      [slowFirst, slowCab] = [first, cab];
      break;
    }
    if (answers[p] && count !== answered) {
      answered = count;
      await type(answers[p], 0);
    } else {
      await sleep(20);
    }
  }
  const slowPrompts = await page.eval('Module.vk.prompts.map(([p, t]) => `${p}@${Math.round(t)}`).join(" ")');
  await page.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  check(slowCab !== null, 'with the CPU slowed four times the cab comes up', slowPrompts);

  // Figures.
  const size = (f) => fs.statSync(path.join(site, f)).size;
  // The debrief maker is the page's too (offline), but only a run's end needs it.
  const debriefMaker = ['velkrane-debrief.js', 'velkrane-debrief.wasm'];
  const pageBytes = [...siteFiles.filter((f) => !debriefMaker.includes(f)), 'velkrane-sw.js']
    .reduce((sum, f) => sum + size(f), 0);
  const makerBytes = debriefMaker.reduce((sum, f) => sum + size(f), 0);
  check(pageBytes < 1024 * 1024, 'the page, the debrief maker apart, is under 1 MB to download', `${pageBytes} bytes`);
  check(makerBytes < 1024 * 1024, 'the debrief maker is under 1 MB', `${makerBytes} bytes`);
  console.log(`figure debrief_maker_bytes=${makerBytes} (velkrane-debrief.wasm ${size('velkrane-debrief.wasm')})`);
  console.log(`figure wasm_bytes=${size('velkrane.wasm')} js_bytes=${size('velkrane.js')} ` +
    `total_bytes=${size('velkrane.wasm') + size('velkrane.js')}`);
  console.log(`figure page_bytes=${pageBytes} (every file of the site but the debrief maker: ${siteFiles.length + 1 - debriefMaker.length})`);
  console.log(`figure first_picture_ms=${Math.round(firstMs)}`);
  console.log(`figure cpu4_first_picture_ms=${Math.round(slowFirst)} (CPU throttled 4x, from the offline copy)`);
  console.log(`figure cpu4_first_cab_ms=${Math.round(slowCab)} (navigation to the first picture at the cab prompt, answers typed at once: ${slowPrompts})`);
  console.log(`figure idle_tab_cpu_percent=${tabCpu.toFixed(2)} (the tab's process, 5 s at the start question)`);
  console.log(`figure idle_browser_cpu_percent=${cpu.toFixed(2)} (all browser processes, the same 5 s)`);
  console.log(`figure cab_tab_cpu_percent=${cabTabCpu.toFixed(2)} (the tab's process, 5 s in the cab, standing, clock x2)`);
  console.log(`figure cab_browser_cpu_percent=${cabCpu.toFixed(2)} (all browser processes, the same 5 s)`);
  console.log(`figure blank_browser_cpu_percent=${blankCpu.toFixed(2)} (all browser processes, 3 s on about:blank)`);

  // 10. The coach on the page: service 2 runs non-stop, so its first plan is
  // the longest section's, made in slices between frames. Its advice shows in
  // the band as the window's; the cab's pages are the runner's; F2 switches
  // it off and on, and the choice is kept in the page's velkrane.ini.
  async function coachDrive() {
    const began = Date.now();
    await load(`${origin}/index.html?start=${StartTime}&clockscale=16&probe=1`);
    const shownAtStart = await waitFor('Module.vk && Module.vk.promptName === "question" && Module.vk.coachShown', 10000);
    check(shownAtStart === true, 'the coach is on for a player who has not chosen');
    const steps = { question: ['n'], service: ['2'], number: ['Enter'], anykey: ['Enter'] };
    for (let deadline = Date.now() + 15000; Date.now() < deadline; ) {
      const p = await page.eval('Module.vk.promptName');
      if (p === 'cab') break;
      if (steps[p]) await type(steps[p], 400);
      else await sleep(100);
    }
    const departed = await waitFor('Module.vk.promptName === "cab" && Module.vk.reading && !Module.vk.reading.departing', 30000);
    const power = { key: '>', code: 'Period', text: '>', windowsVirtualKeyCode: 190 };
    for (let i = 0; i < 3; ++i) {
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...power });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...power, text: undefined });
      await sleep(150);
    }
    const band = () => page.eval('[document.getElementById("band-1").textContent, document.getElementById("band-2").textContent]');
    const AdviceLine = /^(Power to \d+|Hold \d+|Coast|Brake).* \d+ s (early|late).* \d+\/\d+ kWh$/;
    const advice = await waitFor(`(() => { const t = document.getElementById("band-1").textContent;
      return ${AdviceLine}.test(t) && (Module.vk.coachPlans || []).length > 0 && t; })()`, 20000);
    await screenshot('coach-band');
    check(!!departed && !!advice, 'the band element shows the coach\'s advice during a drive', String(advice));
    const plans = await page.eval('Module.vk.coachPlans || []');
    const longest = plans.reduce((a, b) => (b.miles > (a ? a.miles : 0) ? b : a), null);
    if (check(!!longest && longest.miles > 76 && longest.slices > 1,
      'the longest section is planned in slices between frames', JSON.stringify(plans))) {
      check(longest.ms < 200 && longest.longestSliceMs < 1000 / 60,
        'its plan takes under 200 ms and no slice holds up a frame', JSON.stringify(longest));
      console.log(`figure web_coach_plan_longest_section miles=${longest.miles.toFixed(2)} ` +
        `plan_ms=${longest.ms.toFixed(1)} longest_slice_ms=${longest.longestSliceMs.toFixed(1)} ` +
        `slices=${longest.slices} passes=${longest.passes} dropped_ticks=${longest.dropped} (service 2, clock x16)`);
    }
    // The coach draws nothing in the game's pages: with its advice shown the
    // cab's controls are the runner's (after any AWS warning is answered).
    for (let i = 0; i < 20 && (await page.eval('Module.vk.reading.aws')) !== 0; ++i) await sleep(100);
    await waitForPicture('coachcab', 'with the coach advising, the cab\'s controls equal the runner\'s', CabControls);
    const f2 = { key: 'F2', code: 'F2', windowsVirtualKeyCode: 113 };
    const pressF2 = async () => {
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...f2 });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...f2 });
    };
    await pressF2();
    const off = await waitFor(`(() => { const b = [document.getElementById("band-1").textContent,
      document.getElementById("band-2").textContent]; return b[1] === "Coach: off" && b; })()`, 3000);
    const ini = await waitFor(`(() => { try { return FS.readFile("/velkrane/velkrane.ini", { encoding: "utf8" }); }
      catch (e) { return ""; } })()`, 3000);
    check(!!off && off[0] === '' && /\[coach\][^[]*\nshow = no\n/.test(ini) && (await page.eval('Module.vk.coachShown')) === false,
      'F2 switches the coach off: its line goes, the notice says so, velkrane.ini keeps it', `${JSON.stringify(off)} ${JSON.stringify(ini)}`);
    for (let i = 0; i < 20 && (await page.eval('Module.vk.reading.aws')) !== 0; ++i) await sleep(100);
    await waitForPicture('coachcab', 'with the coach off, the cab\'s controls are the same runner\'s picture', CabControls);
    await pressF2();
    const on = await waitFor(`(() => { const t = document.getElementById("band-1").textContent;
      return document.getElementById("band-2").textContent === "Coach: on" && ${AdviceLine}.test(t) && t; })()`, 3000);
    check(!!on, 'and F2 again brings its advice back', `${JSON.stringify(await band())}`);
    console.log(`figure coach_part_s=${((Date.now() - began) / 1000).toFixed(1)} (the coach's part of this test)`);
  }

  // 9. A phone: touch only, both ways round.
  async function phone() {
    const Scale = 16; // the game's clock sixteen times as fast
    const metrics = (width, height) => page.send('Emulation.setDeviceMetricsOverride',
      { width, height, deviceScaleFactor: 2, mobile: true });
    await metrics(390, 844);
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await load(`${origin}/index.html?start=${StartTime}&clockscale=${Scale}&probe=1`);
    await waitFor('Module.vk && Module.vk.promptName === "question"');
    const storedBefore = await page.eval('__vkt.stored()');
    const centre = (sel) => page.eval(`(() => { const e = document.querySelector(${JSON.stringify(sel)});
      if (!e || e.disabled) return null; const b = e.getBoundingClientRect();
      if (b.width === 0 || b.bottom > innerHeight || b.right > innerWidth) return null;
      return { x: b.left + b.width / 2, y: b.top + b.height / 2 }; })()`);
    const tap = async (cmd, holdMs = 40) => {
      const at = await centre(`#touch [data-cmd="${cmd}"], #touch [data-key="${cmd}"]`);
      if (!at) return false;
      await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
      await sleep(holdMs);
      await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      return true;
    };
    const prompt = () => page.eval('Module.vk.promptName');
    const tapUntil = async (cmd, next) => {
      const ok = await tap(cmd);
      return ok && (await waitFor(`Module.vk.promptName === ${JSON.stringify(next)}`, 5000));
    };
    // Every button beside the picture is big enough and inside the screen;
    // the picture spans the screen's width.
    const geometry = () => page.eval(`(() => {
      const s = document.getElementById('screen').getBoundingClientRect();
      // A hidden button (the lessons' Hint, away from a lesson) is not on screen.
      const shown = [...document.querySelectorAll('#touch button')].filter((b) => !b.hidden);
      const small = shown.filter((b) => {
        const r = b.getBoundingClientRect();
        return r.width < 48 || r.height < 48 || r.bottom > innerHeight + 0.5 || r.right > innerWidth + 0.5;
      }).map((b) => b.textContent);
      const over = shown.some((b) => {
        const r = b.getBoundingClientRect();
        return r.right > s.left && r.left < s.right && r.bottom > s.top && r.top < s.bottom;
      });
      const band = document.getElementById('band').getBoundingClientRect();
      return { w: s.width, h: s.height, small, over, bandTop: band.top, bandLeft: band.left,
        count: document.querySelectorAll('#touch button').length };
    })()`);
    const portrait = await geometry();
    check(portrait.w === 390 && portrait.small.length === 0 && !portrait.over && portrait.bandTop >= portrait.h,
      'portrait: the picture as wide as the screen, the band under it, every button at least 48 px and on screen',
      JSON.stringify(portrait));

    // Tab from the picture reaches every button in the page's order, each with a visible focus.
    await page.eval('document.getElementById("screen").focus()');
    const expected = await page.eval(`[...document.querySelectorAll('button, input:not([hidden]), textarea')]
      .filter((b) => !b.disabled && b.offsetParent !== null && !b.closest('dialog')).map((b) => b.id || b.dataset.cmd || b.dataset.key)`);
    const reached = [];
    let outlined = true;
    for (let i = 0; i < expected.length; ++i) {
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 });
      const [name, outline] = await page.eval(`(() => { const a = document.activeElement;
        return [a.id || a.dataset.cmd || a.dataset.key, getComputedStyle(a).outlineStyle]; })()`);
      reached.push(name);
      if (outline === 'none') outlined = false;
    }
    check(JSON.stringify(reached) === JSON.stringify(expected) && expected.includes('yes') && expected.includes('help') &&
      expected.includes('fullscreen') && outlined,
      'Tab reaches every button of the page in order, each with a visible focus', reached.join(' '));
    const stillAsking = await prompt();
    check(stillAsking === 'question', 'Tab never reaches the game', stillAsking);

    // F1 with the picture focused: the page's help for the question, with the key names in force.
    await page.eval('document.getElementById("screen").focus()');
    const f1 = { key: 'F1', code: 'F1', windowsVirtualKeyCode: 112 };
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...f1 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...f1 });
    const help = await waitFor(`document.getElementById('helpbox').open &&
      [document.getElementById('help-title').textContent, document.getElementById('help-table').innerText]`, 5000);
    await screenshot('phone-help');
    check(!!help && help[0] === 'Controls - question' && /Yes\s+Y/.test(help[1]) && /This help\s+F1/.test(help[1]),
      'F1 opens the help for the prompt, with its keys', JSON.stringify(help));
    await type(['n'], 200); // any key closes it, and is not typed
    const afterHelp = await page.eval('[document.getElementById("helpbox").open, Module.vk.promptName]');
    check(!afterHelp[0] && afterHelp[1] === 'question', 'a key closes the help without reaching the game',
      JSON.stringify(afterHelp));

    // The controls file from the page's panel: F4 becomes a help key too, and a bad line is named.
    await page.eval('document.getElementById("open-settings").click()');
    const iniText = await waitFor('document.getElementById("settings").open && document.getElementById("controls-text").value', 3000);
    check(!!iniText && /\[cab\]/.test(iniText), 'the settings panel shows the controls file the program wrote');
    await page.eval(`(() => { const t = document.getElementById('controls-text');
      t.value += '\\n[all]\\nF4 = help\\nF5 = warp-drive\\n'; document.getElementById('controls-save').click(); })()`);
    const problemsShown = await waitFor(`(() => { const t = document.getElementById('controls-problems').textContent;
      return /controls.ini:\\d+:/.test(t) && t; })()`, 5000);
    check(!!problemsShown && /warp-drive/.test(problemsShown), 'a line the reader cannot use is named with its line',
      String(problemsShown));
    await page.eval('document.getElementById("controls-close").click()');
    const f4 = { key: 'F4', code: 'F4', windowsVirtualKeyCode: 115 };
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...f4 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...f4 });
    const help4 = await waitFor(`document.getElementById('helpbox').open && document.getElementById('help-table').innerText`, 5000);
    check(!!help4 && /This help\s+F1, F4/.test(help4), 'the saved controls file takes effect: F4 opens the help, which names it',
      String(help4));
    await page.eval('document.getElementById("help-close").click()');
    await waitFor('!document.getElementById("helpbox").open', 3000);

    // The drive, by taps alone: a new game, service 3, an HST, the depot's locomotive.
    let chose = (await tapUntil('no', 'service')) && (await tapUntil('3', 'power')) &&
      (await tapUntil('2', 'number')) && (await tapUntil('continue', 'anykey'));
    chose = chose && (await tapUntil('continue', 'cab'));
    check(chose, 'taps choose a new game, service 3, the HST and the depot\'s locomotive',
      (await page.eval('Module.vk.prompts.map((p) => p[0]).join(" ")')));
    await screenshot('phone-portrait-cab');

    // A driver with a braking curve: one move a tick (the game ticks only
    // when no input waits), power up to the limits ahead, brake for the
    // signals that may be at danger and for the stop, AWS acknowledged.
    const seen = { aws: 0, taps: {}, report: false, maxMph: 0, turned: false, stopShort: null };
    const PlanDecel = 0.9;
    const curve = (miles, decel) => Math.sqrt(Math.max(0, 2 * decel * 3600 * miles));
    let lastClock = -1;
    const until = Date.now() + 150000;
    while (Date.now() < until) {
      const [p, r] = await page.eval('[Module.vk.promptName, Module.vk.reading]');
      if (p === 'report') {
        seen.stopShort = r ? r.stopPos - r.pos : null;
        await screenshot('phone-landscape-report');
        seen.report = await tapUntil('continue', 'cab');
        break;
      }
      if (p !== 'cab' || !r || r.clock === lastClock) { await sleep(15); continue; }
      lastClock = r.clock;
      seen.maxMph = Math.max(seen.maxMph, r.mph);
      if (!seen.turned && r.pos >= 12) {
        // Half way the phone is turned: the same run goes on in landscape.
        await screenshot('phone-portrait-driving');
        seen.reader = await readerView(); // on the move, for a screen reader
        await metrics(844, 390);
        await sleep(300);
        const land = await geometry();
        check(land.h === 390 && land.small.length === 0 && !land.over && land.bandLeft >= land.w,
          'landscape: the picture as tall as the screen, the buttons and the band beside it, every button at least 48 px',
          JSON.stringify(land));
        await screenshot('phone-landscape-driving');
        seen.turned = true;
      }
      let cmd = null;
      if (r.aws === 1) {
        cmd = 'aws';
        seen.aws++;
      } else {
        const toStop = r.stopPos - r.pos;
        let target = Math.min(r.line, r.max) - 4;
        const steps = r.aspect >= 3 ? 0 : r.aspect === 2 ? 1 : 2;
        if (r.signals[steps] !== undefined) target = Math.min(target, curve(r.signals[steps] - r.pos - 0.04, PlanDecel));
        for (const [at, mph] of r.limits)
          target = Math.min(target, Math.sqrt((mph - 4) ** 2 + 2 * PlanDecel * 3600 * Math.max(0, at - r.pos - 0.05)));
        const near = toStop < 0.3;
        target = Math.min(target, curve(toStop - 0.006, near ? 0.5 : PlanDecel));
        if (r.departing) target = 0;
        const err = r.mph - target;
        let power = 0, brake = 0;
        if (target < 0.5 && r.mph < 2) brake = 3;
        else if (err > 1.5) brake = Math.min(4, Math.ceil(err / 3));
        else if (err < -2) power = err < -6 ? 5 : 3;
        const rate = toStop > 3 ? 6 : 2;
        if (r.brake > brake) cmd = 'brake-off';
        else if (r.brake < brake) cmd = 'brake-on';
        else if (r.power > power) cmd = 'power-down';
        else if (r.power < power) cmd = 'power-up';
        else if (r.rate < rate) cmd = 'clock-up';
        else if (r.rate > rate) cmd = 'clock-down';
      }
      if (cmd && (await tap(cmd))) seen.taps[cmd] = (seen.taps[cmd] || 0) + 1;
    }
    const used = ['power-up', 'power-down', 'brake-on', 'brake-off', 'clock-up'].filter((c) => seen.taps[c]);
    check(seen.report && seen.turned && seen.stopShort !== null && Math.abs(seen.stopShort) < 0.02 && seen.maxMph > 90 && used.length === 5,
      'service 3 driven by taps to the Stevenage stop, the inspector\'s report continued by a tap',
      `${JSON.stringify(seen)}`);
    {
      // On the move the mirror has the train's speed, and the live region the
      // sentences about the line ahead; each real AWS warning went to the
      // assertive region.
      const v = seen.reader ?? { mirror: [], live: [] };
      const mph = +(/^Speed (\d+),/.exec(v.mirror.find((t) => t.startsWith('Speed ')) ?? '') ?? [0, 0])[1];
      check(mph > 20 && (v.live ?? []).length > 0, 'a screen reader finds the speed and the announcements on the move',
        JSON.stringify(v));
      if (seen.aws > 0) {
        const w = await readerView();
        check((w.warning ?? []).some((t) => /AWS/i.test(t)), 'the AWS warning reached the assertive live region',
          JSON.stringify(w.warning));
      }
      delete seen.reader;
    }
    // An AWS warning comes only where a signal is restrictive; a tap on AWS
    // with none is harmless, so the button is also tapped once here.
    if (seen.aws === 0) seen.aws = (await tap('aws')) ? 1 : 0;
    check(seen.aws > 0, 'AWS is acknowledged by a tap', `${seen.aws}`);
    await screenshot('phone-landscape-stevenage');

    // A virtual controller at the platform: its left trigger takes a notch of
    // power, its left shoulder button gives it back.
    await page.eval(`(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      window.__pad = { id: 'virtual pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons, timestamp: 0 };
      navigator.getGamepads = () => [window.__pad, null, null, null];
      const e = new Event('gamepadconnected');
      e.gamepad = window.__pad;
      window.dispatchEvent(e);
    })()`);
    const powerNow = () => page.eval('Module.vk.reading.power');
    const setPad = (button, value) => page.eval(`(() => { const b = __pad.buttons[${button}];
      b.value = ${value}; b.pressed = ${value} > 0.5; __pad.timestamp++; })()`);
    const before = await powerNow();
    await setPad(6, 1);
    const up = await waitFor(`Module.vk.reading.power === ${before + 1}`, 3000);
    await setPad(6, 0);
    await sleep(200);
    await setPad(4, 1);
    await sleep(100);
    await setPad(4, 0);
    const down = await waitFor(`Module.vk.reading.power === ${before}`, 3000);
    check(!!up && !!down && (await page.eval('Module.vk.padCount()')) === 1,
      'a virtual controller\'s left trigger takes a notch of power and its left shoulder gives it back',
      `${before} -> ${await powerNow()}`);

    // Quit and save by taps: both questions, then the final report.
    const quitted = (await tapUntil('quit', 'question')) && (await tapUntil('yes', 'question')) &&
      (await tap('yes'));
    let ended = false;
    for (let i = 0; i < 20 && !ended; ++i) {
      ended = (await page.eval('Module.vk.exitCode')) !== null;
      if (!ended && ['report', 'anykey', 'message'].includes(await prompt())) await tap('continue');
      await sleep(300);
    }
    const saved = await waitFor(`Module.vk.syncing === 0 && __vkt.stored().then((t) => t !== null && t !== ${JSON.stringify(storedBefore)})`, 5000);
    check(quitted && ended && !!saved && (await page.eval('Module.vk.exitCode')) === 0,
      'quit and save by taps: the program ends with code 0 and the browser holds the saved game');
    await screenshot('phone-landscape-end');
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: false });
    await page.send('Emulation.clearDeviceMetricsOverride');
  }
} catch (err) {
  check(false, 'the test ran to its end', err.stack);
} finally {
  clearTimeout(watchdog);
  await browser.close();
  site_.close();
}
console.log(failures === 0 ? 'web test: all checks passed' : `web test: ${failures} check(s) failed`);
console.log(`screenshots in ${out}`);
process.exit(failures === 0 ? 0 : 1);

// Percent of one core used by the browser and all its child processes over ms.
async function browserCpu(rootPid, ms) {
  // CPU ticks of every process under the browser, by pid.
  const ticks = () => {
    const stats = new Map();
    for (const d of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(d)) continue;
      try {
        const s = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
        const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
        stats.set(+d, { ppid: +f[1], t: +f[11] + +f[12] });
      } catch (err) {
        /* gone */
      }
    }
    const mine = new Map();
    for (const [pid, s] of stats) {
      for (let p = pid, hops = 0; p > 1 && hops < 20; p = stats.get(p)?.ppid ?? 0, ++hops)
        if (p === rootPid) {
          mine.set(pid, s.t);
          break;
        }
    }
    return mine;
  };
  const hz = 100; // USER_HZ on Linux
  const a = ticks();
  const t0 = Date.now();
  await sleep(ms);
  const b = ticks();
  let used = 0; // processes that came or went in between count from zero
  for (const [pid, t] of b) used += t - (a.get(pid) ?? 0);
  return (used / hz / ((Date.now() - t0) / 1000)) * 100;
}

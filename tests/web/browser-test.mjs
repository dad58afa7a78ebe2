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
//  4. no error in the console, no uncaught exception, no failed request;
//  5. without storage the game still starts and says so; without WebAssembly
//     the page says so.
// Prints the figures for BENCHMARKS.md (sizes, time to first picture, CPU of
// the browser while the game waits at a prompt) and leaves screenshots in DIR.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { Browser, sleep } from './cdp.mjs';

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
    'key X\nwait 1\nshot brake1\nkey X\nkey X\nkey X\nkey X\nwait 1\nshot brake5\n',
  ['start', 'options', 'back', 'schedule', 'number', 'cab', 'brake1', 'brake5'],
);

// --- a static server on 127.0.0.1 ---------------------------------------------

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
  const file = path.join(site, name || 'index.html');
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  res.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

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
  console.log('FAIL the whole test took over three minutes');
  await browser.close();
  process.exit(1);
}, 180000);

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
  async function type(keys) {
    for (const k of keys) {
      const ev =
        keyOf[k] ??
        { key: k, code: /[a-z]/i.test(k) ? `Key${k.toUpperCase()}` : `Digit${k}`, text: k,
          windowsVirtualKeyCode: k.toUpperCase().charCodeAt(0) };
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...ev });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...ev, text: undefined });
      await sleep(300);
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
  await type(['Enter', 'Enter']);
  await waitForPicture('cab', 'after Enter, Enter: the cab\'s controls equal the runner\'s', CabControls);
  await clockAdvances('the cab clock advances');
  await screenshot('cab-browser');
  const [cabTabCpu, cabCpu] = await tabAndBrowserCpu(5000);
  // A short press with the browser repeating: one brake step. Held for over
  // a second: the typematic takes the brake to its last step.
  await hold('x', 300, 4);
  await waitForPicture('brake1', 'a short press of x, browser repeats and all, is one brake step', CabControls);
  await hold('x', 1300, 0);
  await waitForPicture('brake5', 'x held for 1.3 s repeats up to the last brake step', CabControls);

  // 3. Quit with save; the saved game downloads; reload; continue.
  await type(['q', 'y', 'y']);
  const code = await waitFor('Module.vk.exitCode !== null && Module.vk.syncing === 0 && Module.vk.exitCode', 10000);
  check(code === 0, 'quit with save ends the program with code 0', String(code));
  const saveEnabled = await page.eval('!document.getElementById("download-save").disabled');
  check(saveEnabled, 'the "Download saved game" button is enabled after the save');
  await page.eval('document.getElementById("download-save").click()');
  const downloaded = path.join(downloadDir, 'VLRP.SAV');
  const until = Date.now() + 10000;
  while (![...downloads.values()].includes('completed') && Date.now() < until) await sleep(100);
  const haveFile = check(fs.existsSync(downloaded), 'the saved game downloads as VLRP.SAV');

  await load(`${origin}/index.html?start=${StartTime}`);
  await waitForPicture('start', 'after a reload: the start question again');
  const kept = await waitFor('!document.getElementById("download-save").disabled', 5000);
  check(kept, 'the saved game is still there after the reload');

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
    const mine = path.join(work, 'my-run.txt');
    const text = fs.readFileSync(downloaded, 'latin1').replace(/^(\s*)\d+/, (m, sp) => sp + '77');
    fs.writeFileSync(mine, text, 'latin1');
    await page.send('DOM.setFileInputFiles', { nodeId, files: [mine] });
    await waitFor('/loaded/.test(document.getElementById("notice").textContent) && Module.vk.syncing === 0', 5000);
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

  // Figures.
  const size = (f) => fs.statSync(path.join(site, f)).size;
  console.log(`figure wasm_bytes=${size('velkrane.wasm')} js_bytes=${size('velkrane.js')} ` +
    `total_bytes=${size('velkrane.wasm') + size('velkrane.js')}`);
  console.log(`figure first_picture_ms=${Math.round(firstMs)}`);
  console.log(`figure idle_tab_cpu_percent=${tabCpu.toFixed(2)} (the tab's process, 5 s at the start question)`);
  console.log(`figure idle_browser_cpu_percent=${cpu.toFixed(2)} (all browser processes, the same 5 s)`);
  console.log(`figure cab_tab_cpu_percent=${cabTabCpu.toFixed(2)} (the tab's process, 5 s in the cab, standing, clock x2)`);
  console.log(`figure cab_browser_cpu_percent=${cabCpu.toFixed(2)} (all browser processes, the same 5 s)`);
  console.log(`figure blank_browser_cpu_percent=${blankCpu.toFixed(2)} (all browser processes, 3 s on about:blank)`);
} catch (err) {
  check(false, 'the test ran to its end', err.stack);
} finally {
  clearTimeout(watchdog);
  await browser.close();
  server.close();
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

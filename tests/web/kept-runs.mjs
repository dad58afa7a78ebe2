// The page's kept runs, checked after a drive has ended: the "Debrief"
// button is on, and opens a new tab holding the run's debrief (its title, the
// chart and the tables; no console error, no request at all); the recording
// the browser keeps, replayed by the native runner, gives that very page byte
// for byte (the file's date set to the one the browser keeps), and so does a
// whole autopilot run's recording given to the page's debrief maker. Then two
// more short runs: at most ten are kept, and a storage that refuses the runs
// neither stops a run nor costs the saved game.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { sleep } from './cdp.mjs';

// The kept runs as the browser's own database (IDBFS) holds them.
const storedRuns = `new Promise((resolve, reject) => {
  const open = indexedDB.open('/velkrane');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const t = open.result.transaction('FILE_DATA');
    const store = t.objectStore('FILE_DATA');
    const range = IDBKeyRange.bound('/velkrane/runs/', '/velkrane/runs/\\uffff');
    const all = store.getAll(range);
    const keys = store.getAllKeys(range);
    t.onerror = () => reject(t.error);
    t.oncomplete = () => {
      open.result.close();
      const out = {};
      keys.result.forEach((k, i) => {
        const v = all.result[i];
        if (!v.contents) return;
        let text = '';
        for (const b of v.contents) text += String.fromCharCode(b);
        out[k.slice('/velkrane/runs/'.length)] = { latin1: text, mtime: +v.timestamp };
      });
      resolve(out);
    };
  };
})`;

// A new game of service 1 to the cab.
async function playToCab({ page, check, type }) {
  const answers = { question: ['n'], service: ['1'], number: ['Enter'], anykey: ['Enter'], message: ['+'] };
  let atCab = false;
  for (let answered = -1, until = Date.now() + 20000; Date.now() < until && !atCab; ) {
    const [p, count] = await page.eval('[Module.vk.promptName, Module.vk.prompts.length]');
    atCab = p === 'cab';
    if (!atCab && answers[p] && count !== answered) {
      answered = count;
      await type(answers[p]);
    } else {
      await sleep(50);
    }
  }
  check(atCab, 'a new game reaches the cab', await page.eval('Module.vk.promptName'));
}

// The same, then quit without saving.
async function playAndQuit({ page, check, type }) {
  await playToCab({ page, check, type });
  // The save question first (no: the stored game stays), then the quit question.
  await type(['q', 'n', 'y']);
}

// The native runner's debrief of the last recording the browser keeps, with
// the file's date set to the stored one, against the page's. Returns the
// runner's time in ms and the page's debrief.
async function compareWithRunner({ page, check, runner, work, what }) {
  // The native runner's debrief of the recording the browser keeps.
  const stored = await page.eval(storedRuns);
  const recs = Object.keys(stored).filter((n) => n.endsWith('.rec')).sort();
  const name = recs[recs.length - 1];
  const html = name && stored[name.replace(/\.rec$/, '.html')];
  if (!check(!!html, 'the browser keeps the run\'s recording and its debrief in runs/', Object.keys(stored).join(' ')))
    return { nativeMs: 0, page: '' };
  const dir = path.join(work, `kept-${name}`);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, name), Buffer.from(stored[name].latin1, 'latin1'));
  const when = new Date(stored[name].mtime);
  fs.utimesSync(path.join(dir, name), when, when);
  const t0 = Date.now();
  const made = spawnSync(runner, ['--replay', name, '--debrief', 'native.html'], { cwd: dir, encoding: 'utf8' });
  const nativeMs = Date.now() - t0;
  const native = fs.existsSync(path.join(dir, 'native.html')) ? fs.readFileSync(path.join(dir, 'native.html'), 'latin1') : '';
  const mine = Buffer.from(html.latin1, 'latin1').toString('latin1');
  let where = '';
  if (native !== mine) {
    const a = native.split('\n'), b = mine.split('\n');
    const i = a.findIndex((l, k) => l !== b[k]);
    where = `exit ${made.status} ${made.stderr.trim()}; first difference at line ${i + 1}: ` +
      `${JSON.stringify(a[i])} (runner) against ${JSON.stringify(b[i])} (page)`;
  }
  check(made.status === 0 && native === mine,
    `${what} equals the runner's debrief of the same recording, byte for byte`, where);
  return { nativeMs, page: mine, recording: { name, bytes: Buffer.from(stored[name].latin1, 'latin1') } };
}

export async function checkKeptRun({ browser, page, check, waitFor, runner, work, out, downloadDir }) {
  const ready = await waitFor('Module.vkRuns && Module.vkRuns.making === null && Module.vk.syncing === 0 && ' +
    '!document.getElementById("debrief").disabled', 30000);
  check(ready, 'after the run the "Debrief" button is on', await page.eval('String(Module.vkRuns.failure)'));
  const figures = await page.eval('JSON.parse(JSON.stringify(Module.vkRuns))');

  // The button opens a new tab; it is held at its start until it is watched.
  const opened = new Promise((resolve) => {
    browser.on('Target.attachedToTarget', (e) => {
      // Pages already open are attached too, but only a new one waits.
      if (e.targetInfo.type === 'page' && e.waitingForDebugger) resolve(e);
      else if (e.waitingForDebugger) browser.send('Runtime.runIfWaitingForDebugger', {}, e.sessionId).catch(() => {});
    });
  });
  await browser.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  // Not awaited: the click's evaluation may wait for the new tab, held at its start.
  const clicked = page.send('Runtime.evaluate', {
    expression: 'document.getElementById("debrief").click()',
    userGesture: true,
  });
  const attached = await Promise.race([opened, sleep(10000).then(() => null)]);
  if (!check(!!attached, 'a click on "Debrief" opens a new tab')) {
    await browser.send('Target.setAutoAttach', { autoAttach: false, waitForDebuggerOnStart: false, flatten: true });
    return;
  }
  const session = attached.sessionId;
  const send = (method, params = {}) => browser.send(method, params, session);
  const problems = [];
  const requests = [];
  browser.on('Runtime.consoleAPICalled', (e, s) => {
    if (s === session && (e.type === 'error' || e.type === 'warning')) problems.push(`console.${e.type}`);
  });
  browser.on('Runtime.exceptionThrown', (e, s) => {
    if (s === session) problems.push(`exception: ${e.exceptionDetails.text}`);
  });
  browser.on('Log.entryAdded', (e, s) => {
    if (s === session && (e.entry.level === 'error' || e.entry.level === 'warning'))
      problems.push(`log: ${e.entry.text} ${e.entry.url ?? ''}`);
  });
  browser.on('Network.requestWillBeSent', (e, s) => {
    if (s === session && !e.request.url.startsWith('blob:')) requests.push(e.request.url);
  });
  for (const domain of ['Runtime', 'Log', 'Network', 'Page']) await send(`${domain}.enable`);
  await send('Runtime.runIfWaitingForDebugger');
  await clicked;
  const evalIn = async (expression) => (await send('Runtime.evaluate', { expression, returnByValue: true })).result.value;
  let seen = null;
  for (let i = 0; i < 100; ++i) {
    seen = await evalIn(`(() => document.readyState === 'complete' && location.protocol === 'blob:' && {
      title: document.title,
      url: location.href,
      tables: [...document.querySelectorAll('table')].map((t) => t.rows.length),
      headings: [...document.querySelectorAll('h2')].map((h) => h.textContent),
      chart: document.querySelectorAll('figure svg').length,
      scripts: document.scripts.length,
    })()`).catch(() => null);
    if (seen) break;
    await sleep(100);
  }
  await sleep(300); // late console messages
  check(!!seen && /^Debrief: /.test(seen.title) && seen.chart === 1 && seen.tables.length >= 2 &&
    seen.tables.every((rows) => rows >= 2) && seen.scripts === 0 &&
    ['Points', 'Timekeeping', 'AWS warnings', 'Over the limit'].every((h) => seen.headings.includes(h)),
    'the new tab holds the debrief: its title, the chart and the tables', JSON.stringify(seen));
  check(problems.length === 0 && requests.length === 0, 'the debrief tab has no console error and makes no request',
    [...problems, ...requests].join(' | '));
  const { data } = await send('Page.captureScreenshot', { format: 'png' });
  fs.writeFileSync(path.join(out, 'debrief-tab.png'), Buffer.from(data, 'base64'));
  await browser.send('Target.closeTarget', { targetId: attached.targetInfo.targetId });
  // Turning it off lets go of the tab's session too: only once it is done.
  await browser.send('Target.setAutoAttach', { autoAttach: false, waitForDebuggerOnStart: false, flatten: true });

  const { nativeMs, recording } = await compareWithRunner({ page, check, runner, work, what: 'the page\'s debrief' });

  // "Download recording" gives the kept recording as it is stored.
  if (downloadDir && recording) {
    await page.eval('document.getElementById("download-run").click()');
    const file = path.join(downloadDir, recording.name);
    for (let until = Date.now() + 10000; Date.now() < until && !fs.existsSync(file); ) await sleep(100);
    await sleep(200);
    check(fs.existsSync(file) && fs.readFileSync(file).equals(recording.bytes),
      '"Download recording" gives the last run\'s recording as the browser keeps it', recording.name);
  }

  // A whole run (the runner's autopilot, service 4 with the HST: points,
  // stops, AWS) through the page's debrief maker: the same page again.
  const whole = path.join(work, 'whole-run');
  fs.mkdirSync(whole, { recursive: true });
  const recorded = spawnSync(runner, ['--autopilot', '4,2', '--start', '07:30:00', '--record', 'whole.rec'],
    { cwd: whole, encoding: 'utf8' });
  const when2 = new Date('2027-01-02T07:30:00Z');
  fs.utimesSync(path.join(whole, 'whole.rec'), when2, when2);
  spawnSync(runner, ['--replay', 'whole.rec', '--debrief', 'native.html'], { cwd: whole, encoding: 'utf8' });
  const wholeBytes = fs.readFileSync(path.join(whole, 'whole.rec'));
  const inPage = await page.eval(`new Promise((resolve) => {
    const t0 = performance.now();
    const w = new Worker('velkrane-debrief.js');
    w.onmessage = (e) => { w.terminate(); resolve({ ...e.data, total: performance.now() - t0 }); };
    w.postMessage({ name: 'whole.rec', mtime: ${when2.getTime()},
      bytes: Uint8Array.from(atob(${JSON.stringify(wholeBytes.toString('base64'))}), (c) => c.charCodeAt(0)) });
  })`);
  const wholeNative = fs.existsSync(path.join(whole, 'native.html')) ? fs.readFileSync(path.join(whole, 'native.html'), 'utf8') : '';
  check(recorded.status === 0 && wholeNative.length > 0 && inPage.html === wholeNative,
    'a whole autopilot run\'s debrief made in the page equals the runner\'s, byte for byte',
    inPage.error ?? `${(inPage.html ?? '').length} against ${wholeNative.length} characters`);
  console.log(`figure whole_run_recording_bytes=${wholeBytes.length} whole_run_debrief_bytes=${Buffer.byteLength(wholeNative)} ` +
    `(the runner's autopilot, service 4 with the HST)`);
  console.log(`figure whole_run_debrief_ms=${Math.round(inPage.total)} (in the page: worker start, replay and page; ` +
    `of which replay and page ${Math.round(inPage.ms)})`);
  console.log(`figure kept_run_recording_bytes=${figures.recordingBytes} kept_run_debrief_bytes=${figures.pageBytes} ` +
    `(a short drive and quit)`);
  console.log(`figure kept_run_debrief_ms=${Math.round(figures.madeMs)} (worker start, replay and page in the page; ` +
    `of which replay and page ${Math.round(figures.replayMs)}; the native runner ${nativeMs})`);
}

// A storage that refuses the kept runs (every write under runs/ fails as a
// full one does): a new run is played and quit all the same, the band says
// why, the kept runs go to make room and the saved game stays stored.
export async function checkFullStorage({ page, check, waitFor, type, load, url }) {
  await load(url);
  const refuse = `(() => {
    const put = IDBObjectStore.prototype.put;
    window.__vkRefused = 0;
    IDBObjectStore.prototype.put = function (value, key) {
      if (String(key).startsWith('/velkrane/runs/')) {
        ++window.__vkRefused;
        throw new DOMException('The storage is full', 'QuotaExceededError');
      }
      return put.call(this, value, key);
    };
    return true;
  })()`;
  await waitFor('typeof Module === "object" && !!Module.vk && Module.vk.promptName === "question"', 10000);
  await page.eval(refuse);
  const savedBefore = await page.eval('__vkt.stored()');
  await playAndQuit({ page, check, type });
  const ended = await waitFor('Module.vk.exitCode !== null && Module.vkRuns.making === null && ' +
    'Module.vk.syncing === 0 && String(Module.vk.exitCode)', 30000);
  const state = await page.eval(`({ refused: window.__vkRefused, removed: Module.vkRuns.removed,
    band: document.getElementById('band-2').textContent, errors: Module.vk.syncErrors,
    button: document.getElementById('debrief').disabled, runs: FS.readdir('/velkrane/runs').length - 2 })`);
  check(ended === '0' && state.refused > 0, 'with a storage that refuses the runs, a run is still played and quit',
    `${ended} ${JSON.stringify(state)}`);
  check(state.removed >= 2 && state.runs === 0 && state.errors === 0 && state.button,
    'the kept runs go to make room and the rest of the files is stored', JSON.stringify(state));
  check(/storage/.test(state.band), 'the band says the storage is full', state.band);
  check((await page.eval('__vkt.stored()')) === savedBefore, 'the stored saved game is as it was');
}

// At most ten runs are kept: with twelve older ones stored, a new run leaves
// the ten newest, its own the last, each with its page.
export async function checkRunsBounded({ page, check, waitFor, type, load, url }) {
  await load(url);
  await waitFor('typeof Module === "object" && !!Module.vk && Module.vk.promptName === "question"', 10000);
  const before = await page.eval(`(() => {
    for (let i = 10; i < 22; ++i) {
      FS.writeFile('/velkrane/runs/2000-01-01-0000' + i + '.rec', 'VLRP-REC old');
      FS.writeFile('/velkrane/runs/2000-01-01-0000' + i + '.html', '<p>old</p>');
    }
    Module.vk.persist();
    return FS.readdir('/velkrane/runs').filter((n) => n.endsWith('.rec')).sort();
  })()`);
  await playAndQuit({ page, check, type });
  await waitFor('Module.vk.exitCode !== null && Module.vkRuns.making === null && Module.vk.syncing === 0', 30000);
  const after = await page.eval("FS.readdir('/velkrane/runs').filter((n) => !n.startsWith('.')).sort()");
  const recs = after.filter((n) => n.endsWith('.rec'));
  const newest = recs[recs.length - 1];
  const expected = [...before.slice(before.length - 9), newest];
  check(JSON.stringify(recs) === JSON.stringify(expected) && !before.includes(newest) &&
    recs.every((n) => after.includes(n.replace(/\.rec$/, '.html'))) && after.length === 20,
    'ten runs are kept: the oldest go with their pages, the new run is the last', after.join(' '));
}

// A major breach ends the program without returning: the run is kept all
// the same, and its debrief is the runner's. Service 1 started against the
// red signal 20 yards ahead, the clock sped up.
export async function checkBreachKept({ page, check, waitFor, type, load, url, runner, work }) {
  await load(url);
  await waitFor('typeof Module === "object" && !!Module.vk && Module.vk.promptName === "question"', 10000);
  const before = await page.eval("FS.readdir('/velkrane/runs').filter((n) => n.endsWith('.rec')).length");
  await playToCab({ page, check, type });
  // Brakes off, then power until the breach's "press any key".
  // (A key typed after it answers the breach's own "press any key", and one
  // after the end would press the page's focused "Play again".)
  const over = 'Module.vk.promptName === "anykey" || Module.vk.exitCode !== null';
  for (const k of ['z', 'z', 'z', 'z', 'z', 'z', '>', '>', '>', '>', '>', '>', '>', '>']) {
    if (await page.eval(over)) break;
    await type([k], 150);
  }
  await waitFor(over, 30000);
  if (await page.eval('Module.vk.exitCode === null')) await type(['c']);
  const ended = await waitFor('Module.vk.exitCode !== null && Module.vkRuns.making === null && ' +
    'Module.vk.syncing === 0 && String(Module.vk.exitCode)', 30000);
  const after = await page.eval("FS.readdir('/velkrane/runs').filter((n) => n.endsWith('.rec')).length");
  const breached = await page.eval(`Module.vk.prompts.map((p) => p[0]).join(' ')`);
  check(/cab anykey/.test(breached) && ended === '0' && after === Math.min(before + 1, 10) &&
    !(await page.eval('document.getElementById("debrief").disabled')),
    'after a major breach the run is kept with its debrief', `${ended} ${before} -> ${after}; ${breached}`);
  const kept = await compareWithRunner({ page, check, runner, work, what: 'the breach\'s debrief' });
  check(/Ended<\/dt><dd>major breach: /.test(kept.page), 'and the debrief tells the breach');
}

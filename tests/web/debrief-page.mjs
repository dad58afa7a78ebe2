// The debrief page in Debian's headless Chromium: an autopilot run's debrief,
// made by the runner, opened from its file with no console error, no request
// for anything but the file itself, and the chart and tables on screen.
//   node tests/web/debrief-page.mjs --runner build/default/velkrane-run
//        [--chromium chromium] [--out DIR] [--update-reference 1]
// The screenshot is compared loosely with tests/web/reference/debrief.png
// (fonts and anti-aliasing may differ between machines; the layout may not).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { Browser, sleep } from './cdp.mjs';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!args.runner) {
  console.log('usage: node tests/web/debrief-page.mjs --runner PATH [--chromium PATH] [--out DIR]');
  process.exit(64);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'velkrane-debrief-'));
const out = args.out || work;
fs.mkdirSync(out, { recursive: true });
const page = path.join(work, 'debrief.html');
// A run with points lost, stops and AWS: service 4 with the HST.
const made = spawnSync(path.resolve(args.runner),
  ['--autopilot', '4,2', '--start', '07:30:00', '--record', 'run.rec', '--debrief', page],
  { cwd: work, encoding: 'utf8' });
if (made.status !== 0 || !fs.existsSync(page)) {
  console.log(`FAIL the runner made no debrief: ${made.stderr}`);
  process.exit(1);
}

const browser = new Browser(args.chromium || 'chromium', [
  '--headless=new', '--no-sandbox', '--no-first-run', '--no-default-browser-check',
  '--window-size=1280,1024', `--user-data-dir=${path.join(work, 'profile')}`, 'about:blank',
]);
const watchdog = setTimeout(async () => {
  console.log('FAIL the debrief page test took over a minute');
  await browser.close();
  process.exit(1);
}, 60000);

const problems = [];
try {
  const tab = await browser.attachPage();
  tab.on('Runtime.consoleAPICalled', (e) => {
    if (e.type === 'error' || e.type === 'warning' || e.type === 'assert') problems.push(`console.${e.type}`);
  });
  tab.on('Runtime.exceptionThrown', (e) => problems.push(`exception: ${e.exceptionDetails.text}`));
  tab.on('Log.entryAdded', (e) => {
    if (e.entry.level === 'error' || e.entry.level === 'warning')
      problems.push(`log ${e.entry.level}: ${e.entry.text} ${e.entry.url ?? ''}`);
  });
  const fileUrl = pathToFileURL(page).href;
  tab.on('Network.requestWillBeSent', (e) => {
    if (e.request.url !== fileUrl) problems.push(`request: ${e.request.url}`);
  });
  for (const domain of ['Runtime', 'Log', 'Network', 'Page']) await tab.send(`${domain}.enable`);
  await tab.send('Page.navigate', { url: fileUrl });
  for (let i = 0; i < 100 && (await tab.eval('document.readyState')) !== 'complete'; ++i) await sleep(50);
  await sleep(300); // late console messages
  const seen = await tab.eval(`(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return [r.width, r.height]; };
    const svg = document.querySelector('figure svg');
    return {
      chart: svg ? box(svg) : [0, 0],
      chartTexts: svg ? svg.querySelectorAll('text').length : 0,
      tables: [...document.querySelectorAll('table')].map((t) => t.rows.length),
      headings: [...document.querySelectorAll('h2')].map((h) => h.textContent),
      scripts: document.scripts.length,
    };
  })()`);
  if (!(seen.chart[0] > 1000 && seen.chart[1] > 350)) problems.push(`the chart is not on screen: ${seen.chart}`);
  if (seen.chartTexts < 20) problems.push(`the chart has ${seen.chartTexts} texts`);
  if (seen.tables.length < 4 || seen.tables.some((rows) => rows < 2)) problems.push(`tables: ${seen.tables}`);
  for (const h of ['Points', 'Timekeeping', 'AWS warnings', 'Over the limit'])
    if (!seen.headings.includes(h)) problems.push(`no section "${h}"`);
  if (seen.scripts !== 0) problems.push('the page has a script');
  const { data } = await tab.send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: true });
  const shot = Buffer.from(data, 'base64');
  fs.writeFileSync(path.join(out, 'debrief.png'), shot);
  const reference = new URL('./reference/debrief.png', import.meta.url);
  if (args['update-reference']) {
    fs.mkdirSync(new URL('./reference/', import.meta.url), { recursive: true });
    fs.writeFileSync(reference, shot);
  }
  const loose = await tab.eval(`(async () => {
    const grey = async (b64, w, h) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const size = [bmp.width, bmp.height];
      if (!w) { w = 160; h = Math.max(1, Math.round((160 * bmp.height) / bmp.width)); }
      const c = new OffscreenCanvas(w, h);
      const g = c.getContext('2d');
      g.imageSmoothingQuality = 'high';
      g.drawImage(bmp, 0, 0, w, h);
      const d = g.getImageData(0, 0, w, h).data;
      const v = new Float32Array(w * h);
      for (let i = 0; i < w * h; ++i) v[i] = (d[4 * i] + d[4 * i + 1] + d[4 * i + 2]) / 3;
      return { v, w, h, size };
    };
    const want = await grey(${JSON.stringify(fs.readFileSync(reference).toString('base64'))});
    const have = await grey(${JSON.stringify(data)}, want.w, want.h);
    let sum = 0, far = 0;
    for (let i = 0; i < want.v.length; ++i) {
      const e = Math.abs(want.v[i] - have.v[i]);
      sum += e;
      if (e > 64) ++far;
    }
    return { mean: sum / want.v.length, far: far / want.v.length, want: want.size, have: have.size };
  })()`);
  // The same layout: the page's height within a tenth, the picture close on a
  // coarse grid, few cells far off (a moved or missing section is many).
  const tall = Math.abs(loose.have[1] - loose.want[1]) / loose.want[1];
  if (loose.have[0] !== loose.want[0] || tall > 0.1 || loose.mean > 12 || loose.far > 0.03)
    problems.push(`the screenshot is unlike tests/web/reference/debrief.png: ${loose.have} against ` +
      `${loose.want}, mean difference ${loose.mean.toFixed(1)}, ${(100 * loose.far).toFixed(1)}% cells far off`);
  else
    console.log(`ok the screenshot is like the reference: mean difference ${loose.mean.toFixed(1)}, ` +
      `${(100 * loose.far).toFixed(1)}% cells far off`);
  // Printing lays it out on paper too.
  const pdf = await tab.send('Page.printToPDF', {});
  if (!(Buffer.from(pdf.data, 'base64').length > 10000)) problems.push('printing made no pages');
} catch (err) {
  problems.push(String(err));
}
clearTimeout(watchdog);
await browser.close();
if (problems.length) {
  for (const p of problems) console.log(`FAIL ${p}`);
  process.exit(1);
}
console.log(`ok the debrief page: no console error, no outside request; screenshot ${path.join(out, 'debrief.png')}`);
fs.rmSync(work, { recursive: true, force: true });

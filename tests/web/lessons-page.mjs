// The lessons on the web page, in Debian's headless Chromium:
//   node tests/web/lessons-page.mjs --site build/web/site [--chromium chromium] [--out DIR]
//
//  1. the Lessons menu lists every lesson shipped with the site, all new;
//  2. choosing lesson 1 plays it: its briefing line, then its introduction
//     with the live key names, in the page's band; driven to a pass by typed
//     keys (the clock sped up), a live hint on the way, the verdict in the
//     band and the buttons of the choice under it;
//  3. the pass is kept: the menu says so at once, and again after a reload;
//     "Next lesson" starts lesson 2;
//  4. on a phone (390x844, touch): the menu's and the choice's buttons are
//     at least 48 px, the lesson's text wraps instead of being cut; a quick
//     failure, then "Try again" starts the lesson again;
//  5. a damaged lesson file is refused with its file and line and the others
//     load; damaged progress in storage is reset with a message;
//  6. offline: with the server stopped, the lesson still starts from the
//     page's offline copy.
// No console error, exception or failed request. Screenshots in DIR.
import fs from 'node:fs';
import { serveSite } from './site-server.mjs';
import os from 'node:os';
import path from 'node:path';
import { Browser, sleep } from './cdp.mjs';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const site = path.resolve(args.site || 'build/web/site');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'velkrane-lessons-'));
const out = path.resolve(args.out || path.join(work, 'out'));
fs.mkdirSync(out, { recursive: true });
const Scale = 10;

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${ok || !detail ? '' : `: ${detail}`}`);
  if (!ok) failures++;
  return ok;
}

const shipped = fs.readFileSync(path.join(site, 'lessons/index.txt'), 'utf8').split('\n').filter(Boolean);
const lessonCount = shipped.filter((n) => /^\d\d-.*\.ini$/.test(n)).length;

// --- a static server on 127.0.0.1 ---------------------------------------------
const site_ = await serveSite(site);
const { overrides, port, origin } = site_;

const browser = new Browser(args.chromium || 'chromium', [
  '--headless=new', '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--mute-audio',
  '--window-size=1024,768', `--user-data-dir=${path.join(work, 'profile')}`, 'about:blank',
]);
const watchdog = setTimeout(async () => {
  console.log('FAIL the lessons page test took over three minutes');
  await browser.close();
  process.exit(1);
}, 180000);

const problems = [];
let offlineServerDown = false;
try {
  const page = await browser.attachPage();
  page.on('Runtime.consoleAPICalled', (e) => {
    if (e.type === 'error' || e.type === 'assert')
      problems.push(`console.${e.type}: ${e.args.map((a) => a.value ?? a.description).join(' ')}`);
  });
  page.on('Runtime.exceptionThrown', (e) =>
    problems.push(`exception: ${e.exceptionDetails.exception?.description ?? e.exceptionDetails.text}`));
  page.on('Network.loadingFailed', (e) => {
    if (!offlineServerDown) problems.push(`request failed: ${e.errorText}`);
  });
  page.on('Page.javascriptDialogOpening', () =>
    page.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {}));
  for (const domain of ['Runtime', 'Log', 'Network', 'Page']) await page.send(`${domain}.enable`);

  async function load(url) {
    const loaded = new Promise((resolve) => page.on('Page.loadEventFired', resolve));
    await page.send('Page.navigate', { url });
    await Promise.race([loaded, sleep(15000)]);
  }
  async function waitFor(expression, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      let v = null;
      try { v = await page.eval(expression); } catch { v = null; }
      if (v || Date.now() > deadline) return v;
      await sleep(100);
    }
  }
  async function screenshot(name) {
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(out, `${name}.png`), Buffer.from(data, 'base64'));
  }
  const keys = {
    z: { key: 'z', code: 'KeyZ', text: 'z', windowsVirtualKeyCode: 90 },
    F2: { key: 'F2', code: 'F2', windowsVirtualKeyCode: 113 },
    '>': { key: '>', code: 'Period', text: '>', windowsVirtualKeyCode: 190, modifiers: 8 },
    ' ': { key: ' ', code: 'Space', text: ' ', windowsVirtualKeyCode: 32 },
    q: { key: 'q', code: 'KeyQ', text: 'q', windowsVirtualKeyCode: 81 },
    y: { key: 'y', code: 'KeyY', text: 'y', windowsVirtualKeyCode: 89 },
    n: { key: 'n', code: 'KeyN', text: 'n', windowsVirtualKeyCode: 78 },
    Escape: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
  };
  async function type(list) {
    for (const k of list) {
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...keys[k] });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...keys[k], text: undefined });
      await sleep(150);
    }
  }
  async function click(id) {
    return page.eval(`(() => { const b = document.getElementById(${JSON.stringify(id)});
      if (!b || b.hidden || b.disabled) return false; b.click(); return true; })()`);
  }
  const band = () => page.eval(`document.getElementById('band-1').textContent + ' | ' +
    document.getElementById('band-2').textContent`);
  const menu = () => page.eval('JSON.stringify(Module.vk.lessons)').then((t) => JSON.parse(t ?? 'null'));
  const lessonUrl = (n, extra = '') => `${origin}/index.html?clockscale=${Scale}&probe=1${n ? `&lesson=${n}` : ''}${extra}`;
  // The lesson's own text at the briefing, then the first part of its
  // introduction once a key starts the drive.
  async function startLesson(n, tapped) {
    const briefing = await waitFor(`document.getElementById('band-1').textContent.startsWith('Lesson ${n}:')`, 15000);
    await waitFor('Module.vk.promptName === "anykey"', 10000);
    if (tapped) await page.eval(`document.querySelector('#pad-prompt button')?.click()`);
    else {
      await page.eval('document.getElementById("screen").focus()');
      await type([' ']);
    }
    const driving = await waitFor('Module.vk.promptName === "cab" && Module.vk.reading !== null', 10000);
    return !!briefing && !!driving;
  }

  // 1. The menu.
  await load(lessonUrl(0));
  await waitFor('Module.vk.lessons !== null && Module.vk.promptName !== "none"', 15000);
  await click('lessons-open');
  const opened = await page.eval(`document.getElementById('lessons-menu').open &&
    document.querySelectorAll('#lessons-list button').length`);
  const list0 = await menu();
  check(opened === lessonCount && list0.length === lessonCount && list0.every((l) => l.state === 'new' && !l.passed) &&
    list0[0].number === 1 && /controls/i.test(list0[0].title),
  `the Lessons menu lists the ${lessonCount} lessons shipped with the site, all new`, JSON.stringify({ opened, list0 }));
  await screenshot('lessons-menu');

  // 2. Lesson 1, chosen from the menu, driven to a pass by keys.
  const loaded = new Promise((resolve) => page.on('Page.loadEventFired', resolve));
  await page.eval(`document.querySelector('#lessons-list button[data-lesson="1"]').click()`);
  await Promise.race([loaded, sleep(15000)]);
  const url = await page.eval('location.search');
  // The player's own saved game, which no lesson may touch.
  const storedFiles = `JSON.stringify(FS.readdir('/velkrane').filter((n) => n !== '.' && n !== '..' && n !== 'lessons.ini')
    .map((n) => [n, Array.from(FS.readFile('/velkrane/' + n)).join(',')]))`;
  await waitFor('typeof FS !== "undefined" && Module.vk.storage !== "starting"', 10000);
  await page.eval(`FS.writeFile('/velkrane/VLRP.SAV', 'a game of the player')`);
  const storedBefore = await page.eval(storedFiles);
  const started = await startLesson(1, false);
  const intro = await waitFor(`(() => { const t = document.getElementById('band-1').textContent;
    return t.startsWith('You are in the cab') ? t : null; })()`, 5000);
  check(/lesson=1/.test(url) && started && !!intro, 'lesson 1 starts from the menu: its briefing, then its introduction in the band',
    `${url} ${await band()}`);
  await screenshot('lesson-introduction');
  // The introduction names the live keys: Z is brake off, > power up.
  const named = await waitFor(`/release the brake: Z twice; one notch of power: >/.test(document.getElementById('band-1').textContent)`, 15000);
  check(!!named, 'the introduction names the keys of the controls in force', await band());
  // The coach watches the lesson hidden, so the lesson has the band's first
  // line; F2 shows and hides it, and the player's own setting (the files the
  // check below compares) is left as it was.
  const hiddenAtStart = (await page.eval('Module.vk.coachShown')) === false;
  await type(['F2']);
  const shownByF2 = !!(await waitFor('Module.vk.coachShown === true', 3000));
  await type(['F2']);
  const hiddenAgain = !!(await waitFor('Module.vk.coachShown === false', 3000));
  check(hiddenAtStart && shownByF2 && hiddenAgain, 'in a lesson the coach starts hidden and F2 shows and hides it',
    JSON.stringify({ hiddenAtStart, shownByF2, hiddenAgain }));
  // Every try starts at the lesson's own time of day, its seed (07:00:00).
  const ms = await page.eval('Module.vk.msOfDay()');
  check(ms >= 7 * 3600000 && ms < 7 * 3600000 + 10 * 60000, 'the lesson\'s clock starts at its seed, 07:00:00', `${ms}`);
  // The right away, then brake off twice and two notches, as the runner's script does.
  await waitFor('Module.vk.reading && Module.vk.reading.departing === 0', 20000);
  await type(['z', 'z', '>', '>']);
  const seen = new Set();
  const deadline = Date.now() + 60000;
  while (Date.now() < deadline && !(await page.eval('Module.vk.lessonChoosing'))) {
    seen.add(await page.eval(`document.getElementById('band-1').textContent`));
    await sleep(200);
  }
  const verdict = await band();
  check([...seen].some((t) => /^Moving! 15 mph is the limit here: < before you reach it/.test(t)),
    'a live hint shows in the band as the train moves', [...seen].join(' / '));
  check((await page.eval('Module.vk.lessonChoosing')) === 1 && /passed/i.test(verdict) && /R: try again/.test(verdict) &&
    (await page.eval(`!document.getElementById('lesson-choices').hidden && !document.getElementById('lesson-next').hidden`)),
  'lesson 1 is passed: the verdict in the band and the choice (try again, next, leave) under it', verdict);
  await screenshot('lesson-verdict');

  // 3. The pass is kept: in the menu at once, and after a reload.
  const list1 = await menu();
  check(list1[0].passed && /^passed, best \d+/.test(list1[0].state) && list1[0].tries === 1,
    'the menu says lesson 1 is passed at once', JSON.stringify(list1[0]));
  await waitFor('Module.vk.syncing === 0', 5000);
  await click('lesson-next');
  check(!!(await waitFor(`document.getElementById('band-1').textContent.startsWith('Lesson 2:')`, 10000)) &&
    (await page.eval(`document.getElementById('lesson-choices').hidden`)),
  '"Next lesson" starts lesson 2', await band());
  // The driver quits lesson 2: a verdict without a breach, and the keys of
  // the choice as in the window: Esc leaves for the ordinary game.
  await waitFor('Module.vk.promptName === "anykey"', 10000);
  await page.eval('document.getElementById("screen").focus()');
  await type([' ']);
  await waitFor('Module.vk.promptName === "cab"', 10000);
  await type(['q']);
  await waitFor('Module.vk.promptName === "question"', 5000);
  // The game's own questions: save the position (in the lesson's folder, which goes)? Yes. Quit? Yes.
  await type(['y']);
  await waitFor('Module.vk.prompts.slice(-2).map((p) => p[0]).join(" ") === "cab question"', 5000);
  await type(['y']);
  const quitVerdict = await waitFor('Module.vk.lessonChoosing === 1', 10000);
  const quitBand = await band();
  const storedAfter = await page.eval(storedFiles);
  check(storedAfter === storedBefore && storedBefore.includes('VLRP.SAV'),
    'two lessons, one of them saved at the quit, leave the player\'s saved game and files as they were',
    `${storedBefore} -> ${storedAfter}`);
  const left = new Promise((resolve) => page.on('Page.loadEventFired', resolve));
  await type(['Escape']);
  await Promise.race([left, sleep(10000)]);
  check(!!quitVerdict && /^Not yet/.test(quitBand) && !(await page.eval('location.search')).includes('lesson=') &&
    !!(await waitFor('Module.vk.promptName === "question"', 15000)),
  'quitting lesson 2 fails it with the choice; Esc there (the Try again button focused) leaves for the ordinary game', quitBand);
  check(!!(await waitFor('Module.vk.coachShown === true', 10000)),
    'back in the ordinary game the coach is shown, as the player left it');
  await waitFor('Module.vk.lessons !== null', 15000);
  const list2 = await menu();
  check(list2[0].passed && list2[0].state === list1[0].state && !list2[1].passed && list2[1].tries === 1,
    'after a reload the menu still says lesson 1 is passed, with its best', JSON.stringify(list2.slice(0, 2)));

  // 4. A phone: the menu, the lesson's text, a quick failure and a try again, by taps.
  await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await load(lessonUrl(1, '&touch=1'));
  await page.eval(`document.body.classList.contains('touch') || document.getElementById('touch-toggle').click()`);
  await click('lessons-open');
  const menuButtons = await page.eval(`Array.from(document.querySelectorAll('#lessons-list button'))
    .map((b) => b.getBoundingClientRect()).filter((r) => r.height < 48 || r.right > 390).length`);
  check(menuButtons === 0, 'phone: every lesson in the menu is a button at least 48 px high, on screen', `${menuButtons}`);
  await screenshot('phone-lessons-menu');
  await page.eval(`document.getElementById('lessons-menu').close()`);
  const phoneStarted = await startLesson(1, true);
  await waitFor(`document.getElementById('band-1').textContent.startsWith('You are in the cab')`, 5000);
  const fits = await page.eval(`(() => { const l = document.getElementById('band-1');
    return l.scrollWidth <= l.clientWidth + 1 && l.getBoundingClientRect().height > 20; })()`);
  check(phoneStarted && fits, 'phone: the lesson starts by a tap and its text wraps in the band instead of being cut', await band());
  const buttonsNamed = await waitFor(`/release the brake: \\[Brake off\\] twice; one notch of power: \\[Power \\+\\]/.test(document.getElementById('band-1').textContent)`, 15000);
  check(!!buttonsNamed && (await page.eval(`!document.getElementById('touch-hint').hidden`)),
    'phone: played by touch, the introduction names the touch buttons, and a Hint button is there', await band());
  await screenshot('phone-lesson-introduction');
  // Brake off and power before the right away: a breach, and the lesson is failed.
  for (const cmd of ['brake-off', 'brake-off', 'power-up'])
    await page.eval(`document.querySelector('#pad-drive [data-cmd="${cmd}"]').click()`);
  // The game's own screen of the breach first, continued by a tap.
  const breachScreen = await waitFor('Module.vk.promptName === "anykey"', 20000);
  await page.eval(`document.querySelector('#pad-prompt button')?.click()`);
  const failed = breachScreen && (await waitFor('Module.vk.lessonChoosing === 1', 10000));
  const phoneVerdict = await band();
  const choiceSizes = await page.eval(`Array.from(document.querySelectorAll('#lesson-choices button'))
    .filter((b) => !b.hidden).map((b) => { const r = b.getBoundingClientRect(); return [r.width, r.height, r.bottom]; })`);
  check(!!failed && /^Not yet: relieved of duty/.test(phoneVerdict) && choiceSizes.length === 3 &&
    choiceSizes.every(([w, h, bottom]) => w >= 48 && h >= 48 && bottom <= 844),
  'phone: a breach fails the lesson, and the three choices are buttons at least 48 px on screen',
  `${phoneVerdict} ${JSON.stringify(choiceSizes)}`);
  await screenshot('phone-lesson-verdict');
  const afterBreach = await menu();
  check(afterBreach[0].tries === 2 && afterBreach[0].passed, 'the failed try is kept too, beside the earlier pass',
    JSON.stringify(afterBreach[0]));
  // Turned to landscape: the verdict's lines and the choice beside the picture, one under the other.
  await page.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 2, mobile: true });
  await sleep(300);
  const land = await page.eval(`(() => { const r = (id) => document.getElementById(id).getBoundingClientRect();
    const band = r('band'), choices = r('lesson-choices'), screen = r('screen');
    const sizes = Array.from(document.querySelectorAll('#lesson-choices button')).map((b) => b.getBoundingClientRect())
      .filter((b) => b.width < 48 || b.height < 48 || b.right > innerWidth + 0.5 || b.bottom > innerHeight + 0.5);
    return { apart: choices.top >= band.bottom - 0.5, beside: band.left >= screen.right && choices.left >= screen.right,
      lines: document.getElementById('band-2').getBoundingClientRect().bottom <= band.bottom + 0.5, small: sizes.length }; })()`);
  check(land.apart && land.beside && land.lines && land.small === 0,
    'landscape: the verdict\'s two lines and the three choices beside the picture, the choices under the band, each at least 48 px',
    JSON.stringify(land));
  await screenshot('phone-landscape-lesson-verdict');
  await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
  await click('lesson-again');
  check(!!(await waitFor(`document.getElementById('band-1').textContent.startsWith('Lesson 1:')`, 10000)),
    'phone: "Try again" starts the lesson again', await band());
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: false });
  await page.send('Emulation.clearDeviceMetricsOverride');

  // 5. Damage: a lesson file with an unknown check, progress that cannot be read.
  await page.send('Network.setBypassServiceWorker', { bypass: true });
  const second = shipped.find((n) => n.startsWith('02-'));
  const text = fs.readFileSync(path.join(site, 'lessons', second), 'utf8');
  const passLine = text.split('\n').findIndex((l) => l.startsWith('pass ')) + 1;
  overrides.set(`lessons/${second}`, text.replace(/^pass = .*$/m, 'pass = fly 0.8'));
  await page.eval(`(() => { FS.writeFile('/velkrane/lessons.ini', '[lesson 1]\\npassed = maybe\\n');
    Module.vk.persist(); })()`);
  await waitFor('Module.vk.syncing === 0', 5000);
  await load(lessonUrl(0));
  await waitFor('Module.vk.lessons !== null', 15000);
  const list3 = await menu();
  const said = await page.eval('Module.vk.lessonsProblems');
  const notices = await page.eval('(Module.vk.lessonsNotices || []).join(" / ")');
  check(list3.length === lessonCount - 1 && !list3.some((l) => l.number === 2) &&
    said.includes(`${second}:${passLine}:`),
  'a damaged lesson file is refused with its file and line, and the others load', `${said} (${list3.length})`);
  check(/lessons\.ini:2:/.test(notices) && list3.every((l) => !l.passed && l.tries === 0),
    'damaged progress in storage is reset with a message naming its file and line', notices);
  await click('lessons-open');
  await screenshot('lessons-menu-damaged');
  overrides.clear();

  // 6. Offline: the offline copy holds the lessons.
  await page.send('Network.setBypassServiceWorker', { bypass: false });
  const ready = await waitFor('Module.vk.offline === "ready"', 15000);
  offlineServerDown = true;
  await site_.down();
  await load(lessonUrl(1));
  const offlineList = await waitFor('Module.vk.lessons && Module.vk.lessons.length', 15000);
  const offlineStart = await waitFor(`document.getElementById('band-1').textContent.startsWith('Lesson 1:')`, 15000);
  check(!!ready && offlineList === lessonCount && !!offlineStart,
    'offline: the lessons come from the page\'s offline copy and lesson 1 starts', `${ready} ${offlineList} ${await band()}`);
} catch (err) {
  check(false, 'the test ran to its end', err.stack);
} finally {
  clearTimeout(watchdog);
  await browser.close();
  site_.close();
}
check(problems.length === 0, 'no console error, exception or failed request', problems.join('\n'));
console.log(`screenshots in ${out}`);
console.log(failures === 0 ? 'lessons page: all passed' : `lessons page: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);

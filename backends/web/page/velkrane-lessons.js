// The lessons on the page (Module.vk): the lesson files fetched from the
// site into /lessons before the program starts, the Lessons menu with the
// player's progress, and the buttons of the choice after a lesson's verdict.
// The lessons themselves (their files, the judge, the progress file) are the
// program's: WebLessons.cpp reads them and calls in here.
(function () {
  'use strict';

  var vk = Module.vk;
  var LessonsDir = '/lessons';
  var MaxLessonFiles = 64;
  var MaxFileBytes = 64 * 1024; // as the program's reader refuses larger
  var FetchMs = 10000;
  var el = function (id) { return document.getElementById(id); };

  // ?lesson=N: the page plays lesson N (and the course on from it).
  vk.lessonWanted = 0;
  (function () {
    var m = /[?&]lesson=(\d{1,3})(?:&|$)/.exec(location.search);
    if (m && +m[1] > 0) vk.lessonWanted = +m[1];
  })();
  vk.lessons = null;         // [{number, title, state, tries, passed}] once the program read them
  vk.lessonsProblems = '';   // the program's messages about damaged lesson files
  vk.lessonsFetch = 'starting'; // 'done', or 'failed' when the site's lessons could not be fetched
  vk.lessonChoosing = 0;     // 1: the choice after a verdict (2: no next lesson)

  // The same page on another lesson (or none), keeping its other settings.
  function pageFor(lesson) {
    var q = new URLSearchParams(location.search);
    if (lesson > 0) q.set('lesson', String(lesson)); else q.delete('lesson');
    var s = q.toString();
    return location.pathname + (s ? '?' + s : '');
  }

  // --- the lesson files ------------------------------------------------------

  // Fetched by name from the site's list (the build writes lessons/index.txt);
  // a file that cannot be fetched is left out, and the program says which
  // lessons it then cannot load. The game starts whatever happens here.
  function fetchLessons() {
    try { FS.mkdir(LessonsDir); } catch (err) { /* already there */ }
    addRunDependency('vk-lessons');
    var settled = false;
    var settle = function (state) {
      if (settled) return;
      settled = true;
      vk.lessonsFetch = state;
      removeRunDependency('vk-lessons');
    };
    setTimeout(function () { settle('failed'); }, FetchMs);
    var get = function (name) {
      return fetch('lessons/' + name).then(function (r) {
        if (!r.ok) throw new Error(name + ': ' + r.status);
        return r.arrayBuffer();
      });
    };
    get('index.txt').then(function (buf) {
      var names = new TextDecoder().decode(buf).split('\n').map(function (s) { return s.trim(); })
        .filter(function (s) { return /^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(s); })
        .slice(0, MaxLessonFiles);
      return Promise.all(names.map(function (name) {
        return get(name).then(function (data) {
          if (data.byteLength <= MaxFileBytes) FS.writeFile(LessonsDir + '/' + name, new Uint8Array(data));
          else console.warn('lesson file ' + name + ' is too large and was left out');
        }, function () { return false; });
      }));
    }).then(function () { settle('done'); }, function () { settle('failed'); });
  }
  Module.preRun = Module.preRun || [];
  Module.preRun.push(fetchLessons);

  // --- the menu ----------------------------------------------------------------

  function drawMenu() {
    var list = el('lessons-list');
    if (!list) return;
    list.textContent = '';
    (vk.lessons || []).forEach(function (l) {
      var li = document.createElement('li');
      var b = document.createElement('button');
      b.type = 'button';
      b.dataset.lesson = String(l.number);
      b.textContent = l.number + '. ' + l.title;
      if (l.number === vk.lessonWanted) b.setAttribute('aria-current', 'true');
      b.addEventListener('click', function () { choose(l.number); });
      var s = document.createElement('span');
      s.className = 'lesson-state' + (l.passed ? ' passed' : '');
      s.textContent = l.state + (l.tries > 0 ? ', ' + l.tries + (l.tries === 1 ? ' try' : ' tries') : '');
      li.appendChild(b);
      li.appendChild(s);
      list.appendChild(li);
    });
    var passed = (vk.lessons || []).filter(function (l) { return l.passed; }).length;
    var sum = el('lessons-summary');
    if (sum) {
      sum.textContent = vk.lessons === null ? 'The lessons are loading...'
        : vk.lessons.length === 0 ? 'No lessons could be loaded.'
          : passed + ' of ' + vk.lessons.length + ' passed. Choose one to play it from its start.';
    }
    var probs = el('lessons-problems');
    if (probs) {
      var text = vk.lessonsProblems;
      if (vk.lessonsFetch === 'failed') text = 'The lesson files could not all be fetched from the site.\n' + text;
      probs.textContent = text;
      probs.hidden = text === '';
    }
  }

  vk.lessonsList = function (text, problems) {
    vk.lessons = text.split('\n').filter(Boolean).map(function (line) {
      var f = line.split('\t');
      return { number: +f[0], title: f[1], state: f[2], tries: +f[3], passed: f[4] === '1' };
    });
    if (problems) {
      vk.lessonsProblems = problems;
      problems.split('\n').filter(Boolean).forEach(function (p) { console.warn(p); });
    }
    drawMenu();
  };

  vk.lessonsNotice = function (text) {
    vk.lessonsNotices = (vk.lessonsNotices || []).concat([text]);
    var n = el('notice');
    if (n) { n.textContent = text; n.className = 'warn'; }
  };

  function openMenu() {
    var d = el('lessons-menu');
    if (!d || typeof d.showModal !== 'function') return;
    drawMenu();
    d.showModal();
    var first = d.querySelector('#lessons-list button');
    (first || el('lessons-close')).focus();
  }

  // Leaving a live run for a lesson asks first: the run is not saved.
  function choose(number) {
    var d = el('lessons-menu');
    var go = function () {
      vk.guardClose = false;
      location.assign(pageFor(number));
    };
    if (!vk.guardClose) { go(); return; }
    var c = el('confirm');
    if (!c || typeof c.showModal !== 'function') { go(); return; }
    if (d && d.open) d.close();
    el('confirm-text').textContent = 'Leave this run for lesson ' + number + '? The run is not saved.';
    var done = function () {
      c.removeEventListener('close', done);
      if (c.returnValue === 'yes') go();
    };
    c.returnValue = '';
    c.addEventListener('close', done);
    c.showModal();
    el('confirm-no').focus();
  }

  // The label of the touch button for a command, while the page is used by
  // touch: what a lesson's texts name instead of a key.
  vk.touchLabel = function (command) {
    if (!document.body.classList.contains('touch')) return '';
    var b = document.querySelector('#touch button[data-cmd="' + command + '"]');
    return b ? b.textContent.replace(/\s+/g, ' ').trim() : '';
  };

  // --- the choice after a verdict -------------------------------------------

  vk.lessonChoice = function (state) {
    vk.lessonChoosing = state;
    var box = el('lesson-choices');
    if (!box) return;
    box.hidden = state === 0;
    var next = el('lesson-next');
    if (next) next.hidden = state !== 1;
    if (state !== 0) el('lesson-again').focus();
  };

  // The game ended the program in a try (a major breach): the verdict is
  // kept and in the band; each choice starts the page again.
  vk.lessonHaltedAt = null;
  vk.lessonHalted = function (lesson, next) {
    vk.lessonHaltedAt = { lesson: lesson, next: next };
    vk.lessonChoice(next > 0 ? 1 : 2);
  };
  function haltedChoice(key) {
    var h = vk.lessonHaltedAt;
    var to = key === 114 ? h.lesson : key === 110 && h.next > 0 ? h.next : key === 27 ? 0 : -1;
    if (to >= 0) location.assign(pageFor(to));
  }
  function typeChoice(key) {
    if (vk.lessonHaltedAt) haltedChoice(key); else vk.typeChar(key);
  }
  window.addEventListener('keydown', function (e) {
    if (!vk.lessonHaltedAt || document.querySelector('dialog[open]')) return;
    var k = { r: 114, R: 114, Enter: 114, n: 110, N: 110, Escape: 27, q: 27, Q: 27, l: 27, L: 27 }[e.key];
    if (k) { e.preventDefault(); haltedChoice(k); }
  });

  // Leaving the course: the ordinary game, on the same page.
  var ended = vk.ended;
  vk.ended = function (code) {
    ended(code);
    var box = el('ended');
    if (vk.lessonHaltedAt) {
      if (box) box.hidden = true; // the choice is the lesson's
      document.querySelectorAll('#touch [data-cab]').forEach(function (b) { b.disabled = true; });
      el('lesson-again').focus();
    } else if (vk.lessonWanted > 0 && code === 0) {
      location.replace(pageFor(0));
    }
  };

  function hook() {
    if (vk.lessonWanted > 0) {
      document.body.classList.add('lesson');
      var hint = el('touch-hint');
      if (hint) hint.hidden = false;
    }
    var b = el('lessons-open');
    if (b) {
      b.hidden = false;
      b.addEventListener('click', function (e) {
        if (e.detail !== 0) b.blur();
        openMenu();
      });
    }
    var close = el('lessons-close');
    if (close) close.addEventListener('click', function () { el('lessons-menu').close(); });
    var menu = el('lessons-menu');
    if (menu) menu.addEventListener('close', function () {
      var screen = el('screen');
      if (screen && !(el('confirm') && el('confirm').open)) screen.focus();
    });
    // With a choice's button focused, its letters still choose, as on the picture.
    var box = el('lesson-choices');
    if (box) box.addEventListener('keydown', function (e) {
      if (vk.lessonHaltedAt || e.ctrlKey || e.metaKey || e.altKey) return; // the window's listener has it
      var k = { r: 114, R: 114, n: 110, N: 110, Escape: 27, q: 27, Q: 27, l: 27, L: 27 }[e.key];
      if (k === 110 && vk.lessonChoosing !== 1) return;
      if (k) { e.preventDefault(); e.stopPropagation(); typeChoice(k); }
    });
    var keys = { 'lesson-again': 114, 'lesson-next': 110, 'lesson-leave': 27 };
    Object.keys(keys).forEach(function (id) {
      var k = el(id);
      if (k) k.addEventListener('click', function () { typeChoice(keys[id]); });
    });
    drawMenu();
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', hook);
  else hook();
})();

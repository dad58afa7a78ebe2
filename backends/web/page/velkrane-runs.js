// The runs the page keeps and their debriefs (Module.vkRuns). The program
// records every run with the desktop's recorder and, when it ends, puts the
// recording in runs/ of the page's lasting storage and calls kept(). Here
// the last KeptRuns stay (the oldest go with their pages, as on the
// desktop), each one's debrief is made from its recording in a worker
// (velkrane-debrief.js: the desktop's replay and page) and kept beside it,
// and the "Debrief" button opens the last run's page in a new tab. Nothing
// is fetched but the worker's own files, which are the page's.
(function () {
  'use strict';

  var Folder = '/velkrane/runs';
  var KeptRuns = 10; // as many as the desktop keeps
  var RoomForPage = 512 * 1024; // a debrief beside its recording, with room to spare
  var KeptName = /^\d{4}-\d{2}-\d{2}-\d{6}(-\d{1,2})?\.rec$/;

  var runs = {
    making: null,     // the stem whose debrief is being made
    madeMs: null,     // the last debrief: from the worker's start to the page stored
    replayMs: null,   // of which the replay and the page
    recordingBytes: null,
    pageBytes: null,
    failure: null,    // why the last debrief could not be made
    removed: 0        // kept runs removed to make room in a full storage
  };
  Module.vkRuns = runs;

  var el = function (id) { return document.getElementById(id); };

  // The band's second line: the program has ended when these are said.
  function say(text) {
    var line = el('band-2');
    if (line) line.textContent = text;
  }

  function exists(path) {
    try { FS.stat(path); return true; } catch (err) { return false; }
  }

  // The kept runs' names without ".rec", oldest first (names sort by time).
  function stems() {
    var out = [];
    try {
      FS.readdir(Folder).forEach(function (name) {
        if (KeptName.test(name)) out.push(name.slice(0, -4));
      });
    } catch (err) { /* none kept yet */ }
    return out.sort();
  }

  function remove(stem) {
    [stem + '.rec', stem + '.html'].forEach(function (name) {
      try { FS.unlink(Folder + '/' + name); } catch (err) { /* not there */ }
    });
  }

  function latest() {
    var all = stems();
    return all.length ? all[all.length - 1] : null;
  }

  // Written whole: a temporary name, then the rename over the old file.
  function writeWhole(path, text) {
    var dot = path.lastIndexOf('/') + 1;
    var temp = path.slice(0, dot) + '.' + path.slice(dot) + '.new';
    try {
      FS.writeFile(temp, text);
      FS.rename(temp, path);
      return true;
    } catch (err) {
      try { FS.unlink(temp); } catch (err2) { /* not there */ }
      return false;
    }
  }

  function persist() {
    if (Module.vk) Module.vk.persist();
    else runs.refresh();
  }

  function makeDebrief(stem) {
    if (runs.making) return;
    var path = Folder + '/' + stem + '.rec';
    var bytes, mtime;
    try {
      bytes = FS.readFile(path);
      mtime = +FS.stat(path).mtime;
    } catch (err) {
      return;
    }
    var worker;
    try {
      worker = new Worker('velkrane-debrief.js');
    } catch (err) {
      runs.failure = 'the browser would not start the debrief maker';
      say('No debrief of this run: ' + runs.failure + '.');
      return;
    }
    runs.making = stem;
    runs.recordingBytes = bytes.length;
    runs.failure = null;
    var t0 = performance.now();
    say('Making the debrief of this run...');
    var done = function (failure) {
      worker.terminate();
      runs.making = null;
      if (failure) {
        runs.failure = failure;
        say('No debrief of this run: ' + failure);
      }
      runs.refresh();
    };
    worker.onerror = function (e) {
      e.preventDefault();
      done('the debrief maker stopped (' + (e.message || 'no reason given') + ').');
    };
    worker.onmessage = function (e) {
      var r = e.data;
      if (typeof r.html !== 'string') {
        done(r.error || 'the recording could not be replayed.');
        return;
      }
      // A run removed meanwhile keeps no page.
      if (!exists(path) || !writeWhole(Folder + '/' + stem + '.html', r.html)) {
        done('the browser\'s storage took no more.');
        return;
      }
      runs.replayMs = r.ms;
      runs.madeMs = performance.now() - t0;
      runs.pageBytes = r.html.length;
      done(null);
      say('The debrief of this run is ready: the "Debrief" button opens it.');
      persist();
    };
    worker.postMessage({ name: stem + '.rec', bytes: bytes, mtime: mtime });
  }

  // The program kept a run as runs/<name>: the oldest go, the rest is stored
  // and the run's debrief made.
  runs.kept = function (name) {
    var stem = name.replace(/\.rec$/, '');
    var all = stems();
    while (all.length > KeptRuns) remove(all.shift());
    var go = function () {
      persist();
      makeDebrief(stem);
    };
    // Room first where the browser says how much there is: older runs go
    // before the storage refuses the new one (and the saved game with it).
    if (!navigator.storage || !navigator.storage.estimate) { go(); return; }
    navigator.storage.estimate().then(function (e) {
      var bytes = 0;
      try { bytes = FS.stat(Folder + '/' + name).size; } catch (err) { /* gone */ }
      var need = 2 * bytes + RoomForPage;
      var older = stems().filter(function (s) { return s !== stem; });
      var freed = 0;
      while (e.quota && e.usage + need > e.quota && older.length) {
        remove(older.shift());
        ++freed;
      }
      if (freed) {
        runs.removed += freed;
        say('The browser\'s storage is nearly full: ' + freed + ' older kept run' +
          (freed > 1 ? 's were' : ' was') + ' removed to make room.');
      }
      go();
    }, go);
  };

  // The browser did not store the files: the oldest kept run goes and the
  // files are written again, so that the saved game and the newer runs are
  // kept. (A full storage is not told apart from other failures: the
  // browser's file system answers a refused write with no reason, or not at
  // all.) False when no run is left to go.
  runs.storageFull = function () {
    var all = stems();
    if (!all.length) return false;
    remove(all[0]);
    runs.removed++;
    say('The browser\'s storage is full: the oldest kept run was removed to make room.');
    return true;
  };

  var checkedAtStart = false;

  // The button follows the storage: on when the last run has its page.
  runs.refresh = function () {
    var vk = Module.vk;
    if (!checkedAtStart && vk && vk.storage !== 'starting') {
      checkedAtStart = true;
      // What a closed page left half made, and a last run without its page.
      try {
        FS.readdir(Folder).forEach(function (name) {
          if (/^\..*\.new$/.test(name)) FS.unlink(Folder + '/' + name);
        });
      } catch (err) { /* none kept yet */ }
      var last = latest();
      if (last && !exists(Folder + '/' + last + '.html')) makeDebrief(last);
    }
    var b = el('debrief');
    var last2 = latest();
    if (b) b.disabled = !(last2 && exists(Folder + '/' + last2 + '.html'));
    var d = el('download-run');
    if (d) d.disabled = !last2;
  };

  // The last run's recording, to replay it (the debrief's commands name it)
  // or make its debrief with the desktop's programs.
  runs.download = function () {
    var stem = latest();
    var bytes = null;
    try { bytes = stem && FS.readFile(Folder + '/' + stem + '.rec'); } catch (err) { bytes = null; }
    if (!bytes) { runs.refresh(); return; }
    var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = stem + '.rec';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  };

  // The last run's debrief in a new tab, from memory: nothing is fetched.
  runs.open = function () {
    var stem = latest();
    var html = null;
    try { html = stem && FS.readFile(Folder + '/' + stem + '.html'); } catch (err) { html = null; }
    if (!html) { runs.refresh(); return; }
    var url = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
    var tab = window.open(url, '_blank');
    if (!tab) say('The browser kept the debrief from opening a new tab; allow pop-ups for this page.');
    // Long enough for the new tab to read it.
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  };

  function hook() {
    [['debrief', runs.open], ['download-run', runs.download]].forEach(function (button) {
      var b = el(button[0]);
      if (b) b.addEventListener('click', function (e) {
        if (e.detail !== 0) b.blur();
        button[1]();
      });
    });
    runs.refresh();
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', hook);
  else hook();
})();

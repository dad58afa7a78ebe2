// The page side of the web platform (Module.vk): the canvas and its scaling,
// the input queue, the speaker, the clock and the lasting storage of the
// files. It is bundled into velkrane.js ahead of the generated code, so FS
// and IDBFS are in scope. WebPlatform.cpp calls in through a few EM_JS
// functions; nothing else on the page knows the game.
(function () {
  'use strict';

  var Width = 640, Height = 350;
  var StorageDir = '/velkrane';
  var MaxLoadBytes = 256 * 1024; // far above any saved game; refuses odd files
  var DayMs = 86400000;

  // Event kinds, as WebPlatform.cpp reads them.
  var KeyDown = 1, KeyUp = 2, Blur = 3, Press = 4, Char = 5, ShowSounds = 6, Hidden = 7,
    LoadFile = 8, CommandEvent = 9, TouchKey = 10, PadButton = 11, PadAxis = 12, PadGone = 13,
    ControlsSaved = 14, HelpClosed = 15;

  // The commands, in the order of controls::Command.
  var Commands = ['power-up', 'power-down', 'brake-on', 'brake-off', 'aws', 'clock-up',
    'clock-down', 'graph', 'cut-stop', 'pause', 'quit', 'options', 'help', 'yes', 'no', '1', '2',
    '3', '4', 'continue', 'backspace', 'none', 'coach', 'say-speed', 'say-signal', 'say-stop',
    'say-time', 'say-again', 'show-sounds', 'debrief', 'lesson-hint'];
  var ControlsFile = '/velkrane/controls.ini';

  // Prompts, as platform/Prompt.h numbers them.
  var Prompts = ['none', 'cab', 'question', 'service', 'power', 'number', 'report', 'message',
    'anykey', 'options'];

  var el = function (id) { return document.getElementById(id); };

  var vk = {
    guardClose: false,
    exitCode: null,       // set when the program has ended
    firstPictureMs: null, // performance.now() of the first picture shown
    pictures: 0,
    storage: 'starting',  // 'lasting', 'memory' (nothing kept) or 'starting'
    syncing: 0,           // writes to lasting storage not yet finished
    syncErrors: 0,
    promptName: 'none',   // the prompt the game waits at
    prompts: [],          // [name, performance.now()] of every prompt change, for tests
    cabPictureMs: null,   // performance.now() of the first picture shown at the cab prompt
    wakeLock: 'none',     // 'held', 'released', 'refused' or 'none' (no such API)
    offline: 'none'       // the offline copy: 'installing', 'ready', 'failed' or 'none'
  };
  Module.vk = vk;

  function notice(text, kind) {
    var n = el('notice');
    if (!n) return;
    n.textContent = text;
    n.className = kind || '';
  }

  // --- the clock ------------------------------------------------------------

  // ?start=HH:MM:SS[.hh] starts the time of day there and lets it run at real
  // pace, as the desktop runner's --start does; it also fixes the seed.
  var startMsOfDay = null;
  (function () {
    var m = /[?&]start=(\d{1,2}):(\d{2}):(\d{2})(?:\.(\d{1,2}))?(?:&|$)/.exec(location.search);
    if (!m) return;
    var h = +m[1], min = +m[2], s = +m[3], hh = m[4] ? +(m[4] + '0').slice(0, 2) : 0;
    if (h < 24 && min < 60 && s < 60) startMsOfDay = ((h * 60 + min) * 60 + s) * 1000 + hh * 10;
  })();
  var startNow = performance.now();

  // ?clockscale=N (tests only): the game's clock and sleeps run N times as
  // fast, so a drive fits a test's time; input and the typematic keep pace.
  vk.clockScale = 1;
  (function () {
    var m = /[?&]clockscale=(\d+(?:\.\d+)?)(?:&|$)/.exec(location.search);
    if (m && +m[1] > 0 && +m[1] <= 100) vk.clockScale = +m[1];
  })();

  // ?probe=1 (tests only): the cab's readings each tick, for a scripted drive.
  vk.probeWanted = /[?&]probe=1(?:&|$)/.test(location.search);
  vk.reading = null;
  vk.probe = function (v) {
    vk.reading = { pos: v[0], mph: v[1], power: v[2], brake: v[3], rate: v[4], aws: v[5],
      line: v[6], max: v[7], aspect: v[8], stopPos: v[9], departing: v[10], stopKind: v[11],
      signals: v.slice(12, 15).filter(function (x) { return x > 0; }), clock: v[15],
      limits: [] };
    for (var i = 16; i + 1 < v.length; i += 2)
      if (v[i] > 0) vk.reading.limits.push([v[i], v[i + 1]]);
  };

  function realMsOfDay() {
    var d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
  }
  if (startMsOfDay === null && vk.clockScale !== 1) startMsOfDay = realMsOfDay();

  // A lesson starts every try at its own time of day.
  vk.startAt = function (ms) {
    startMsOfDay = Math.max(0, Math.floor(ms)) % DayMs;
    startNow = performance.now();
  };

  vk.msOfDay = function () {
    if (startMsOfDay !== null)
      return (startMsOfDay + Math.floor((performance.now() - startNow) * vk.clockScale)) % DayMs;
    return realMsOfDay();
  };

  // --- the screen -----------------------------------------------------------

  // The game's page lives in a 640x350 canvas of its own; the visible canvas
  // holds it enlarged by whole factors (crisp, even pixels), and the browser
  // makes the last small fit to the 4:3 box smoothly.
  var screen = null, screenCtx = null, pageCanvas = null, pageCtx = null, image = null;

  function layout() {
    if (!screen) return;
    var stage = el('stage');
    var w = stage.clientWidth, h = stage.clientHeight;
    if (w <= 0 || h <= 0) return;
    var boxW = Math.min(w, Math.floor(h * 4 / 3));
    var boxH = Math.floor(boxW * 3 / 4);
    screen.style.width = boxW + 'px';
    screen.style.height = boxH + 'px';
    var dpr = window.devicePixelRatio || 1;
    var kx = Math.max(1, Math.ceil(boxW * dpr / Width));
    var ky = Math.max(1, Math.ceil(boxH * dpr / Height));
    if (screen.width !== Width * kx || screen.height !== Height * ky) {
      screen.width = Width * kx;
      screen.height = Height * ky;
    }
    blit();
  }

  function blit() {
    if (!screen) return;
    screenCtx.imageSmoothingEnabled = false;
    screenCtx.drawImage(pageCanvas, 0, 0, screen.width, screen.height);
  }

  vk.open = function () {
    screen = el('screen');
    if (!screen || !screen.getContext) return false;
    screenCtx = screen.getContext('2d', { alpha: false });
    pageCanvas = document.createElement('canvas');
    pageCanvas.width = Width;
    pageCanvas.height = Height;
    pageCtx = pageCanvas.getContext('2d', { alpha: false });
    if (!screenCtx || !pageCtx) return false;
    image = pageCtx.createImageData(Width, Height);
    pageCtx.fillStyle = '#000';
    pageCtx.fillRect(0, 0, Width, Height);
    layout();
    return true;
  };

  vk.show = function (rgba) {
    if (!image) return;
    image.data.set(rgba);
    pageCtx.putImageData(image, 0, 0);
    blit();
    vk.pictures++;
    if (vk.firstPictureMs === null) vk.firstPictureMs = performance.now();
    if (vk.cabPictureMs === null && vk.promptName === 'cab') vk.cabPictureMs = performance.now();
  };

  // The shown page as RGBA bytes, for a test or a screenshot.
  vk.pagePixels = function () {
    return pageCtx ? pageCtx.getImageData(0, 0, Width, Height).data : null;
  };
  vk.pageCanvas = function () { return pageCanvas; };

  vk.cursor = function (visible) {
    if (screen) screen.style.cursor = visible ? 'default' : 'none';
  };

  function toggleFullscreen() {
    var stage = el('stage');
    if (document.fullscreenElement) {
      if (document.exitFullscreen) document.exitFullscreen().catch(function () {});
    } else if (stage && stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {
        notice('The browser refused full screen.', 'warn');
      });
    }
  }

  // --- input ------------------------------------------------------------------

  var queue = [];
  var waker = null;
  var codes = new Map(); // physical key (KeyboardEvent.code) -> a small number

  function codeOf(e) {
    var name = e.code || e.key || '?';
    var n = codes.get(name);
    if (n === undefined) {
      n = codes.size + 1;
      codes.set(name, n);
    }
    return n;
  }

  // A character typed by one of the page's own buttons (the lessons' choice).
  vk.typeChar = function (code) { post(Char, code, 0); };

  function post(type, a, b, c) {
    if (vk.exitCode !== null) return;
    if (queue.length < 256) queue.push([type, a | 0, b | 0, c | 0]);
    if (waker) waker();
  }

  vk.nextEvent = function () {
    return queue.length ? queue.shift() : null;
  };

  // Resolves after ms, or at once when input arrives.
  vk.wait = function (ms) {
    return new Promise(function (resolve) {
      if (queue.length) { resolve(); return; }
      var timer = 0;
      var done = function () {
        clearTimeout(timer);
        waker = null;
        resolve();
      };
      waker = done;
      timer = setTimeout(done, ms);
    });
  };

  var Special = { Escape: 27, Enter: 13, NumpadEnter: 13, Backspace: 8 };

  // The controls file's numbers for keys (controls::key): a key with a
  // character is its character, letters in lower case.
  var Named = 256;
  var LayoutNames = {
    Enter: 13, Escape: 27, Backspace: 8, Tab: 9, ArrowUp: Named, ArrowDown: Named + 1,
    ArrowLeft: Named + 2, ArrowRight: Named + 3, Home: Named + 4, End: Named + 5,
    PageUp: Named + 6, PageDown: Named + 7, Insert: Named + 8, Delete: Named + 9
  };
  var LayoutCodes = {
    NumpadAdd: Named + 42, NumpadSubtract: Named + 43, NumpadMultiply: Named + 44,
    NumpadDivide: Named + 45, NumpadDecimal: Named + 46, NumpadEnter: Named + 47
  };
  function layoutCode(e) {
    var m = /^Numpad(\d)$/.exec(e.code || '');
    if (m) return Named + 32 + +m[1];
    if (LayoutCodes[e.code]) return LayoutCodes[e.code];
    m = /^F(\d\d?)$/.exec(e.key || '');
    if (m && +m[1] >= 1 && +m[1] <= 12) return Named + 16 + +m[1] - 1;
    if (LayoutNames[e.key]) return LayoutNames[e.key];
    if (e.key && e.key.length === 1) {
      var c = e.key.toLowerCase().charCodeAt(0);
      return c >= 32 && c <= 126 ? c : 0;
    }
    return 0;
  }

  function dialogOpen() {
    return !!document.querySelector('dialog[open]');
  }

  // A button, box or field of the page has the keyboard: its own keys are
  // its own (Enter and Space press a button); the picture or the page's
  // background sends them to the game.
  function pageControl(t) {
    return !!t && t !== screen && t !== document.body && t !== document.documentElement &&
      /^(BUTTON|INPUT|TEXTAREA|SELECT|A|SUMMARY)$/.test(t.tagName);
  }

  function onKeyDown(e) {
    startAudio();
    if (el('helpbox') && el('helpbox').open) {
      // Any key closes the help, as in the window, and is not typed.
      if (e.key !== 'Tab' && !e.repeat) {
        e.preventDefault();
        swallowPress = true; // nor its character
        el('helpbox').close();
      }
      return;
    }
    swallowPress = false;
    if (dialogOpen()) return; // its buttons take the keys
    if (e.ctrlKey || e.metaKey) return; // the browser's own shortcuts
    var fn = /^F\d\d?$/.test(e.key);
    if (pageControl(e.target) && !fn) return;
    if (e.key === 'Tab') {
      post(Blur, 0, 0); // the keyboard goes to a button; a held key is let go
      return;
    }
    if (e.repeat) {
      // The platform repeats a held key at a PC keyboard's pace instead.
      e.preventDefault();
      return;
    }
    if (e.key === 'F11' || (e.altKey && (e.key === 'Enter' || e.code === 'NumpadEnter'))) {
      e.preventDefault();
      post(Blur, 0, 0); // reaches the game as no key
      toggleFullscreen();
      return;
    }
    if (fn && e.key !== 'F12') e.preventDefault(); // F1 is the help, not the browser's
    var special = Special[e.key] || (e.code === 'NumpadEnter' ? 13 : 0);
    if (special) e.preventDefault();
    // Its character, if any, follows with the keypress.
    post(KeyDown, codeOf(e), special, layoutCode(e));
  }

  function onChar(ch) {
    if (ch.length !== 1) return;
    var c = ch.charCodeAt(0);
    if (c >= 32 && c <= 126) post(Char, c, 0);
  }

  var swallowPress = false;
  function onKeyPress(e) {
    if (swallowPress) {
      swallowPress = false;
      e.preventDefault();
      return;
    }
    if (dialogOpen()) return;
    if (e.ctrlKey || e.metaKey) return;
    if (pageControl(e.target)) return;
    e.preventDefault();
    onChar(e.key);
  }

  function onKeyUp(e) {
    post(KeyUp, codeOf(e), 0);
  }

  // The press reaches the game at once; sound waits for the release, which
  // is what a touch browser counts as the player's gesture.
  function onPointerDown(e) {
    if (e.button !== 0 || !screen) return;
    e.preventDefault();
    var r = screen.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    var x = Math.floor((e.clientX - r.left) * Width / r.width);
    var y = Math.floor((e.clientY - r.top) * Height / r.height);
    post(Press, Math.min(Math.max(x, 0), Width - 1), Math.min(Math.max(y, 0), Height - 1));
  }

  // --- the speaker ----------------------------------------------------------

  // Browsers start sound only inside a gesture of the player's: a key, a
  // click, or the release of a touch (never its start, which may become a
  // scroll). The first gesture makes the context and wakes it there.
  var audio = null, osc = null, gain = null, wantedHz = 0;

  vk.audioState = function () { return audio ? audio.state : 'none'; };

  function startAudio() {
    if (audio) {
      if (audio.state === 'suspended' && !audioWoken) {
        audioWoken = true;
        audio.resume().then(applyTone, function () { audioWoken = false; });
      }
      return;
    }
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    try {
      audio = new Ctx();
      osc = audio.createOscillator();
      gain = audio.createGain();
      osc.type = 'square';
      gain.gain.value = 0;
      osc.connect(gain);
      gain.connect(audio.destination);
      osc.start();
      audioWoken = audio.state === 'running';
      applyTone();
    } catch (err) {
      audio = null;
    }
  }
  var audioWoken = false;

  // A running audio context costs the browser a few percent of a core even
  // when silent, so it sleeps after half a second without a tone.
  var quietTimer = 0;
  function applyTone() {
    if (!audio) return;
    clearTimeout(quietTimer);
    var t = audio.currentTime;
    if (wantedHz > 0) {
      if (audio.state === 'suspended') audio.resume().catch(function () {});
      osc.frequency.setValueAtTime(wantedHz, t);
      gain.gain.setValueAtTime(0.08, t); // a square wave is loud; keep it modest
    } else {
      gain.gain.setValueAtTime(0, t);
      quietTimer = setTimeout(function () {
        if (wantedHz === 0 && audio.state === 'running') audio.suspend().catch(function () {});
      }, 500);
    }
  }

  vk.tone = function (hz) {
    wantedHz = hz > 0 ? hz : 0;
    applyTone();
  };

  // --- files ----------------------------------------------------------------

  // The game's files live in StorageDir, which is kept in IndexedDB: read in
  // before the program starts, written out after every file the game writes.
  var pendingSync = false;
  var SyncLimitMs = 10000;

  vk.persist = function () {
    refreshButtons();
    if (vk.storage !== 'lasting') return;
    if (vk.syncing > 0) { pendingSync = true; return; }
    vk.syncing++;
    var settled = false;
    var settle = function (err) {
      if (settled) return;
      settled = true;
      vk.syncing--;
      if (err && Module.vkRuns && Module.vkRuns.storageFull(err)) {
        pendingSync = true; // a kept run made room: once more
      } else if (err) {
        vk.syncErrors++;
        notice('The browser did not keep the last file written. Download it to be safe.', 'warn');
      }
      if (pendingSync) {
        pendingSync = false;
        vk.persist();
      }
    };
    // A write the browser aborts (a full storage) may never be answered.
    var timer = setTimeout(function () { settle(new Error('no answer from the storage')); }, SyncLimitMs);
    FS.syncfs(false, function (err) {
      clearTimeout(timer);
      settle(err);
    });
  };

  function listFiles() {
    var out = [];
    try {
      FS.readdir(StorageDir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var st = FS.stat(StorageDir + '/' + name);
        if (FS.isFile(st.mode)) out.push({ name: name, mtime: +st.mtime });
      });
    } catch (err) { /* no folder yet */ }
    return out;
  }

  // The newest file whose name fits: the saved game is VLRP.<suffix>, the
  // score log VLRPLOG.<suffix>; the suffix is the player's choice.
  function newest(re) {
    var best = null;
    listFiles().forEach(function (f) {
      if (re.test(f.name) && (!best || f.mtime >= best.mtime)) best = f;
    });
    return best;
  }
  var SavedGameName = /^VLRP\.[^.\/]{1,3}$/i;
  var ScoreLogName = /^VLRPLOG\.[^.\/]{1,3}$/i;

  function refreshButtons() {
    var s = el('download-save'), l = el('download-log');
    if (s) s.disabled = !newest(SavedGameName);
    if (l) l.disabled = !newest(ScoreLogName);
    if (Module.vkRuns) Module.vkRuns.refresh();
  }

  function download(re) {
    var f = newest(re);
    if (!f) return;
    var data = FS.readFile(StorageDir + '/' + f.name);
    var url = URL.createObjectURL(new Blob([data], { type: 'text/plain' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = f.name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  }

  // A saved game from the player's disk: the game's own reader checks it
  // first (queued as an input event, read at the program's next poll), and
  // only a file that loads is stored, under the game's own name whatever the
  // file was called. Replacing a stored game asks first.
  var StoredGame = 'VLRP.SAV';
  var nextFileId = 1;
  var filesToCheck = new Map(); // id -> { name, bytes }

  vk.takeFile = function (id, length) {
    var f = filesToCheck.get(id);
    if (!f || f.bytes.length !== length) return null;
    return f.bytes;
  };

  function storedPath() { return StorageDir + '/' + StoredGame; }
  function haveStoredGame() {
    try { return FS.isFile(FS.stat(storedPath()).mode); } catch (err) { return false; }
  }

  // Written whole: a temporary name, then the rename over the old file.
  function storeGame(f) {
    var temp = storedPath() + '.new';
    try {
      FS.writeFile(temp, f.bytes);
      FS.rename(temp, storedPath());
    } catch (err) {
      try { FS.unlink(temp); } catch (err2) { /* not there */ }
      notice('The saved game could not be stored.', 'warn');
      return;
    }
    vk.persist();
    notice('Saved game loaded from ' + f.name + ': answer Yes at the start to continue it ' +
      '(reload the page first if a run is going).');
  }

  vk.fileChecked = function (id, loads, message) {
    var f = filesToCheck.get(id);
    filesToCheck.delete(id);
    if (!f) return;
    if (!loads) {
      notice(f.name + ' was not loaded: ' + message + '. The stored game is unchanged.', 'warn');
      return;
    }
    if (!haveStoredGame()) { storeGame(f); return; }
    ask('Replace the saved game this browser holds with ' + f.name + '?', 'Replace', 'Keep mine',
      function (yes) {
        if (yes) storeGame(f);
        else notice('Kept the stored saved game; ' + f.name + ' was not loaded.');
      });
  };

  // The page's own question, over the game: answer(true) for the first button.
  function ask(text, yesText, noText, answer) {
    var d = el('confirm');
    if (!d || typeof d.showModal !== 'function') {
      answer(window.confirm(text));
      return;
    }
    el('confirm-text').textContent = text;
    el('confirm-yes').textContent = yesText;
    el('confirm-no').textContent = noText;
    var done = function () {
      d.removeEventListener('close', done);
      answer(d.returnValue === 'yes');
      if (screen) screen.focus();
    };
    d.returnValue = '';
    d.addEventListener('close', done);
    post(Blur, 0, 0); // a key held for the game is let go
    d.showModal();
    el('confirm-no').focus();
  }

  function loadFile(file) {
    if (!file) return;
    if (file.size > MaxLoadBytes) {
      notice('That file is far too large to be a saved game.', 'warn');
      return;
    }
    if (vk.exitCode !== null) {
      notice('The game has ended: press "Play again", then load the saved game.', 'warn');
      return;
    }
    var reader = new FileReader();
    reader.onerror = function () { notice('The file could not be read.', 'warn'); };
    reader.onload = function () {
      var id = nextFileId++;
      var bytes = new Uint8Array(reader.result);
      filesToCheck.set(id, { name: file.name, bytes: bytes });
      notice('Checking ' + file.name + '...');
      post(LoadFile, id, bytes.length);
    };
    reader.readAsArrayBuffer(file);
  }

  function mountStorage() {
    try {
      FS.mkdir(StorageDir);
    } catch (err) { /* already there */ }
    FS.chdir(StorageDir);
    var memoryOnly = function () {
      vk.storage = 'memory';
      notice('This browser keeps no files for this page: a saved game lasts only until the ' +
        'page is closed. Use "Download saved game" to keep it.', 'warn');
    };
    var idb = null;
    try { idb = window.indexedDB; } catch (err) { idb = null; }
    if (!idb) { memoryOnly(); return; }
    FS.mount(IDBFS, {}, StorageDir);
    FS.chdir(StorageDir);
    addRunDependency('vk-storage');
    var settled = false;
    var settle = function (ok) {
      if (settled) return;
      settled = true;
      if (ok) vk.storage = 'lasting'; else memoryOnly();
      refreshButtons();
      removeRunDependency('vk-storage');
    };
    // A storage that never answers must not keep the game from starting.
    setTimeout(function () { settle(false); }, 5000);
    FS.syncfs(true, function (err) { settle(!err); });
  }

  // --- page life ------------------------------------------------------------

  // The screen stays on while the train is driven, and may sleep at any
  // prompt that waits for the player (between screens it stays as it is).
  var lock = null, lockWanted = false, lockAsking = false;

  function updateWakeLock() {
    if (!('wakeLock' in navigator)) return;
    var want = lockWanted && document.visibilityState === 'visible' && vk.exitCode === null;
    if (want && !lock && !lockAsking) {
      lockAsking = true;
      navigator.wakeLock.request('screen').then(function (l) {
        lockAsking = false;
        lock = l;
        vk.wakeLock = 'held';
        l.addEventListener('release', function () {
          if (lock === l) { lock = null; vk.wakeLock = 'released'; }
        });
        updateWakeLock(); // the cab may have been left meanwhile
      }, function () {
        lockAsking = false;
        vk.wakeLock = 'refused';
      });
    } else if (!want && lock) {
      var l = lock;
      lock = null;
      vk.wakeLock = 'released';
      l.release().catch(function () {});
    }
  }

  vk.prompt = function (p) {
    var name = Prompts[p] || 'none';
    vk.promptName = name;
    if (vk.prompts.length < 1000) vk.prompts.push([name, performance.now()]);
    if (name === 'cab') lockWanted = true;
    else if (name !== 'none') lockWanted = false;
    updateWakeLock();
    showPromptButtons(name);
  };

  // A hidden tab pauses the run (the platform gives the game its P at the
  // cab); the browser drops a wake lock of a hidden page, so it is asked
  // for again on return.
  function onVisibility() {
    post(Hidden, document.visibilityState === 'hidden' ? 1 : 0, 0);
    updateWakeLock();
  }

  // The offline copy: a service worker keeps every file of the page, so the
  // game starts without a network once it has been opened.
  function registerOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    vk.offline = 'installing';
    navigator.serviceWorker.register('velkrane-sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function () {
      vk.offline = 'ready';
    }, function () {
      vk.offline = 'failed'; // the page works as before, online only
    });
  }

  // --- touch buttons ---------------------------------------------------------

  // Buttons beside the picture, never in it: each gives a command (or, for a
  // digit or an option's letter, the key), through the same translation as
  // keys and controllers. Held, a button repeats as a held key does.
  var PromptButtons = {
    question: [['cmd', 'yes', 'Yes'], ['cmd', 'no', 'No']],
    service: [['cmd', '1', 'Service 1'], ['cmd', '2', 'Service 2'], ['cmd', '3', 'Service 3'],
      ['cmd', '4', 'Service 4']],
    power: [['cmd', '1', '1 Class 47'], ['cmd', '2', '2 HST']],
    number: [['key', '1'], ['key', '2'], ['key', '3'], ['key', '4'], ['key', '5'], ['key', '6'],
      ['key', '7'], ['key', '8'], ['key', '9'], ['key', '0'], ['cmd', 'backspace', 'Delete'],
      ['cmd', 'continue', 'Enter']],
    report: [['cmd', 'continue', 'Continue']],
    message: [['cmd', 'continue', 'Continue']],
    anykey: [['cmd', 'continue', 'Continue']],
    options: [['key', 'F', 'F Faster'], ['key', 'S', 'S Slower'], ['key', 'H', 'H Hush'],
      ['key', 'W', 'W Wait'], ['key', 'L', 'L Log'], ['cmd', 'continue', 'Close']]
  };

  // Pointer presses are the button's own (down now, up on release or when
  // the finger leaves); Enter or Space on a focused button is a press and a
  // release at once.
  function hookTouchButton(b) {
    var down = function () {
      if (b.dataset.key) post(TouchKey, b.dataset.key.charCodeAt(0), 1);
      else post(CommandEvent, Commands.indexOf(b.dataset.cmd), 1);
    };
    var up = function () {
      if (b.dataset.key) post(TouchKey, b.dataset.key.charCodeAt(0), 0);
      else post(CommandEvent, Commands.indexOf(b.dataset.cmd), 0);
    };
    var pressed = false;
    b.addEventListener('pointerdown', function (e) {
      if (e.button !== 0 || b.disabled) return;
      e.preventDefault(); // no focus, no text selection, no emulated mouse
      if (b.setPointerCapture) try { b.setPointerCapture(e.pointerId); } catch (err) { /* none */ }
      pressed = true;
      b.classList.add('down');
      down();
    });
    var lift = function () {
      if (!pressed) return;
      pressed = false;
      b.classList.remove('down');
      up();
    };
    b.addEventListener('pointerup', function (e) { lift(); startAudio(); e.preventDefault(); });
    b.addEventListener('pointercancel', lift);
    b.addEventListener('lostpointercapture', lift);
    b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    b.addEventListener('click', function (e) {
      if (e.detail !== 0) return; // a pointer's click: already given
      startAudio();
      down();
      up();
    });
  }

  function showPromptButtons(name) {
    var pad = el('pad-prompt');
    if (!pad) return;
    if (pad.dataset.prompt !== name) {
      pad.dataset.prompt = name;
      var hadFocus = pad.contains(document.activeElement);
      pad.textContent = '';
      (PromptButtons[name] || []).forEach(function (entry) {
        var b = document.createElement('button');
        b.type = 'button';
        if (entry[0] === 'key') b.dataset.key = entry[1];
        else b.dataset.cmd = entry[1];
        b.textContent = entry[2] || entry[1];
        hookTouchButton(b);
        pad.appendChild(b);
      });
      // The keyboard stays in the answers when they change under it.
      if (hadFocus && pad.firstChild) pad.firstChild.focus();
    }
    document.querySelectorAll('#touch [data-cab]').forEach(function (b) {
      b.disabled = name !== 'cab';
    });
  }

  function touchWanted() {
    try {
      var pref = window.localStorage.getItem('velkrane-touch');
      if (pref === '1') return true;
      if (pref === '0') return false;
    } catch (err) { /* no storage */ }
    return (window.matchMedia && matchMedia('(any-pointer: coarse)').matches) ||
      navigator.maxTouchPoints > 0;
  }
  function setTouch(on) {
    document.body.classList.toggle('touch', on);
    var t = el('touch-toggle');
    if (t) t.setAttribute('aria-pressed', on ? 'true' : 'false');
    layout();
  }

  // --- game controllers ------------------------------------------------------

  // The browser's standard layout, as controls::Button and controls::Axis
  // number them; the triggers are buttons 6 and 7 there and axes here.
  var PadButtons = [0, 1, 2, 3, 9, 10, -4, -5, 4, 6, 7, 8, 11, 12, 13, 14, 5, 20];
  var MaxPads = 4;
  var pads = [];   // per pad: { buttons: [...pressed], axes: [...value] }
  var padLoop = 0;

  function axisValue(v) { return Math.max(-32768, Math.min(32767, Math.round(v * 32767))); }

  function pollPads() {
    padLoop = 0;
    var list = navigator.getGamepads ? navigator.getGamepads() : [];
    var any = false;
    for (var i = 0; i < MaxPads; ++i) {
      var p = list && list[i];
      var was = pads[i];
      if (!p || !p.connected) {
        if (was) { pads[i] = null; post(PadGone, i, 0); }
        continue;
      }
      any = true;
      if (!was) was = pads[i] = { buttons: [], axes: [] };
      for (var b = 0; b < p.buttons.length && b < PadButtons.length; ++b) {
        var target = PadButtons[b];
        var btn = p.buttons[b];
        var value = typeof btn === 'object' ? btn.value : btn;
        var pressed = typeof btn === 'object' ? btn.pressed : btn > 0.5;
        if (target < 0) {
          var v = axisValue(value);
          if (Math.abs(v - (was.buttons[b] || 0)) > 512 || (v === 0) !== ((was.buttons[b] || 0) === 0)) {
            was.buttons[b] = v;
            post(PadAxis, i * 32 - target, v);
          }
        } else if (!!was.buttons[b] !== pressed) {
          was.buttons[b] = pressed;
          post(PadButton, i * 32 + target, pressed ? 1 : 0);
        }
      }
      for (var a = 0; a < p.axes.length && a < 4; ++a) {
        var av = axisValue(p.axes[a]);
        if (Math.abs(av - (was.axes[a] || 0)) > 512) {
          was.axes[a] = av;
          post(PadAxis, i * 32 + a, av);
        }
      }
    }
    if (any && vk.exitCode === null) padLoop = requestAnimationFrame(pollPads);
  }
  function padsChanged() {
    startAudio();
    if (!padLoop) padLoop = requestAnimationFrame(pollPads);
  }
  vk.padCount = function () { return pads.filter(Boolean).length; };

  // --- help, band, controls file ------------------------------------------

  vk.help = function (text) {
    var d = el('helpbox');
    if (!d || typeof d.showModal !== 'function') { post(HelpClosed, 0, 0); return; }
    var lines = text.split('\n');
    el('help-title').textContent = lines[0];
    var body = d.querySelector('tbody');
    body.textContent = '';
    var adds = [];
    lines.slice(1).forEach(function (line) {
      if (line.charAt(0) === '+') { adds.push(line.slice(1)); return; }
      var tr = document.createElement('tr');
      line.split('\t').forEach(function (cell, i) {
        var td = document.createElement(i === 0 ? 'th' : 'td');
        td.textContent = cell;
        tr.appendChild(td);
      });
      body.appendChild(tr);
    });
    el('help-additions').textContent = adds.join(' ');
    vk.helpOpenings = (vk.helpOpenings || 0) + 1;
    d.showModal();
    el('help-close').focus();
  };
  vk.closeHelp = function () {
    var d = el('helpbox');
    if (d && d.open) d.close();
  };

  vk.band = function (one, two) {
    var a = el('band-1'), b = el('band-2');
    if (a) a.textContent = one;
    if (b) b.textContent = two;
  };

  vk.showSoundsChanged = function (on) {
    var cues = el('show-sounds');
    if (cues) cues.checked = on;
    try { window.localStorage.setItem('velkrane-show-sounds', on ? '1' : '0'); } catch (err) { /* none */ }
  };

  // The controls file lives with the saved game; the panel edits it as text
  // and the program reads it again with the window's own reader.
  var controlsWaiter = null;
  vk.controlsProblems = null;
  vk.controlsLoaded = function (problems) {
    vk.controlsProblems = problems;
    var out = el('controls-problems');
    if (out) out.textContent = problems ? problems : 'The controls file is in use.';
    if (controlsWaiter) { var w = controlsWaiter; controlsWaiter = null; w(); }
  };
  function readControlsFile() {
    try { return FS.readFile(ControlsFile, { encoding: 'utf8' }); } catch (err) { return ''; }
  }
  function openSettings() {
    var d = el('settings');
    if (!d || typeof d.showModal !== 'function') return;
    post(Blur, 0, 0);
    el('controls-text').value = readControlsFile();
    el('controls-problems').textContent = vk.controlsProblems || '';
    d.showModal();
    el('controls-text').focus();
  }
  function saveControls() {
    var temp = ControlsFile + '.new';
    try {
      FS.writeFile(temp, el('controls-text').value);
      FS.rename(temp, ControlsFile);
    } catch (err) {
      try { FS.unlink(temp); } catch (err2) { /* not there */ }
      el('controls-problems').textContent = 'The controls file could not be written.';
      return;
    }
    vk.persist();
    el('controls-problems').textContent = 'Reading the controls file...';
    post(ControlsSaved, 0, 0);
  }
  function defaultControls() {
    try { FS.unlink(ControlsFile); } catch (err) { /* none yet */ }
    el('controls-problems').textContent = 'Writing the default controls...';
    controlsWaiter = function () { el('controls-text').value = readControlsFile(); };
    post(ControlsSaved, 0, 0);
  }

  // --- the rest -------------------------------------------------------------

  var textLines = [];
  vk.textLine = function (text) {
    var t = el('textscreen');
    textLines.push(text);
    if (t) {
      t.textContent = textLines.join('\n');
      t.hidden = false;
    }
  };

  vk.ended = function (code) {
    vk.exitCode = code;
    vk.guardClose = false;
    lockWanted = false;
    updateWakeLock();
    vk.tone(0);
    queue.length = 0;
    refreshButtons();
    var box = el('ended');
    if (box) box.hidden = false;
    var again = el('again');
    if (again) again.focus();
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(mountStorage);
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };
  Module.onAbort = function (what) {
    notice('The game stopped because of an internal error (' + what + '). Reload the page to start again.', 'fatal');
  };

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keypress', onKeyPress);
  window.addEventListener('keyup', onKeyUp);
  window.addEventListener('blur', function () { post(Blur, 0, 0); });
  window.addEventListener('resize', layout);
  window.addEventListener('gamepadconnected', padsChanged);
  window.addEventListener('gamepaddisconnected', padsChanged);
  window.addEventListener('pointerup', startAudio);
  document.addEventListener('visibilitychange', onVisibility);
  document.addEventListener('fullscreenchange', layout);
  window.addEventListener('beforeunload', function (e) {
    if (!vk.guardClose) return;
    e.preventDefault();
    e.returnValue = '';
  });

  function hookButtons() {
    var stage = el('stage');
    if (stage) stage.addEventListener('pointerdown', function (e) {
      if (e.target === screen) onPointerDown(e);
    });
    // Buttons hand the keyboard back at once, so Space or Enter meant for
    // the game never presses them again.
    var click = function (id, fn) {
      var b = el(id);
      if (!b) return;
      b.addEventListener('click', function (e) {
        startAudio();
        // A click hands the keyboard back to the game; Enter or Space on a
        // button reached with Tab leaves it there, for the next Tab.
        if (e.detail !== 0) b.blur();
        fn();
      });
    };
    click('fullscreen', toggleFullscreen);
    click('download-save', function () { download(SavedGameName); });
    click('download-log', function () { download(ScoreLogName); });
    click('load-save', function () { el('load-file').click(); });
    click('again', function () { location.reload(); });
    // "Show sounds" draws the speaker's cues on the cab; the choice is kept.
    var cues = el('show-sounds');
    if (cues) {
      var PrefKey = 'velkrane-show-sounds';
      try { cues.checked = window.localStorage.getItem(PrefKey) === '1'; } catch (err) { /* none */ }
      post(ShowSounds, cues.checked ? 1 : 0, 0);
      cues.addEventListener('change', function () {
        post(ShowSounds, cues.checked ? 1 : 0, 0);
        try { window.localStorage.setItem(PrefKey, cues.checked ? '1' : '0'); } catch (err) { /* none */ }
        cues.blur();
      });
    }
    document.querySelectorAll('#touch button').forEach(hookTouchButton);
    click('open-settings', openSettings);
    click('controls-save', saveControls);
    click('controls-default', defaultControls);
    click('controls-close', function () { el('settings').close(); });
    click('touch-toggle', function () {
      var on = !document.body.classList.contains('touch');
      try { window.localStorage.setItem('velkrane-touch', on ? '1' : '0'); } catch (err) { /* none */ }
      setTouch(on);
    });
    var helpbox = el('helpbox');
    if (helpbox) {
      helpbox.addEventListener('close', function () {
        post(HelpClosed, 0, 0);
        if (screen) screen.focus();
      });
      // A tap anywhere on the help closes it, as a click does in the window.
      helpbox.addEventListener('pointerup', function () { helpbox.close(); });
    }
    var settings = el('settings');
    if (settings) settings.addEventListener('close', function () { if (screen) screen.focus(); });
    setTouch(touchWanted());
    showPromptButtons(vk.promptName);
    var input = el('load-file');
    if (input) input.addEventListener('change', function () {
      loadFile(input.files && input.files[0]);
      input.value = '';
    });
    if (document.visibilityState === 'hidden') onVisibility();
  }
  if (document.readyState === 'complete') registerOffline();
  else window.addEventListener('load', registerOffline);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', hookButtons);
  else hookButtons();
})();

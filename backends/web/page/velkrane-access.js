// The page for a player who cannot see the canvas (Module.vkAccess): the
// announcements go into the page's live regions, where a screen reader reads
// them, and through the browser's speech when the player has switched it on;
// the text mirror of the run beside the canvas is kept as WebAccess.cpp
// sends it. Bundled into velkrane.js after velkrane-page.js.
(function () {
  'use strict';

  // As platform/Speech.h numbers SpeechKind.
  var Aws = 3;
  var KindNames = ['signal', 'restriction', 'stop', 'aws', 'message', 'report', 'prompt', 'screen',
    'answer'];
  // As WebAccess.cpp numbers the mirror's fields.
  var Fields = ['speed', 'signal', 'stop', 'time', 'status', 'prompt'];
  var KeptInRegion = 6; // sentences the polite region holds, newest last
  var SpeechPref = 'velkrane-speech';

  var el = function (id) { return document.getElementById(id); };

  var access = {
    speaking: false, // the page's speech setting
    said: 0,         // sentences received, for tests
    spoken: 0        // sentences handed to the browser's speech
  };
  Module.vkAccess = access;

  // --- the live regions -------------------------------------------------------

  function toRegion(kind, text) {
    if (kind === Aws) {
      // The warning must be heard at once: the assertive region, emptied
      // first so the same words twice are read twice.
      var w = el('access-warning');
      if (w) {
        w.textContent = '';
        var p = document.createElement('p');
        p.textContent = text;
        w.appendChild(p);
      }
    }
    var r = el('access-said');
    if (!r) return;
    var line = document.createElement('p');
    line.textContent = text;
    line.className = 'said-' + (KindNames[kind] || 'message');
    // The polite region gets the AWS warning too, so its list is the whole
    // story; aria-live reads only what the assertive region already said.
    if (kind === Aws) line.setAttribute('aria-hidden', 'true');
    r.appendChild(line);
    while (r.childNodes.length > KeptInRegion) r.removeChild(r.firstChild);
  }

  // --- the browser's speech -------------------------------------------------

  // One utterance at a time from a small queue: a newer sentence of a kind
  // takes the place of a waiting one of that kind, and the AWS warning goes
  // first, cutting short what is being said.
  var synth = ('speechSynthesis' in window) ? window.speechSynthesis : null;
  var waiting = []; // [kind, text]
  var current = null; // [kind, text] being spoken
  var guard = 0;

  function next() {
    clearTimeout(guard);
    current = null;
    if (!synth || !access.speaking || !waiting.length) return;
    current = waiting.shift();
    var u;
    try {
      u = new SpeechSynthesisUtterance(current[1]);
    } catch (err) {
      current = null;
      return;
    }
    var mine = current;
    var done = function () { if (current === mine) next(); };
    u.onend = done;
    u.onerror = done;
    // A voice that never reports its end must not stop the queue: a
    // generous time for the words, then the next.
    guard = setTimeout(done, 3000 + 120 * current[1].length);
    access.spoken++;
    try { synth.speak(u); } catch (err) { done(); }
  }

  function queueSpeech(kind, text) {
    if (!synth || !access.speaking) return;
    waiting = waiting.filter(function (w) { return w[0] !== kind; });
    if (kind === Aws) {
      waiting.unshift([kind, text]);
      if (current && current[0] !== Aws) {
        // Said again after the warning, unless a newer one of its kind came.
        var cut = current;
        if (!waiting.some(function (w) { return w[0] === cut[0]; })) waiting.splice(1, 0, cut);
        current = null;
        try { synth.cancel(); } catch (err) { /* none */ }
        next();
        return;
      }
    } else {
      waiting.push([kind, text]);
    }
    if (!current) next();
  }

  access.say = function (kind, text) {
    access.said++;
    toRegion(kind, text);
    queueSpeech(kind, text);
  };

  access.cancel = function () {
    waiting = [];
    current = null;
    clearTimeout(guard);
    if (synth) try { synth.cancel(); } catch (err) { /* none */ }
  };

  // --- the text mirror ------------------------------------------------------

  access.mirror = function (field, text) {
    var item = el('mirror-' + (Fields[field] || ''));
    if (!item) return;
    item.textContent = text;
    item.hidden = text === '';
  };

  // --- motion ---------------------------------------------------------------

  var lessMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  access.reducedMotion = function () { return !!(lessMotion && lessMotion.matches); };

  // --- the setting ----------------------------------------------------------

  function hook() {
    var box = el('speech');
    if (!box) return;
    if (!synth) {
      box.disabled = true;
      box.parentNode.title = 'This browser cannot speak; the announcements still reach a screen reader.';
      return;
    }
    try { box.checked = window.localStorage.getItem(SpeechPref) === '1'; } catch (err) { /* none */ }
    access.speaking = box.checked;
    box.addEventListener('change', function () {
      access.speaking = box.checked;
      if (!box.checked) access.cancel();
      try { window.localStorage.setItem(SpeechPref, box.checked ? '1' : '0'); } catch (err) { /* none */ }
      box.blur(); // the keys go back to the game
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', hook);
  else hook();
})();

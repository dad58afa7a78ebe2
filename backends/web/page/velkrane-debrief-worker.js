// The debrief maker's worker (bundled into velkrane-debrief.js ahead of the
// generated code). The page posts { name, bytes, mtime }: a kept recording,
// its file name and its modification time (ms). The recording is replayed
// headless by the desktop's own debrief code, and the page gets back
// { name, html, ms } or { name, error, code }.
(function () {
  'use strict';
  var Dir = '/debrief';
  var ready = false;
  var waiting = [];

  function make(job) {
    var t0 = performance.now();
    try {
      try { FS.mkdir(Dir); } catch (err) { /* there */ }
      FS.chdir(Dir);
      FS.writeFile(job.name, job.bytes);
      // The recording's date in the page is its date in storage.
      FS.utime(job.name, job.mtime, job.mtime);
      var out = job.name.replace(/\.rec$/, '') + '.html';
      var code = Module.ccall('vk_debrief_write', 'number', ['string', 'string'], [job.name, out]);
      if (code !== 0) {
        var message = Module.ccall('vk_debrief_message', 'string', [], []);
        postMessage({ name: job.name, error: message.trim(), code: code });
        return;
      }
      var html = FS.readFile(out, { encoding: 'utf8' });
      FS.unlink(out);
      FS.unlink(job.name);
      postMessage({ name: job.name, html: html, ms: performance.now() - t0 });
    } catch (err) {
      postMessage({ name: job.name, error: String(err), code: -1 });
    }
  }

  Module.onRuntimeInitialized = function () {
    ready = true;
    waiting.splice(0).forEach(make);
  };
  self.onmessage = function (e) {
    if (ready) make(e.data);
    else waiting.push(e.data);
  };
})();

// The runs of the programs, one at a time: a program holds the page's one
// thread while it runs. A sign of work shows when runs last past half a
// second. The tests can hold the queue, through hold and release, so that a
// race they mean to make happens on a fast machine as on a slow one.
(function (app) {
  "use strict";
  const runNow = window.bbslistRunner.runProgram;
  const programs = {
    convert: window.createBbslist,
    dump: window.createBbslistDump,
    check: window.createBbslistCheck,
    import: window.createBbslistImport,
  };
  // The input from which a run may take over half a second.
  const kLongInput = 1024 * 1024;

  let tail = Promise.resolve();
  let pending = 0;
  let busyTimer = null;
  let held = null;  // {promise, release} while the tests hold the queue

  // The runs give the page back between them, at least every tenth of a
  // second, so that keys are taken and the sign of work is drawn while a
  // long list is read: a run that resolves at once would otherwise lead
  // straight into the next.
  const kTurn = 100;
  let turnStarted = 0;
  const aTurn = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });

  // After the next frame is drawn, or a tenth of a second in a tab that
  // draws none.
  const nextFrame = () => new Promise((resolve) => {
    const timer = setTimeout(resolve, 100);
    requestAnimationFrame(() => setTimeout(() => { clearTimeout(timer); resolve(); }, 0));
  });

  function count(change) {
    pending += change;
    document.body.dataset.pending = String(pending);
    if (pending > 0 && busyTimer === null) {
      busyTimer = setTimeout(() => { app.$("busy").hidden = false; }, 500);
    }
    if (pending === 0) {
      clearTimeout(busyTimer);
      busyTimer = null;
      app.$("busy").hidden = true;
    }
  }

  // Runs `program` with `args`, the files `files` (name to Uint8Array) in
  // its folder and `stdin`; resolves to what runProgram gives.
  function run(program, args, files, stdin, options) {
    count(1);
    const task = tail.then(async () => {
      while (held) await held.promise;
      if (performance.now() - turnStarted > kTurn) {
        await aTurn();
        turnStarted = performance.now();
      }
      // A run on this much input shows the sign of work first and lets it
      // be drawn, since no timer fires while the program runs.
      const size = (stdin ? stdin.length : 0) +
                   Object.values(files || {}).reduce((sum, bytes) => sum + bytes.length, 0);
      if (size >= kLongInput && app.$("busy").hidden) {
        app.$("busy").hidden = false;
        await nextFrame();
      }
      return runNow(programs[program], args, files, stdin, options);
    });
    tail = task.catch(() => {}).then(() => count(-1));
    return task;
  }

  function hold() {
    if (held) return;
    let release;
    const promise = new Promise((resolve) => { release = resolve; });
    held = { promise, release };
  }

  function release() {
    if (!held) return;
    const was = held;
    held = null;
    was.release();
  }

  // Work that runs programs one after another counts as one long run, so
  // that the sign of work stays up between them.
  const working = (on) => count(on ? 1 : -1);

  app.queue = { run, hold, release, working };
})(window.bbslistApp = window.bbslistApp || {});

// The model of the user's work. The page holds the list the user opened,
// byte for byte, or the list that a program made of an opened record file,
// JSON or CSV; every change is a step of the user's, taken in order by one
// worker: an edit of the list through bbslist-import --edits, an open, an
// undo, a repair. What the table shows is what the programs made of the
// list held, with the steps not yet taken shown on it as they will be, and
// marked as pending; so everything the table shows is either kept in the
// list or visibly on its way there. A save, an open, a drop or another
// reading first waits for every step before it.
(function (app) {
  "use strict";
  const run = (...args) => app.queue.run(...args);

  const model = {
    fields: [],    // [{name, capacity}], from bbslist-dump --fields
    doc: null,     // {name, kind, bytes}: the file opened and how it is read
    list: null,    // the list held: a Uint8Array
    view: null,    // what the programs make of the list held (see look)
    undo: [],      // the {doc, list} before each step taken
    steps: [],     // the user's steps still to take, the first being taken
    taken: [],     // the edit steps taken since the view was made
    failures: [],  // [{entry, field, text}]: the changes that failed, for their cells
    saved: null,   // the list last opened or saved, whose edits are kept
    repair: null,  // what the last repair said, for its notice
  };
  app.model = model;

  let working = false;
  let waiters = [];

  // --- Steps
  model.add = function (step) {
    step.added = performance.now();
    model.steps.push(step);
    if (step.kind === "open") {
      document.body.dataset.opens = String(Number(document.body.dataset.opens || 0) + 1);
    }
    app.render();
    if (!working) work();
  };

  // An edit of the list: `edits` as bbslist-import --edits takes them.
  model.edit = (edits) => model.add({ kind: "edit", edits });

  // Resolves when every step is taken and what the table shows is what
  // the programs made of the list.
  model.settle = function () {
    if (!working && model.steps.length === 0) return Promise.resolve();
    return new Promise((resolve) => waiters.push(resolve));
  };

  // Resolves to what a save gives (see app.files.made) once the steps
  // before it are taken, and none after it: the list as the table shows it
  // now, the text typed into the cell with the focus with it.
  model.save = function () {
    app.grid.commit();
    return new Promise((resolve) => model.add({ kind: "save", resolve }));
  };

  // Whether the page holds edits that were never saved.
  model.unsaved = () => model.steps.some((step) => step.kind !== "save") ||
    (model.list !== null && model.list !== model.saved);

  model.canUndo = () => model.undo.length > 0 ||
    model.steps.some((step) => step.kind !== "undo" && step.kind !== "save");

  async function work() {
    working = true;
    let changed = false;  // the list or the file held changed since the view was made
    let edited = null;    // when the first edit taken since then was asked for
    let opened = null;    // when the last file opened since then was chosen
    try {
      while (model.steps.length > 0) {
        const step = model.steps[0];
        let taken = false;
        try {
          taken = await take(step);
        } catch (failure) {
          app.say("Something went wrong: " + failure);
        }
        model.steps.shift();
        changed = changed || taken;
        if (taken && step.kind === "edit") {
          model.taken.push(step);
          if (edited === null) edited = step.added;
        }
        if (taken && step.kind === "open") opened = step.started;
        if (!taken && step.kind === "edit") rebase(step);
        if (model.steps.length === 0 && changed && model.list !== null) {
          model.view = await look(model.list);
          model.taken = [];
          changed = false;
          app.render();
          // For the benchmark: from the file chosen, or the change asked
          // for, to the table and the downloads made anew and drawn.
          if (opened !== null) app.timed("ms", opened);
          if (edited !== null) app.timed("editMs", edited);
          edited = opened = null;
          continue;
        }
        app.render();
      }
    } finally {
      working = false;
      const waiting = waiters;
      waiters = [];
      for (const resolve of waiting) resolve();
      document.body.dataset.done = String(Number(document.body.dataset.done || 0) + 1);
    }
  }

  // Takes `step`; returns whether it changed what the page holds.
  async function take(step) {
    switch (step.kind) {
      case "edit": {
        const edited = await run("import", ["--format", "json", "--edits", "edits.json",
                                            "BBSLIST.DAT"], {
          "BBSLIST.DAT": model.list,
          "edits.json": app.encoder.encode(JSON.stringify(step.edits)),
        });
        if (edited.status !== 0) {
          failed(step, app.messagesOf(edited.stderr).filter((m) => m.severity === "error"));
          return false;
        }
        keep(model.doc, edited.stdout);
        return true;
      }
      case "open": {
        const made = await app.files.read(step.name, step.bytes, step.as);
        if (!made) return false;
        app.unsay();
        if (model.doc) model.undo.push({ doc: model.doc, list: model.list });
        model.doc = { name: step.name, kind: made.kind, bytes: step.bytes };
        model.list = made.list;
        model.saved = made.list;
        model.failures = [];
        model.repair = null;
        if (made.said) app.say(made.said);
        return true;
      }
      case "undo": {
        const before = model.undo.pop();
        if (!before) {
          app.say("Nothing to undo.");
          return false;
        }
        model.doc = before.doc;
        model.list = before.list;
        model.failures = [];
        model.repair = null;
        return true;
      }
      case "repair":
        return app.repair.take(step);
      case "save":
        step.resolve(await app.files.made());
        return false;
    }
    return false;
  }

  // The list becomes `list`; the list before is kept for Undo.
  function keep(doc, list) {
    model.undo.push({ doc: model.doc, list: model.list });
    model.doc = doc;
    model.list = list;
  }
  model.keep = keep;

  // A change that failed: its message goes to its cell, and the steps after
  // an entry that was to be added and was not find their entries again.
  function failed(step, errors) {
    for (const edit of step.edits) {
      const text = errors.length > 0 ? errors.map(app.wordsOf).join("; ") : "the change failed";
      model.failures.push({ entry: edit.entry, field: edit.field, text });
      app.say("Not kept: " + text, edit.entry ? [["Go to the entry", () => {
        const f = model.fields.findIndex((known) => known.name === edit.field);
        app.grid.focusCell(edit.entry - 1, Math.max(f, 0));
      }]] : []);
    }
  }

  function rebase(failedStep) {
    for (const gone of failedStep.edits.filter((edit) => edit.op === "insert")) {
      for (const step of model.steps) {
        if (step.kind !== "edit") continue;
        step.edits = step.edits.filter((edit) => edit.entry !== gone.entry || edit.op === "insert");
        for (const edit of step.edits) {
          if (edit.entry > gone.entry) edit.entry -= 1;
          if (edit.to > gone.entry) edit.to -= 1;
        }
      }
    }
  }

  // --- What the table shows: the view's rows with every step still to be
  // taken shown on them; null while a step that only the programs can tell
  // the outcome of (an open, an undo, a repair) is on its way.
  model.shownRows = function () {
    if (!model.view) return model.steps.length > 0 ? null : [];
    let rows = model.view.rows.map((row) => ({
      ...row, texts: row.texts.slice(), dropped: row.dropped.slice(),
      pending: row.texts.map(() => false),
    }));
    for (const step of model.taken.concat(model.steps)) {
      if (step.kind === "save") continue;
      if (step.kind !== "edit") return null;
      for (const edit of step.edits) rows = shownEdit(rows, edit);
    }
    const most = model.view.most;
    rows.forEach((row, i) => { row.beyond = most !== null && i >= most; });
    return rows;
  };

  function shownEdit(rows, edit) {
    const e = edit.entry - 1;
    const f = model.fields.findIndex((field) => field.name === edit.field);
    const row = rows[e];
    switch (edit.op) {
      case "set":
        if (row) {
          row.texts[f] = edit.text;
          row.pending[f] = true;
        }
        break;
      case "cut":
        if (row) {
          row.dropped[f] = null;
          row.pending[f] = true;
        }
        break;
      case "cut-all":
        for (const each of rows) each.dropped.fill(null);
        break;
      case "insert":
        rows.splice(e, 0, {
          texts: model.fields.map(() => ""), dropped: model.fields.map(() => null),
          pending: model.fields.map(() => true), findings: {}, entryFinding: null,
        });
        break;
      case "delete":
        rows.splice(e, 1);
        break;
      case "move": {
        const [moved] = rows.splice(e, 1);
        if (moved) rows.splice(edit.to - 1, 0, moved);
        break;
      }
    }
    return rows;
  }

  model.look = (list) => look(list);

  // --- What the programs make of a list: the converter's output and
  // records, the check's findings, and the entries as the dump reads them
  // back, each a row of the table. A list of more entries than the
  // converter reads is shown in parts it reads whole.
  async function look(list) {
    const converted = await run("convert", [], { "BBSLIST.DAT": list });
    const checked = await run("check", ["--format", "json", "-"], {}, list);
    const screen = await run("dump", ["--decode", "-"], {}, converted.stdout);
    const records = converted.files["BBSLIST.INF"] || null;
    const findings = checked.status <= 1 ? JSON.parse(app.decoder.decode(checked.stdout)) : [];
    const tooMany = findings.find((finding) => finding.kind === "too-many");
    const most = tooMany ? tooMany.entry - 1 : null;
    const parts = tooMany ? await split(list, most, tooMany.count)
                          : [{ list, records, findings }];
    if (tooMany) parts[0].findings = findings;
    const rows = [];
    const entries = [];
    for (const [k, part] of parts.entries()) {
      const offset = k * (most || 0);
      if (!part.records) continue;
      const dumped = await run("dump", ["--format", "json", "-"], {}, part.records);
      const made = JSON.parse(app.decoder.decode(dumped.stdout));
      for (const entry of made) {
        entries.push(entry);
        rows.push({
          texts: model.fields.map((field) => entry[field.name]),
          dropped: model.fields.map(() => null), findings: {}, entryFinding: null,
        });
      }
      for (const finding of part.findings) {
        const row = rows[offset + finding.entry - 1];
        if (!finding.entry || !row) continue;
        const f = model.fields.findIndex((field) => field.name === finding.field);
        if (f < 0) {
          row.entryFinding = finding;
          continue;
        }
        row.findings[f] = finding;
        if (finding.kind === "cut") {
          row.dropped[f] = finding.dropped +
            (finding.count > [...finding.dropped].length ? "\u2026" : "");
        }
      }
    }
    return {
      rows, entries, findings, most, records,
      parts: tooMany ? parts.map((part) => part.list) : null,
      output: app.decoder.decode(screen.stdout), status: converted.status,
    };
  }

  // The list in parts of `most` entries, each made by bbslist-import from
  // the whole, with the records and findings of each.
  async function split(list, most, count) {
    const parts = [];
    for (let first = 0; first < count; first += most) {
      const edits = [];
      for (let i = 0; i < first; i++) edits.push({ op: "delete", entry: 1 });
      for (let i = first + most; i < count; i++) edits.push({ op: "delete", entry: most + 1 });
      const edited = await run("import", ["--edits", "edits.json", "BBSLIST.DAT"], {
        "BBSLIST.DAT": list, "edits.json": app.encoder.encode(JSON.stringify(edits)),
      });
      const part = edited.stdout;
      const converted = await run("convert", [], { "BBSLIST.DAT": part });
      // The first part's findings are the whole list's, found already.
      const checked = first === 0 ? null : await run("check", ["--format", "json", "-"], {}, part);
      parts.push({
        list: part, records: converted.files["BBSLIST.INF"] || null,
        findings: checked && checked.status <= 1 ?
          JSON.parse(app.decoder.decode(checked.stdout)) : [],
      });
    }
    return parts;
  }
})(window.bbslistApp = window.bbslistApp || {});

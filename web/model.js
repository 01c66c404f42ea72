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
    doc: null,     // {name, kind, bytes, opened}: the file opened, how it is read, its list then
    list: null,    // the list held: a Uint8Array
    view: null,    // what the programs make of the list held (see look)
    undo: [],      // the {doc, list, replaced} before each step taken; replaced by an open
    steps: [],     // the user's steps still to take, the first being taken
    taken: [],     // the edit steps taken since the view was made
    replaced: false,  // whether an open, an undo or a repair was taken since then
    failures: [],  // [{entry, field, text}]: the changes that failed, for their cells
    saved: [],     // the lists that a download or the file opened holds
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

  // --- What no download holds. A list is saved when a download of it, or
  // the file it was opened from, holds the same bytes.
  const sameBytes = (a, b) => a === b || (a.length === b.length && a.every((x, i) => x === b[i]));
  model.isSaved = (list) => list === null || model.saved.some((kept) => sameBytes(kept, list));
  model.keepSaved = (list) => {
    if (!model.isSaved(list)) model.saved.push(list);
  };

  // Whether the page holds work that no download has: text typed in a cell
  // and not yet kept, a change on its way, a list held with changes never
  // saved, or such a list that an open, a drop or another reading put
  // behind it, which only Undo brings back.
  model.unsaved = () => app.grid.typing() ||
    model.steps.some((step) => step.kind !== "save") ||
    !model.isSaved(model.list) ||
    model.undo.some((before) => before.replaced && !model.isSaved(before.list));

  model.canUndo = () => model.undo.length > 0 ||
    model.steps.some((step) => step.kind !== "undo" && step.kind !== "save");

  // What the table waits for, in words: "while ...".
  model.waitingFor = function () {
    const step = model.steps.find((each) => each.kind !== "edit" && each.kind !== "save") ||
                 (model.replaced ? model.replacedBy : null);
    const kind = step ? step.kind : "edit";
    return "while " + { open: step && step.as ? "the file was being read another way"
                                             : "a file was being opened",
                        undo: "Undo was on its way", repair: "a repair was on its way",
                        edit: "a change was on its way" }[kind];
  };

  async function work() {
    working = true;
    app.queue.working(true);
    let changed = false;  // the list or the file held changed since the view was made
    let edited = null;    // when the first edit taken since then was asked for
    let opened = null;    // when the last file opened since then was chosen
    const refresh = async () => {
      model.view = await model.look(model.list);
      model.taken = [];
      model.replaced = false;
      changed = false;
    };
    try {
      while (model.steps.length > 0) {
        const step = model.steps[0];
        let taken = false;
        try {
          // A change typed while the table waited is taken where the cell
          // still holds what it held when the typing began, which only
          // the programs can tell.
          if (step.guard && changed && model.list !== null) await refresh();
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
        if (taken && step.kind !== "edit") {
          model.replaced = true;
          model.replacedBy = step;
        }
        if (!taken && step.kind === "edit") rebase(step);
        if (model.steps.length === 0 && changed && model.list !== null) {
          try {
            await refresh();
          } catch (failure) {
            app.say("Something went wrong: " + failure);
          }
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
      app.queue.working(false);
      const waiting = waiters;
      waiters = [];
      for (const resolve of waiting) resolve();
      document.body.dataset.done = String(Number(document.body.dataset.done || 0) + 1);
    }
  }

  // The list that bbslist-import --edits makes of the list held with
  // `edits`: {status, list, messages}.
  async function edited(edits) {
    const done = await run("import", ["--format", "json", "--edits", "edits.json",
                                      "BBSLIST.DAT"], {
      "BBSLIST.DAT": model.list, "edits.json": app.encoder.encode(JSON.stringify(edits)),
    });
    return { status: done.status, list: done.stdout, messages: app.messagesOf(done.stderr) };
  }

  // A text set by the user in its turn. What was typed is what the field
  // holds: a character the import refuses is taken out alone, the rest
  // kept, and a text shorter than its field drops the rest of an overlong
  // line rather than letting it slide into the field. Returns whether the
  // list changed.
  async function takeText(step) {
    const edit = step.edits[0];
    const f = model.fields.findIndex((field) => field.name === edit.field);
    if (step.guard) {
      const row = model.view && model.view.rows[edit.entry - 1];
      if (!row || row.texts[f] !== step.guard.base) {
        app.sayLost(edit.entry, edit.field, edit.text, step.guard.why +
                    (row ? ", and that cell now holds \u201c" + row.texts[f] + "\u201d"
                         : ", and that entry is no longer there"),
                    () => model.edit([{ ...edit }]));
        return false;
      }
    }
    const refused = [];
    let made = await edited(step.edits);
    for (;;) {
      const errors = made.messages.filter((m) => m.severity === "error");
      if (made.status === 0 || errors.length === 0 || !errors.every((m) => m.character)) break;
      let text = edit.text;
      for (const m of errors) {
        const rest = app.without(text, m.character);
        if (rest === null) break;
        text = rest.text;
        refused.push(m);
      }
      if (text === edit.text) break;
      edit.text = text;
      made = await edited(step.edits);
    }
    if (made.status !== 0) {
      failed(step, made.messages.filter((m) => m.severity === "error"));
      return false;
    }
    const said = [];
    if (refused.length > 0) {
      said.push("Refused: " + refused.map((m) => app.refusalWords(m, edit.entry, edit.field))
        .join("; ") + ". The rest is kept.");
    }
    if (made.messages.some((m) => m.kind === "tail-in-field")) {
      made = await edited([{ ...edit, "keep-tail": false }]);
      if (made.status !== 0) {
        failed(step, made.messages.filter((m) => m.severity === "error"));
        return false;
      }
      const row = model.view && model.view.rows[edit.entry - 1];
      const cut = row && row.findings[f] && row.findings[f].kind === "cut" ? row.findings[f] : null;
      said.push("entry " + edit.entry + ", " + edit.field + ": the text is shorter than the " +
                "field, so the rest of the old line was dropped" +
                (cut ? ", " + app.plural(cut.count, "character") + ": \u201c" + row.dropped[f] +
                       "\u201d" : "") +
                "; the field holds what was typed. Undo brings the rest back.");
    }
    keep(model.doc, made.list);
    if (said.length > 0) app.say(said.join("\n"));
    return true;
  }

  // Takes `step`; returns whether it changed what the page holds.
  async function take(step) {
    switch (step.kind) {
      case "edit": {
        if (step.edits.length === 0) return false;
        if (step.edits.length === 1 && step.edits[0].op === "set") return takeText(step);
        const made = await edited(step.edits);
        if (made.status !== 0) {
          failed(step, made.messages.filter((m) => m.severity === "error"));
          return false;
        }
        keep(model.doc, made.list);
        return true;
      }
      case "open": {
        const made = await app.files.read(step.name, step.bytes, step.as);
        if (!made) return false;
        app.unsay();
        const behind = model.doc && !model.isSaved(model.list) ? model.doc : null;
        if (model.doc) model.undo.push({ doc: model.doc, list: model.list, replaced: true });
        model.doc = { name: step.name, kind: made.kind, bytes: step.bytes, opened: made.list };
        model.list = made.list;
        model.keepSaved(made.list);
        model.failures = [];
        model.repair = null;
        const said = [made.said];
        if (step.as) said.push(app.files.readAs(step.name, made));
        if (behind) {
          said.push("The changes to " + behind.name + " that no download holds are kept in " +
                    "Undo: Undo brings them back.");
        }
        const text = said.filter(Boolean).join("\n");
        if (text) {
          app.say(text, behind ? [["Undo", () => {
            app.grid.commit();
            model.add({ kind: "undo" });
          }]] : []);
        }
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
    model.undo.push({ doc: model.doc, list: model.list, replaced: false });
    model.doc = doc;
    model.list = list;
  }
  model.keep = keep;

  // A change that failed: its message goes to its cell, and the steps after
  // an entry that was to be added and was not find their entries again.
  function failed(step, errors) {
    step.failed = true;
    for (const edit of step.edits) {
      const full = errors.some((m) => m.kind === "list-full") && edit.op === "insert";
      const count = model.view ? model.view.count : 0;
      const text = full ? "an entry added to a list of " + count + " entries, as many as the " +
                          "converter reads; delete one first" :
        errors.length > 0 ? errors.map(app.wordsOf).join("; ") : "the change failed";
      model.failures.push({ entry: edit.entry, field: edit.field, text });
      app.say("Not kept: " + text, edit.entry ? [["Go to the entry", () => {
        const f = model.fields.findIndex((known) => known.name === edit.field);
        app.grid.focusCell(edit.entry - 1, Math.max(f, 0));
      }]] : []);
    }
  }

  // The steps after an entry that was to be added and was not find their
  // entries again; a text set in that entry has no place, and is said.
  function rebase(failedStep) {
    for (const gone of failedStep.edits.filter((edit) => edit.op === "insert")) {
      for (const step of model.steps) {
        if (step.kind !== "edit") continue;
        for (const edit of step.edits) {
          if (edit.entry === gone.entry && edit.op === "set") {
            app.sayLost(edit.entry, edit.field, edit.text, "in an entry that could not be added",
                        null);
          }
        }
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
  // the outcome of (an open, an undo, a repair) is on its way. The rows are
  // made one at a time, as the table draws them: `count` of them, and
  // `row(i)` for each, so that a list of any length costs only the rows in
  // sight. Each row is a row of the view's (by its number) or an entry added
  // by a step on its way (an object of its own); what the steps on their
  // way set on a row is laid over it.
  const noRows = { count: 0, row: () => null };

  model.shownRows = function () {
    if (!model.view) return model.steps.length > 0 ? null : noRows;
    if (model.replaced) return null;
    const base = model.view.rows;
    let order = null;  // row i shows order[i]; none while no step adds, deletes or moves
    const over = new Map();  // a row to what the steps on their way lay over it
    let cutAll = false;
    const idAt = (e) => (order ? order[e] : e < base.length ? e : undefined);
    const overOf = (id) => {
      let laid = over.get(id);
      if (!laid) {
        const fresh = typeof id !== "number";
        laid = { texts: fresh ? model.fields.map(() => "") : [], dropped: [],
                 pending: model.fields.map(() => fresh) };
        over.set(id, laid);
      }
      return laid;
    };
    const ordered = () => order || (order = Array.from(base, (_, i) => i));
    for (const step of model.taken.concat(model.steps)) {
      if (step.kind === "save") continue;
      if (step.kind !== "edit") return null;
      for (const edit of step.edits) {
        const e = edit.entry - 1;
        const f = model.fields.findIndex((field) => field.name === edit.field);
        switch (edit.op) {
          case "set": {
            const id = idAt(e);
            if (id === undefined || e < 0) break;
            const laid = overOf(id);
            laid.texts[f] = edit.text;
            laid.pending[f] = true;
            break;
          }
          case "cut": {
            const id = idAt(e);
            if (id === undefined || e < 0) break;
            const laid = overOf(id);
            laid.dropped[f] = null;
            laid.pending[f] = true;
            break;
          }
          case "cut-all":
            cutAll = true;
            break;
          case "insert": {
            const added = { added: step };
            overOf(added);
            ordered().splice(e, 0, added);
            break;
          }
          case "delete":
            ordered().splice(e, 1);
            break;
          case "move": {
            const [moved] = ordered().splice(e, 1);
            if (moved !== undefined) order.splice(edit.to - 1, 0, moved);
            break;
          }
        }
      }
    }
    const most = model.view.most;
    const blank = { texts: model.fields.map(() => ""), dropped: model.fields.map(() => null),
                    findings: {}, entryFinding: null };
    return {
      count: order ? order.length : base.length,
      row(i) {
        const id = idAt(i);
        if (id === undefined) return null;
        const from = typeof id === "number" ? base[id] : blank;
        const laid = over.get(id);
        const row = {
          texts: from.texts, dropped: from.dropped, findings: from.findings,
          entryFinding: from.entryFinding, pending: null,
          added: typeof id === "number" ? null : id.added,
          beyond: most !== null && i >= most,
        };
        if (laid) {
          row.texts = from.texts.map((text, f) => (f in laid.texts ? laid.texts[f] : text));
          row.dropped = from.dropped.map((d, f) => (f in laid.dropped ? laid.dropped[f] : d));
          row.pending = laid.pending;
        }
        if (cutAll) row.dropped = row.dropped.map(() => null);
        return row;
      },
    };
  };

  // The edits taken since the view was made, each as bbslist-import takes it.
  const takenEdits = () => model.taken.flatMap((step) => step.edits);
  model.look = (list) => (model.replaced ? look(list, null, null)
                                         : look(list, model.view, takenEdits()));

  // --- What the programs make of a list: the converter's output and
  // records, the check's findings, and the entries as the dump reads them
  // back, each a row of the table. A list of more entries than the
  // converter reads is shown in parts it reads whole. `before`, the view
  // of the list before `edits` (those taken since), lends the parts that
  // the edits left as they were.
  async function look(list, before, edits) {
    const converted = await run("convert", [], { "BBSLIST.DAT": list });
    const checked = await run("check", ["--format", "json", "-"], {}, list);
    const screen = await run("dump", ["--decode", "-"], {}, converted.stdout);
    const records = converted.files["BBSLIST.INF"] || null;
    const findings = checked.status <= 1 ? JSON.parse(app.decoder.decode(checked.stdout)) : [];
    const tooMany = findings.find((finding) => finding.kind === "too-many");
    const most = tooMany ? tooMany.entry - 1 : null;
    const parts = tooMany ? await partsOf(list, most, tooMany.count, before, edits)
                          : [{ list, records }];
    const rows = [];
    const entries = [];
    for (const [k, part] of parts.entries()) {
      if (tooMany && !part.records) {
        part.records = (await run("convert", [], { "BBSLIST.DAT": part.list }))
          .files["BBSLIST.INF"] || null;
      }
      if (!part.records) continue;
      if (!part.entries) {
        const dumped = await run("dump", ["--format", "json", "-"], {}, part.records);
        part.entries = JSON.parse(app.decoder.decode(dumped.stdout));
      }
      // The first part's findings are the whole list's, found already.
      if (k > 0 && !part.findings) {
        const checked = await run("check", ["--format", "json", "-"], {}, part.list);
        part.findings = checked.status <= 1 ? JSON.parse(app.decoder.decode(checked.stdout)) : [];
      }
      if (k > 0 && !part.rows) part.rows = rowsOf(part.entries, part.findings);
      const own = k > 0 ? part.rows : rowsOf(part.entries, findings);
      for (const row of own) rows.push(row);
      for (const entry of part.entries) entries.push(entry);
      if (tooMany) progress(k + 1, parts.length, "rows");
    }
    progress();
    return {
      rows, entries, findings, most, records, count: tooMany ? tooMany.count : rows.length,
      parts: tooMany ? parts.map((part) => part.list) : null, made: tooMany ? parts : null,
      output: app.decoder.decode(screen.stdout), status: converted.status,
    };
  }

  // The rows of the table for `entries`, as the dump read them, with the
  // check's `findings` of the list they came from beside their cells.
  function rowsOf(entries, findings) {
    const rows = entries.map((entry) => ({
      texts: model.fields.map((field) => entry[field.name]),
      dropped: model.fields.map(() => null), findings: {}, entryFinding: null,
    }));
    for (const finding of findings) {
      const row = rows[finding.entry - 1];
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
    return rows;
  }

  // How far a long piece of work has come, in the sign of work.
  function progress(done, total, what) {
    const busy = app.$("busy");
    busy.textContent = done === undefined ? "Working\u2026" :
      what === "rows" ? "Reading the entries: part " + done + " of " + total + "\u2026" :
      "Cutting the list into parts the converter reads whole: " + done + " of " + total +
      "\u2026";
  }

  // The list in parts of `most` entries, each made by bbslist-import from
  // the whole: {list}, and what the view `before` knew of it where the part
  // is the same. Texts set and lines cut since `before` change only the
  // parts that hold them, which are edited alike; any other change cuts the
  // list anew, in halves, each by one run of the import, so that the work
  // grows with the list times the depth of the halving, never with the
  // list times the number of its parts.
  async function partsOf(list, most, count, before, edits) {
    const known = before && before.made && before.most === most ? before.made : null;
    if (known && before.count === count && edits &&
        edits.every((edit) => edit.op === "set" || edit.op === "cut")) {
      const parts = known.slice();
      const byPart = new Map();
      for (const edit of edits) {
        const k = Math.floor((edit.entry - 1) / most);
        if (!byPart.has(k)) byPart.set(k, []);
        byPart.get(k).push({ ...edit, entry: edit.entry - k * most });
      }
      let sound = true;
      for (const [k, mine] of byPart) {
        const edited = await run("import", ["--edits", "edits.json", "BBSLIST.DAT"], {
          "BBSLIST.DAT": parts[k].list, "edits.json": app.encoder.encode(JSON.stringify(mine)),
        });
        if (edited.status !== 0) sound = false;
        parts[k] = { list: edited.stdout };
      }
      if (sound) return parts;
    }
    const lists = [];
    const total = Math.ceil(count / most);
    const halve = async (part, entries) => {
      if (entries <= most) {
        lists.push(part);
        progress(lists.length, total, "parts");
        return;
      }
      const head = Math.ceil(entries / most / 2) * most;
      const first = await without(part, head + 1, entries - head);
      const second = await without(part, 1, head);
      await halve(first, head);
      await halve(second, entries - head);
    };
    await halve(list, count);
    return lists.map((part, k) =>
      (known && known[k] && same(known[k].list, part) ? known[k] : { list: part }));
  }

  // `list` without the `count` entries from entry `from` on.
  async function without(list, from, count) {
    const edits = JSON.stringify(new Array(count).fill({ op: "delete", entry: from }));
    const edited = await run("import", ["--edits", "edits.json", "BBSLIST.DAT"], {
      "BBSLIST.DAT": list, "edits.json": app.encoder.encode(edits),
    });
    if (edited.status !== 0) throw new Error("the list could not be cut into parts");
    return edited.stdout;
  }

  function same(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }
})(window.bbslistApp = window.bbslistApp || {});

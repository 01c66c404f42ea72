// The page: it shows, checks, edits and converts a list by running the
// programs themselves (bbslist, bbslist-dump, bbslist-check and
// bbslist-import, compiled to WebAssembly). It knows no rule of the list:
// the fields come from bbslist-dump --fields, every text from the programs'
// JSON, every change to the list from bbslist-import --edits, and every
// verdict from what the programs say. The parts, each a script of its own
// loaded before this one: page.js (what they share), queue.js (the runs),
// model.js (the user's work), grid.js (the table), repair.js (findings,
// notices and the repair), files.js (opening and saving).
(function (app) {
  "use strict";
  const { $, model } = app;

  // Shows the model: the table, the findings and notices, the converter's
  // output, the downloads and what the toolbar can do.
  app.render = function () {
    const rows = model.shownRows();
    app.grid.render(rows);
    app.repair.render();
    // What the notices offer is about the list on its way out while the
    // table waits for the one that replaces it.
    for (const b of document.querySelectorAll("#notices button")) b.disabled = rows === null;
    const view = model.view;
    const settled = model.steps.length === 0;
    if (settled) {
      $("output").textContent = view ? view.output : "";
      $("status").textContent = view ? "exit status " + view.status : "";
      app.files.render();
    }
    const held = model.list !== null;
    for (const id of ["add", "delete", "up", "down", "cut-all"]) $(id).disabled = !held;
    $("undo").disabled = !model.canUndo();
    app.roveToolbar();
    $("kind").disabled = !model.doc;
    if (model.doc && settled) {
      $("kind").value = model.doc.kind;
      $("source").textContent = model.doc.name + ", " + app.plural(model.doc.bytes.length,
        "byte") + ", read as " + app.files.kinds[model.doc.kind];
    }
  };

  // --- The toolbar: each button a step on the entry of the grid's cell.
  function entryEdit(make) {
    app.grid.commit();
    // While the programs make the table anew, its rows are not the ones the
    // step would be taken on: it is said, not done.
    if ($("entries").classList.contains("waiting")) {
      app.say("Not done: the table is being made anew, " + model.waitingFor() + "; do it " +
              "again once the table is drawn.");
      return;
    }
    const rows = app.grid.count();
    const planned = make(app.grid.active().entry, rows);
    if (!planned) return;
    const [edits, next] = planned;
    app.unsay();
    model.edit(edits);
    app.grid.focusCell(next, app.grid.active().field);
  }
  // Clicked, a button of the toolbar leaves the focus in the grid.
  const toolbar = document.querySelector("[role=toolbar]");
  const tools = [...toolbar.querySelectorAll("button")];
  for (const b of tools) b.addEventListener("mousedown", (event) => event.preventDefault());

  // The toolbar is one stop of the Tab key, on the button last in use that
  // can be pressed; the arrow keys, Home and End move between those.
  let tool = 0;
  app.roveToolbar = function () {
    const usable = tools.filter((b) => !b.disabled);
    if (tools[tool].disabled && usable.length > 0) tool = tools.indexOf(usable[0]);
    tools.forEach((b, i) => { b.tabIndex = i === tool ? 0 : -1; });
  };
  toolbar.addEventListener("focusin", (event) => {
    const at = tools.indexOf(event.target);
    if (at >= 0) {
      tool = at;
      app.roveToolbar();
    }
  });
  toolbar.addEventListener("keydown", (event) => {
    const usable = tools.filter((b) => !b.disabled);
    const at = usable.indexOf(document.activeElement);
    if (at < 0 || usable.length === 0) return;
    const to = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: usable.length - 1 }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    usable[(to + usable.length) % usable.length].focus();
  });
  $("add").addEventListener("click", () => entryEdit((e, rows) =>
    [[{ op: "insert", entry: Math.min(e + 2, rows + 1) }], Math.min(e + 1, rows)]));
  $("delete").addEventListener("click", () => entryEdit((e, rows) =>
    rows > 0 ? [[{ op: "delete", entry: e + 1 }], Math.max(0, e - 1)] : null));
  $("up").addEventListener("click", () => entryEdit((e) =>
    e > 0 ? [[{ op: "move", entry: e + 1, to: e }], e - 1] : null));
  $("down").addEventListener("click", () => entryEdit((e, rows) =>
    e + 1 < rows ? [[{ op: "move", entry: e + 1, to: e + 2 }], e + 1] : null));
  $("cut-all").addEventListener("click", () => entryEdit((e) => [[{ op: "cut-all" }], e]));
  $("cut").addEventListener("click", () => {
    app.grid.commit();
    const { entry, field } = app.grid.active();
    const td = app.grid.cellAt(entry, field);
    if (!td || !td.hasAttribute("data-dropped")) return;
    entryEdit((e) => [[{ op: "cut", entry: e + 1, field: model.fields[field].name }], e]);
  });
  $("undo").addEventListener("click", () => {
    app.grid.commit();
    app.unsay();
    model.add({ kind: "undo" });
  });

  // What the tests hold the page by: the run queue, and the downloads as
  // they are once every step is taken.
  app.test = {
    hold: () => app.queue.hold(),
    release: () => app.queue.release(),
    settled: () => model.settle(),
    saved: async (name) => {
      const bytes = (await model.save())[name];
      return bytes ? Array.from(bytes) : null;
    },
    // The texts of every row the table shows, drawn or not, and whether
    // each row drawn shows them.
    rows: () => {
      const shown = app.grid.shown();
      const rows = [];
      let beyond = 0;
      for (let i = 0; i < shown.count; i++) {
        const row = shown.row(i);
        rows.push(row.texts.slice());
        if (row.beyond) beyond += 1;
      }
      // A row drawn shows its texts, but for the cell being typed in,
      // which shows what is typed.
      const wrong = [];
      for (const td of document.querySelectorAll("#entries td[data-entry]")) {
        const [e, f] = [Number(td.dataset.entry), Number(td.dataset.field)];
        if (td === document.activeElement) rows[e][f] = td.textContent;
        else if (td.textContent !== rows[e][f]) wrong.push(e + ":" + f);
      }
      return { rows, beyond, wrong };
    },
    reveal: (entry) => app.grid.reveal(entry),
    // What was typed and could not be kept, as the page said it.
    lost: () => app.lostTexts,
    // A close of the tab: whether the page asks first, and whether a step
    // other than a save was on its way when it was asked.
    close: () => {
      const event = new Event("beforeunload", { cancelable: true });
      const busy = model.steps.some((step) => step.kind !== "save");
      window.dispatchEvent(event);
      return { asks: event.defaultPrevented, busy };
    },
  };

  // --- Start: the fields, and nothing open.
  app.queue.run("dump", ["--fields"], {}).then((answer) => {
    model.fields = JSON.parse(app.decoder.decode(answer.stdout));
    app.grid.renderHeader();
    app.render();
    document.body.dataset.ready = "yes";
  });
})(window.bbslistApp = window.bbslistApp || {});

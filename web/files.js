// Opening and saving. A file opens as a list, a record file, the JSON of a
// dump or a CSV table, by its name or as "Read it as" says, or, for a name
// that tells nothing, as the programs tell it: a record file is what
// bbslist-dump reads as whole records, and JSON or CSV is what
// bbslist-import says it is. Opening is a step of the model's, which Undo
// takes back, and it waits for the steps before it; so does a save, which
// then offers exactly what the table shows. Choosing the same file again
// reads it again.
(function (app) {
  "use strict";
  const { $, decoder } = app;
  const run = (...args) => app.queue.run(...args);
  // The largest file the page takes: its own bound, set by what a tab's
  // memory holds, far above any list or record file that converts.
  const kPageLimit = 256 * 1024 * 1024;
  const kinds = { dat: "a list (BBSLIST.DAT)", inf: "a record file (BBSLIST.INF)",
                  json: "entries as JSON", csv: "a CSV table" };
  const downloads = {};
  let parts = [];  // the URLs of the list's parts, when it has more entries than the converter reads

  function byName(name) {
    const m = /\.(inf|dat|json|csv)$/i.exec(name);
    return m ? m[1].toLowerCase() : null;
  }

  // What the page holds of the file NAME of BYTES read as AS, or as its
  // name or its bytes say: {kind, list, said}; null, having said why, when
  // it cannot be read so.
  async function read(name, bytes, as) {
    if (bytes.length > kPageLimit) {
      app.say(name + " is " + Math.round(bytes.length / 1048576) + " MiB, and the page holds " +
              "files of up to " + kPageLimit / 1048576 + " MiB; no list or record file that " +
              "converts is near that size.");
      return null;
    }
    let kind = as || byName(name);
    let said = "";
    if (kind === "inf" || kind === null) {
      const dumped = await run("dump", ["-"], {}, bytes, { discard: true });
      if (kind === null && bytes.length > 0 && dumped.status === 0) kind = "inf";
      if (kind === "inf") {
        if (dumped.status !== 0) {
          app.say(name + ": " + decoder.decode(dumped.stderr).trim());
          return null;
        }
        said = decoder.decode(dumped.stderr).trim();
        const list = (await run("dump", ["--format", "dat", "-"], {}, bytes)).stdout;
        return { kind, list, said };
      }
    }
    if (kind === null) {
      const probed = await run("import", ["--format", "json", "-"], {}, bytes, { discard: true });
      const said = app.messagesOf(probed.stderr).map((m) => m.kind);
      kind = said.includes("dump-json") ? "json" : said.includes("csv-header") ? "csv" : "dat";
    }
    if (kind === "json" || kind === "csv") {
      const made = await run("import", ["--format", "json", "--from", kind, "-"], {}, bytes);
      const messages = app.messagesOf(made.stderr);
      if (made.status !== 0) {
        const errors = messages.filter((m) => m.severity === "error");
        app.say(name + " cannot be read as " + kinds[kind] + ": " +
                (errors.map(app.wordsOf).join("; ") || decoder.decode(made.stderr).trim()));
        return null;
      }
      return { kind, list: made.stdout, said, warnings: messages };
    }
    return { kind: "dat", list: bytes, said, warnings: [] };
  }

  // What the page says of a file read another way, as "Read it as" asked:
  // how it is read now, and what the import said of it.
  const kShownWarnings = 3;
  function readAs(name, made) {
    const warnings = made.warnings || [];
    let text = name + " is read as " + kinds[made.kind] + " now; Undo reads it as before.";
    if (warnings.length > 0) {
      text += " Reading it so, the import says " + app.plural(warnings.length, "thing") + ": " +
        warnings.slice(0, kShownWarnings).map(app.wordsOf).join("; ") +
        (warnings.length > kShownWarnings ? "; \u2026" : "") + ".";
    }
    return text;
  }

  function open(name, bytes, as, started = performance.now()) {
    app.grid.commit();
    app.model.add({ kind: "open", name, bytes, as, started });
  }

  async function openFile(file) {
    const started = performance.now();
    app.grid.commit();
    // The read of a file past the page's bound is never started.
    if (file.size > kPageLimit) {
      app.model.add({ kind: "open", name: file.name, bytes: { length: file.size }, started });
      return;
    }
    open(file.name, new Uint8Array(await file.arrayBuffer()), null, started);
  }

  // --- Saving: the links follow the list once every step is taken; a
  // click before that waits for them, and then saves.
  function setDownload(id, bytes, type) {
    const link = $(id);
    if (downloads[id]) URL.revokeObjectURL(downloads[id]);
    downloads[id] = bytes ? URL.createObjectURL(new Blob([bytes], { type })) : null;
    if (downloads[id]) link.href = downloads[id]; else link.removeAttribute("href");
  }

  // What each download holds for the list held and `view`, what the
  // programs make of it: the record file, the list, the entries as JSON,
  // and the list's parts.
  // The JSON is made when it is asked for: for a long list it takes a
  // while, and most saves want the list or the records.
  function downloadsOf(list, view) {
    if (!view || list === null) return {};
    const made = {
      "BBSLIST.INF": view.parts ? null : view.records,
      "BBSLIST.DAT": list,
    };
    let json;
    Object.defineProperty(made, "BBSLIST.json", { enumerable: true, get() {
      if (json === undefined) {
        json = view.entries.length > 0 || view.records ?
          app.encoder.encode(JSON.stringify(view.entries, null, 2) + "\n") : null;
      }
      return json;
    } });
    (view.parts || []).forEach((part, k) => { made["BBSLIST" + (k + 1) + ".DAT"] = part; });
    return made;
  }

  // The downloads as they are at this step: from the view when it is the
  // list's, else from the programs anew.
  async function made() {
    const model = app.model;
    if (model.list === null) return {};
    const current = model.taken.length === 0 && model.view !== null;
    return downloadsOf(model.list, current ? model.view : await model.look(model.list));
  }

  function render() {
    if (app.model.steps.length > 0) return;
    const made = downloadsOf(app.model.list, app.model.view);
    setDownload("save-inf", made["BBSLIST.INF"], "application/octet-stream");
    setDownload("save-dat", made["BBSLIST.DAT"], "text/plain");
    // The JSON's link gets its bytes as the pointer or the focus comes to
    // it, or a menu opens on it; a click saves them in any case.
    const view = app.model.view;
    const json = $("save-json");
    if (downloads["save-json"]) URL.revokeObjectURL(downloads["save-json"]);
    downloads["save-json"] = null;
    if (view && app.model.list !== null && (view.entries.length > 0 || view.records)) {
      json.href = "#";
      jsonLater = () => setDownload("save-json", made["BBSLIST.json"], "application/json");
    } else {
      json.removeAttribute("href");
      jsonLater = null;
    }
    for (const url of parts) URL.revokeObjectURL(url);
    parts = [];
    const links = Object.keys(made).filter((name) => /^BBSLIST\d+\.DAT$/.test(name))
      .map((name) => [name, made[name]])
      .map(([name, bytes]) => {
        const a = document.createElement("a");
        a.download = name;
        a.textContent = name;
        a.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
        parts.push(a.href);
        return a;
      });
    $("save-parts").replaceChildren(...links);
    $("save-parts-hint").hidden = links.length === 0;
  }

  let jsonLater = null;
  const jsonNow = () => {
    if (!jsonLater) return;
    const make = jsonLater;
    jsonLater = null;
    make();
  };
  for (const event of ["pointerenter", "focus", "contextmenu"]) {
    $("save-json").addEventListener(event, jsonNow);
  }

  // A click saves what the table shows at the click, once the changes
  // before it are kept.
  document.querySelector("#save").addEventListener("click", (event) => {
    const link = event.target.closest("a[download]");
    if (!link || link.dataset.saving === "yes") return;
    event.preventDefault();
    const name = link.download;
    app.model.save().then((downloads) => {
      const bytes = downloads[name];
      if (!bytes) return;
      if (name === "BBSLIST.DAT") app.model.keepSaved(bytes);
      if (app.onSave) app.onSave(name, bytes);
      const a = document.createElement("a");
      a.download = name;
      a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      a.dataset.saving = "yes";
      link.after(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    });
  });

  $("file").addEventListener("change", (event) => {
    const file = event.target.files[0];
    // Choosing the same file again is a change too.
    event.target.value = "";
    if (file) openFile(file);
  });
  // Another reading of the file starts again from the file as it was
  // opened: over changes that no download holds, it asks first.
  $("kind").addEventListener("change", () => {
    const model = app.model;
    // The file read again is the one last opened, even while on its way.
    const opening = model.steps.filter((step) => step.kind === "open").pop();
    const doc = opening ? { name: opening.name, bytes: opening.bytes, kind: opening.as || null,
                            opened: null } : model.doc;
    if (!doc) return;
    const as = $("kind").value;
    app.grid.commit();
    const changed = model.steps.some((step) => step.kind !== "save") ||
      (!model.isSaved(model.list) && model.list !== doc.opened);
    if (!changed) {
      open(doc.name, doc.bytes, as);
      return;
    }
    if (model.doc) $("kind").value = model.doc.kind;
    app.say("Reading " + doc.name + " as " + kinds[as] + " starts again from the file as it " +
            "was opened: the changes made since, which no download holds, would be left to " +
            "Undo.", [["Read it as " + kinds[as], () => open(doc.name, doc.bytes, as)],
                      ["Keep the changes", () => {}]]);
  });
  // A file dropped anywhere on the page opens, never the browser's own view
  // of it.
  const drop = $("drop");
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop.classList.add("over");
  });
  document.addEventListener("dragleave", () => drop.classList.remove("over"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    if (event.dataTransfer && event.dataTransfer.files[0]) openFile(event.dataTransfer.files[0]);
  });
  drop.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      $("file").click();
    }
  });
  // Closing the tab with edits that were never saved asks first.
  window.addEventListener("beforeunload", (event) => {
    if (!app.model.unsaved()) return;
    event.preventDefault();
    event.returnValue = "";
  });

  app.files = { read, open, render, made, kinds, readAs };
})(window.bbslistApp = window.bbslistApp || {});

// The page: it shows, checks, edits and converts a list by running the
// programs themselves (bbslist, bbslist-dump, bbslist-check and
// bbslist-import, compiled to WebAssembly). It knows no rule of the list:
// the fields and their capacities come from bbslist-dump --fields, every
// text from the programs' JSON, and every file from the programs.
(function () {
  "use strict";
  const run = window.bbslistRunner.runProgram;
  const programs = {
    convert: window.createBbslist,
    dump: window.createBbslistDump,
    check: window.createBbslistCheck,
    import: window.createBbslistImport,
  };
  const $ = (id) => document.getElementById(id);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  let fields = [];         // [{name, capacity}] from bbslist-dump --fields
  let opened = null;       // {name, bytes} of the file opened
  let list = null;         // the list shown, as BBSLIST.DAT bytes
  let entries = [];        // the entries the table shows, as the dump's JSON objects
  let undo = [];           // earlier lists
  let selected = 0;        // the row of the entry that the buttons act on
  const downloads = {};    // object URLs of the three downloads

  function say(text) { $("message").textContent = text; }

  async function dumpJson(records) {
    const dumped = await run(programs.dump, ["--format", "json", "-"], {}, records);
    return JSON.parse(decoder.decode(dumped.stdout));
  }

  // The list that bbslist-import makes of `objects`, or its errors.
  async function importJson(objects) {
    const imported = await run(programs.import, ["--from", "json", "-"], {},
                               encoder.encode(JSON.stringify(objects)));
    return { status: imported.status, list: imported.stdout,
             errors: decoder.decode(imported.stderr) };
  }

  function setDownload(id, bytes, type) {
    const link = $(id);
    if (downloads[id]) URL.revokeObjectURL(downloads[id]);
    downloads[id] = bytes ? URL.createObjectURL(new Blob([bytes], { type })) : null;
    if (downloads[id]) link.href = downloads[id]; else link.removeAttribute("href");
  }

  // Runs the converter and the check on the list and shows what they make.
  async function show() {
    const started = performance.now();
    const converted = await run(programs.convert, [], { "BBSLIST.DAT": list });
    const checked = await run(programs.check, ["--format", "json", "-"], {}, list);
    const screen = await run(programs.dump, ["--decode", "-"], {}, converted.stdout);
    $("output").textContent = decoder.decode(screen.stdout);
    $("status").textContent = "exit status " + converted.status;
    const records = converted.files["BBSLIST.INF"];
    entries = records ? await dumpJson(records) : [];
    const findings = checked.status <= 1 ? JSON.parse(decoder.decode(checked.stdout)) : [];
    renderTable(findings);
    renderFindings(findings);
    const saved = await importJson(entries);
    setDownload("save-inf", records, "application/octet-stream");
    setDownload("save-dat", saved.status === 0 ? saved.list : null, "text/plain");
    setDownload("save-json", encoder.encode(JSON.stringify(entries, null, 2) + "\n"),
                "application/json");
    document.body.dataset.done = String(Date.now());
    document.body.dataset.ms = String(Math.round(performance.now() - started));
  }

  function renderHeader() {
    const row = document.querySelector("#entries thead tr");
    row.replaceChildren(...fields.map((field) => {
      const th = document.createElement("th");
      th.scope = "col";
      th.append(field.name);
      const small = document.createElement("small");
      small.textContent = field.capacity + " characters";
      th.append(small);
      return th;
    }));
  }

  function renderTable(findings) {
    const body = document.querySelector("#entries tbody");
    const rows = entries.map((entry, e) => {
      const tr = document.createElement("tr");
      fields.forEach((field, f) => {
        const td = document.createElement("td");
        td.textContent = entry[field.name];
        td.contentEditable = "true";
        td.tabIndex = 0;
        td.dataset.entry = e;
        td.dataset.field = f;
        td.setAttribute("aria-label", "entry " + (e + 1) + ", " + field.name);
        tr.append(td);
      });
      if (e === selected) tr.classList.add("selected");
      return tr;
    });
    body.replaceChildren(...rows);
    for (const finding of findings) {
      const f = fields.findIndex((field) => field.name === finding.field);
      const row = body.rows[finding.entry - 1];
      if (!row) continue;
      if (f < 0) {
        // About the entry as a whole, such as one cut short by the list's end.
        row.dataset.finding = finding.kind;
        row.title = finding.text;
        continue;
      }
      const td = row.cells[f];
      td.dataset.finding = finding.kind;
      td.title = finding.text;
      if (finding.kind === "cut") {
        // What is kept is the cell's text; what is dropped shows behind it.
        td.dataset.dropped = String(finding.count);
        td.dataset.droppedText = finding.dropped +
          (finding.count > [...finding.dropped].length ? "…" : "");
      }
    }
  }

  function renderFindings(findings) {
    const items = findings.map((finding) => {
      const li = document.createElement("li");
      li.textContent = "line " + finding.line + ", column " + finding.column + ": " + finding.text;
      li.dataset.kind = finding.kind;
      return li;
    });
    if (items.length === 0) {
      const li = document.createElement("li");
      li.textContent = "Nothing to report: the converter reads this list as it stands.";
      items.push(li);
    }
    $("findings").replaceChildren(...items);
    const notices = [];
    if (findings.some((f) => f.kind === "lone-lf")) {
      notices.push("This list was saved with LF line ends, which the converter does not " +
                   "take as line ends: it reads the whole file as one long line.");
    }
    if (findings.some((f) => f.kind === "utf8")) {
      notices.push("This list holds UTF-8 text, which the record file shows as code page " +
                   "437 characters.");
    }
    const box = $("notices");
    box.replaceChildren();
    if (notices.length > 0 && opened) {
      const div = document.createElement("div");
      div.className = "notice";
      for (const text of notices) {
        const p = document.createElement("p");
        p.textContent = text;
        div.append(p);
      }
      const button = document.createElement("button");
      button.type = "button";
      button.id = "repair";
      button.textContent = "Repair it with bbslist-import";
      button.addEventListener("click", repair);
      div.append(button);
      box.append(div);
    }
  }

  // Makes the list again from the opened file read as UTF-8 text.
  async function repair() {
    const imported = await run(programs.import, ["--from", "text", "-"], {}, opened.bytes);
    if (imported.status !== 0) {
      say("bbslist-import could not repair it: " + decoder.decode(imported.stderr));
      return;
    }
    change(imported.stdout);
  }

  async function change(newList) {
    undo.push(list);
    list = newList;
    await show();
  }

  async function changeEntries(newEntries) {
    const imported = await importJson(newEntries);
    if (imported.status !== 0) {
      say(imported.errors.replace(/^<stdin>:\d+:\d+: error: /gm, ""));
      await show();
      return false;
    }
    say("");
    await change(imported.list);
    return true;
  }

  async function open(name, bytes, kind) {
    opened = { name, bytes };
    if (!kind) {
      kind = /\.inf$/i.test(name) ? "inf" : /\.dat$/i.test(name) ? "dat" : null;
      if (!kind) {
        // A record file is what bbslist-dump reads as whole, sound records.
        const dumped = await run(programs.dump, ["-"], {}, bytes);
        kind = bytes.length > 0 && dumped.status === 0 ? "inf" : "dat";
      }
    }
    $("kind").value = kind;
    $("source").textContent = name + ", " + bytes.length + " bytes, read as " +
                              (kind === "inf" ? "a record file" : "a list");
    if (kind === "inf") {
      const dumped = await run(programs.dump, ["--format", "dat", "-"], {}, bytes);
      list = dumped.stdout;
      say(dumped.status === 0 ? "" : decoder.decode(dumped.stderr));
    } else {
      list = bytes;
      say("");
    }
    undo = [];
    selected = 0;
    await show();
  }

  async function openFile(file) {
    open(file.name, new Uint8Array(await file.arrayBuffer()));
  }

  // --- Editing
  function cellOf(node) { return node && node.closest ? node.closest("td[data-field]") : null; }

  // Refuses at once what code page 437 cannot hold, and marks a text longer
  // than its field, by asking bbslist-import about the cell's text alone.
  async function checkTyped(td) {
    const field = fields[td.dataset.field];
    const text = td.textContent;
    td.toggleAttribute("data-over", [...text].length > field.capacity);
    const probe = await importJson([{ [field.name]: text }]);
    if (probe.status !== 0) {
      say(probe.errors.replace(/^<stdin>:\d+:\d+: error: entry 1, /gm, "Refused: "));
      td.textContent = td.dataset.typed || entries[td.dataset.entry][field.name];
      placeCaretAtEnd(td);
      td.toggleAttribute("data-over", [...td.textContent].length > field.capacity);
    } else {
      say("");
      td.dataset.typed = text;
    }
  }

  function placeCaretAtEnd(td) {
    const range = document.createRange();
    range.selectNodeContents(td);
    range.collapse(false);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }

  async function keep(td) {
    const e = Number(td.dataset.entry);
    const name = fields[td.dataset.field].name;
    if (!entries[e] || entries[e][name] === td.textContent) return;
    const changed = entries.map((entry) => ({ ...entry }));
    changed[e][name] = td.textContent;
    const at = { entry: e, field: Number(td.dataset.field) };
    await changeEntries(changed);
    focusCell(at.entry, at.field);
  }

  function focusCell(entry, field) {
    const row = document.querySelector("#entries tbody").rows[entry];
    if (row && row.cells[field]) row.cells[field].focus();
  }

  function select(entry) {
    selected = entry;
    document.querySelectorAll("#entries tbody tr").forEach((tr, i) =>
      tr.classList.toggle("selected", i === entry));
  }

  const table = $("entries");
  table.addEventListener("focusin", (event) => {
    const td = cellOf(event.target);
    if (td) select(Number(td.dataset.entry));
  });
  table.addEventListener("input", (event) => {
    const td = cellOf(event.target);
    if (td) checkTyped(td);
  });
  table.addEventListener("focusout", (event) => {
    const td = cellOf(event.target);
    if (td) keep(td);
  });
  table.addEventListener("keydown", (event) => {
    const td = cellOf(event.target);
    if (!td) return;
    const e = Number(td.dataset.entry);
    const f = Number(td.dataset.field);
    const moves = { ArrowUp: [e - 1, f], ArrowDown: [e + 1, f] };
    if (event.key === "Enter") {
      event.preventDefault();
      focusCell(e + 1 < entries.length ? e + 1 : e, f);
      if (e + 1 >= entries.length) td.blur();
    } else if (event.key === "Escape") {
      td.textContent = entries[e][fields[f].name];
      delete td.dataset.typed;
      td.removeAttribute("data-over");
      say("");
    } else if (moves[event.key]) {
      event.preventDefault();
      focusCell(...moves[event.key]);
    } else if (event.key === "ArrowLeft" && caretAt(td, 0) && f > 0) {
      event.preventDefault();
      focusCell(e, f - 1);
    } else if (event.key === "ArrowRight" && caretAt(td, td.textContent.length) && f + 1 < fields.length) {
      event.preventDefault();
      focusCell(e, f + 1);
    }
  });

  function caretAt(td, offset) {
    const selection = window.getSelection();
    if (!selection.rangeCount) return true;
    const range = selection.getRangeAt(0);
    if (!range.collapsed) return false;
    const before = document.createRange();
    before.selectNodeContents(td);
    before.setEnd(range.endContainer, range.endOffset);
    return before.toString().length === offset;
  }

  $("add").addEventListener("click", async () => {
    const at = Math.min(selected + 1, entries.length);
    const changed = [...entries.slice(0, at), {}, ...entries.slice(at)];
    if (await changeEntries(changed)) { select(at); focusCell(at, 0); }
  });
  $("delete").addEventListener("click", async () => {
    if (entries.length === 0) return;
    const changed = entries.filter((_, i) => i !== selected);
    selected = Math.min(selected, Math.max(changed.length - 1, 0));
    await changeEntries(changed);
  });
  for (const [id, step] of [["up", -1], ["down", 1]]) {
    $(id).addEventListener("click", async () => {
      const to = selected + step;
      if (to < 0 || to >= entries.length) return;
      const changed = [...entries];
      [changed[selected], changed[to]] = [changed[to], changed[selected]];
      selected = to;
      await changeEntries(changed);
    });
  }
  $("undo").addEventListener("click", async () => {
    if (undo.length === 0) { say("Nothing to undo."); return; }
    list = undo.pop();
    say("");
    await show();
  });

  // --- Opening
  $("file").addEventListener("change", (event) => {
    if (event.target.files[0]) openFile(event.target.files[0]);
  });
  $("kind").addEventListener("change", () => {
    if (opened) open(opened.name, opened.bytes, $("kind").value);
  });
  const drop = $("drop");
  drop.addEventListener("dragover", (event) => { event.preventDefault(); drop.classList.add("over"); });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    if (event.dataTransfer.files[0]) openFile(event.dataTransfer.files[0]);
  });
  drop.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " ") { event.preventDefault(); $("file").click(); }
  });

  // --- Start: the fields, and an empty list to begin with.
  (async () => {
    const answer = await run(programs.dump, ["--fields"], {});
    fields = JSON.parse(decoder.decode(answer.stdout));
    renderHeader();
    list = new Uint8Array(0);
    await show();
    document.body.dataset.ready = "yes";
  })();
})();

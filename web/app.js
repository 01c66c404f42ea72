// The page: it shows, checks, edits and converts a list by running the
// programs themselves (bbslist, bbslist-dump, bbslist-check and
// bbslist-import, compiled to WebAssembly). It knows no rule of the list:
// the fields come from bbslist-dump --fields, every text from the programs'
// JSON, every change to the list from bbslist-import --edits, and every
// verdict from what the programs say.
//
// What the page holds is the list the user opened, byte for byte, or the
// list that bbslist-dump makes of an opened record file; each change is an
// edit of that list, so that what it does not touch keeps its bytes.
(function () {
  "use strict";
  const runNow = window.bbslistRunner.runProgram;
  const programs = {
    convert: window.createBbslist,
    dump: window.createBbslistDump,
    check: window.createBbslistCheck,
    import: window.createBbslistImport,
  };
  const $ = (id) => document.getElementById(id);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  // The largest file the page takes: its own bound, set by what a tab's
  // memory holds, far above any list or record file that converts.
  const kPageLimit = 256 * 1024 * 1024;
  // The input from which a run may take over half a second.
  const kLongInput = 1024 * 1024;
  // After the next frame is drawn, or a tenth of a second in a tab that
  // draws none.
  const nextFrame = () => new Promise((resolve) => {
    const timer = setTimeout(resolve, 100);
    requestAnimationFrame(() => setTimeout(() => { clearTimeout(timer); resolve(); }, 0));
  });

  let fields = [];  // [{name, capacity}], from bbslist-dump --fields
  const state = {
    version: 0,     // grows with every list the page holds
    doc: null,      // {name, kind, bytes, list}: the file opened, and the list shown
    entries: [],    // the converted records, as the dump's JSON objects
    undo: [],       // earlier lists
    active: { entry: 0, field: 0 },  // the grid's one cell in the Tab order
  };
  const downloads = {};

  // --- Every run of a program, one at a time, and a sign of work past half
  // a second.
  let runs = Promise.resolve();
  let pending = 0;
  let busyTimer = null;
  function run(program, args, files, stdin, options) {
    pending += 1;
    document.body.dataset.pending = String(pending);
    if (busyTimer === null) busyTimer = setTimeout(() => { $("busy").hidden = false; }, 500);
    const task = runs.then(async () => {
      // A program holds the page's one thread while it runs, and no timer
      // fires then: a run on this much input, which may take over half a
      // second, shows the sign of work first and lets it be drawn.
      const size = (stdin ? stdin.length : 0) +
                   Object.values(files || {}).reduce((sum, bytes) => sum + bytes.length, 0);
      if (size >= kLongInput && $("busy").hidden) {
        $("busy").hidden = false;
        await nextFrame();
      }
      return runNow(programs[program], args, files, stdin, options);
    });
    runs = task.catch(() => {}).then(() => {
      pending -= 1;
      document.body.dataset.pending = String(pending);
      if (pending === 0) {
        clearTimeout(busyTimer);
        busyTimer = null;
        $("busy").hidden = true;
      }
    });
    return task;
  }

  // Every change of what the page holds, one after another, each seeing
  // what the one before left.
  let actions = Promise.resolve();
  let acting = 0;
  function act(work) {
    acting += 1;
    document.body.dataset.acting = String(acting);
    const next = actions.then(work);
    actions = next.catch((failure) => say("Something went wrong: " + failure)).then(() => {
      acting -= 1;
      document.body.dataset.acting = String(acting);
    });
    return next;
  }

  // The time from `started` to the next frame drawn, kept in the body's
  // data-KEY for the benchmark to read.
  function timed(key, started) {
    requestAnimationFrame(() => setTimeout(() => {
      document.body.dataset[key] = String(Math.round(performance.now() - started));
    }, 0));
  }

  // --- Messages: they stay until the user dismisses them or acts.
  function say(text, offers) {
    const box = $("message");
    $("message-text").textContent = text;
    const buttons = (offers || []).map(([label, action]) => {
      const offer = button(label, () => { unsay(); action(); });
      // Clicked, an offer leaves the focus, and the change being typed, where they are.
      offer.addEventListener("mousedown", (event) => event.preventDefault());
      return offer;
    });
    buttons.push(button("Dismiss", unsay));
    $("message-actions").replaceChildren(...buttons);
    box.hidden = !text;
  }
  function unsay() {
    $("message").hidden = true;
    $("message-text").textContent = "";
  }
  function button(label, onClick, id) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = label;
    if (id) b.id = id;
    b.addEventListener("click", onClick);
    return b;
  }

  // The messages of bbslist-import on standard error, each
  // INPUT:LINE:COLUMN: error: TEXT or warning: TEXT, with the entry and the
  // field the text names.
  function messagesOf(stderr) {
    return decoder.decode(stderr).split("\n").flatMap((line) => {
      const m = /^.*?:(\d+):(\d+): (error|warning): (.*)$/.exec(line);
      if (!m) return [];
      const named = /^(?:edit \d+: )?entry (\d+), ([a-z0-9]+): /.exec(m[4]);
      return [{ line: Number(m[1]), column: Number(m[2]), error: m[3] === "error", text: m[4],
                entry: named ? Number(named[1]) : null, field: named ? named[2] : null }];
    });
  }

  function setDownload(id, bytes, type) {
    const link = $(id);
    if (downloads[id]) URL.revokeObjectURL(downloads[id]);
    downloads[id] = bytes ? URL.createObjectURL(new Blob([bytes], { type })) : null;
    if (downloads[id]) link.href = downloads[id]; else link.removeAttribute("href");
  }

  // --- Showing what the programs make of the list held
  async function refresh() {
    const version = state.version;
    const list = state.doc.list;
    const converted = await run("convert", [], { "BBSLIST.DAT": list });
    const checked = await run("check", ["--format", "json", "-"], {}, list);
    const screen = await run("dump", ["--decode", "-"], {}, converted.stdout);
    const records = converted.files["BBSLIST.INF"];
    const dumped = records ? await run("dump", ["--format", "json", "-"], {}, records) : null;
    if (version !== state.version) return;  // a newer list is on its way
    state.entries = dumped ? JSON.parse(decoder.decode(dumped.stdout)) : [];
    const findings = checked.status <= 1 ? JSON.parse(decoder.decode(checked.stdout)) : [];
    $("output").textContent = decoder.decode(screen.stdout);
    $("status").textContent = "exit status " + converted.status;
    renderTable(findings);
    renderFindings(findings);
    setDownload("save-inf", records, "application/octet-stream");
    setDownload("save-dat", list, "text/plain");
    setDownload("save-json", dumped ? encoder.encode(JSON.stringify(state.entries, null, 2) + "\n")
                                    : null, "application/json");
    for (const id of ["add", "delete", "up", "down", "cut-all", "undo"]) $(id).disabled = false;
    $("kind").disabled = false;
    document.body.dataset.done = String(Number(document.body.dataset.done || 0) + 1);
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

  // A new row is a copy of one made once: copying is quicker than making
  // its eight cells one attribute at a time.
  let rowPattern = null;
  function newRow(e) {
    if (!rowPattern) {
      rowPattern = document.createElement("tr");
      for (let f = 0; f < fields.length; f++) {
        const td = document.createElement("td");
        td.contentEditable = "true";
        td.tabIndex = -1;
        td.setAttribute("role", "gridcell");
        td.dataset.field = f;
        rowPattern.append(td);
      }
    }
    const tr = rowPattern.cloneNode(true);
    fields.forEach((field, f) => {
      const td = tr.cells[f];
      td.dataset.entry = e;
      td.setAttribute("aria-label", "entry " + (e + 1) + ", " + field.name);
    });
    return tr;
  }

  // Draws the entries into the rows and cells already there, so that a
  // change redraws only the cells it changed; the browser then lays out
  // those alone, where a new table of 4,096 cells takes it a tenth of a
  // second. A change typed and not yet kept stays in its cell while the
  // cell's line is as it was in the same file; a cell's text from another
  // file goes.
  const cellDocs = new WeakMap();  // cell to the file whose list it shows
  function renderTable(findings) {
    const body = document.querySelector("#entries tbody");
    const version = String(state.version);
    while (body.rows.length > state.entries.length) body.lastElementChild.remove();
    state.entries.forEach((entry, e) => {
      const tr = body.rows[e] || body.appendChild(newRow(e));
      if (tr.dataset.finding !== undefined) {
        delete tr.dataset.finding;
        tr.removeAttribute("title");
      }
      fields.forEach((field, f) => {
        const td = tr.cells[f];
        const text = entry[field.name];
        const typed = td.textContent !== td.dataset.kept && cellDocs.get(td) === state.doc &&
                      td.dataset.kept === text;
        if (!typed && td.textContent !== text) td.textContent = text;
        cellDocs.set(td, state.doc);
        td.dataset.kept = text;
        td.dataset.version = version;
        for (const mark of ["data-finding", "data-dropped", "data-dropped-text", "data-over",
                            "title"]) {
          if (td.hasAttribute(mark) && !(typed && mark === "data-over")) td.removeAttribute(mark);
        }
      });
    });
    const rows = body.rows;
    $("empty-table").hidden = rows.length > 0;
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
    const active = cellAt(state.active.entry, state.active.field) || cellAt(0, 0);
    if (active) activate(active, false);
  }

  // A list item for what a program said at LINE and COLUMN about field
  // FIELD (its name) of ENTRY: where it was said is a button that leads to
  // the cell, when the table has it.
  function locatedItem(line, column, entry, field, text) {
    const li = document.createElement("li");
    const where = "line " + line + ", column " + column;
    const f = fields.findIndex((known) => known.name === field);
    if (entry && cellAt(entry - 1, f)) {
      li.append(button(where, () => focusCell(entry - 1, f)));
    } else {
      li.append(where);
    }
    li.append(": " + text);
    return li;
  }

  function renderFindings(findings) {
    const items = findings.map((finding) => {
      const li = locatedItem(finding.line, finding.column, finding.entry, finding.field,
                             finding.text);
      li.dataset.kind = finding.kind;
      return li;
    });
    if (items.length === 0) {
      const li = document.createElement("li");
      li.textContent = "Nothing to report: the converter reads this list as it stands.";
      items.push(li);
    }
    $("findings").replaceChildren(...items);
    renderNotices(findings);
  }

  // --- Notices, and the repair with bbslist-import that they offer
  function renderNotices(findings) {
    const kinds = new Set(findings.map((f) => f.kind));
    const texts = [];
    const notText = findings.find((f) => f.kind === "not-text");
    if (notText) texts.push("This file does not look like a text list: " + notText.text + ".");
    if (kinds.has("blank-line-groups")) {
      texts.push("Blank lines stand between the entries, and the converter takes each as a " +
                 "line of its own, so that the entries after it shift. The repair takes a " +
                 "blank line as the end of an entry.");
    }
    if (kinds.has("lone-lf")) {
      texts.push("This list was saved with LF line ends, which the converter does not " +
                 "take as line ends: it reads the whole file as one long line.");
    }
    if (kinds.has("utf8")) {
      texts.push("This list holds UTF-8 text, which the record file shows as code page " +
                 "437 characters.");
    }
    const box = $("notices");
    box.replaceChildren();
    if (texts.length === 0) return;
    const div = document.createElement("div");
    div.className = "notice";
    for (const text of texts) {
      const p = document.createElement("p");
      p.textContent = text;
      div.append(p);
    }
    if (kinds.has("lone-lf") || kinds.has("utf8") || kinds.has("blank-line-groups")) {
      const how = { paragraphs: kinds.has("blank-line-groups") };
      div.append(button("Repair it with bbslist-import", () => act(() => repair(how)), "repair"));
    }
    box.append(div);
  }

  // Makes the list again from SOURCE (the list shown when the repair began),
  // read as text in the way HOW says.
  async function repair(how, source = state.doc.list) {
    const version = state.version;
    const args = ["--from", "text"];
    if (how.paragraphs) args.push("--paragraphs");
    if (how.substitute) args.push("--substitute");
    if (how.encoding) args.push("--encoding", how.encoding);
    args.push("-");
    const imported = await run("import", args, {}, source);
    if (version !== state.version) return;
    const messages = messagesOf(imported.stderr);
    if (imported.status !== 0) {
      showRepair(how, source, messages, false);
      return;
    }
    await change(imported.stdout);
    showRepair(how, source, messages, true, state.version);
  }

  // What the import's messages ask for that HOW lacks: a substitute for the
  // characters code page 437 lacks, a blank line ending each entry, and
  // another reading of the bytes.
  function hintsOf(how, messages) {
    const errors = messages.filter((m) => m.error);
    return {
      substitute: !how.substitute && errors.some((m) => m.text.includes("--substitute")),
      paragraphs: !how.paragraphs && messages.some((m) => m.text.includes("--paragraphs")),
      encoding: !how.encoding && errors.some((m) => m.text.includes("--encoding")),
    };
  }

  // What a repair said: its errors as a list, each leading to its cell, and
  // its warnings apart; and what the import offers to do about them, done
  // again on the list as it was before the repair.
  function showRepair(how, source, messages, done, repaired) {
    const box = $("notices");
    box.replaceChildren();
    const div = document.createElement("div");
    div.className = done ? "notice done" : "notice";
    div.id = "repair-result";
    const errors = messages.filter((m) => m.error);
    const warnings = messages.filter((m) => !m.error);
    const heading = document.createElement("p");
    heading.textContent = done ? "Repaired with bbslist-import." :
      "bbslist-import could not repair the list: " + errors.length + " errors.";
    div.append(heading);
    if (errors.length > 0) {
      const list = document.createElement("ul");
      list.className = "errors";
      for (const m of errors) list.append(locatedItem(m.line, m.column, m.entry, m.field, m.text));
      div.append(list);
    }
    const hints = hintsOf(how, messages);
    const offers = document.createElement("div");
    offers.className = "row";
    const again = (more) => () => act(async () => {
      // Undoes this repair first, when it is still the last change, so that
      // one undo then leads back to the list as it was.
      if (done && state.version === repaired) takeBack();
      await repair({ ...how, ...more }, source);
    });
    if (hints.substitute || hints.paragraphs) {
      const more = { substitute: how.substitute || hints.substitute,
                     paragraphs: how.paragraphs || hints.paragraphs };
      const parts = [];
      if (hints.substitute) parts.push("substitutes for the characters code page 437 lacks");
      if (hints.paragraphs) parts.push("a blank line ending each entry");
      const label = (done ? "Undo, and repair again with " : "Repair again with ") +
                    parts.join(" and ");
      offers.append(button(label, again(more), "repair-again"));
    }
    if (hints.encoding) {
      offers.append(button("Read it as code page 437", again({ encoding: "cp437" }),
                           "repair-cp437"));
      offers.append(button("Read it as Windows-1252", again({ encoding: "windows-1252" }),
                           "repair-windows"));
    }
    if (offers.childElementCount > 0) div.append(offers);
    if (warnings.length > 0) {
      const details = document.createElement("details");
      const summary = document.createElement("summary");
      summary.textContent = warnings.length + " warnings";
      details.append(summary);
      const list = document.createElement("ul");
      for (const m of warnings) {
        const li = document.createElement("li");
        li.textContent = "line " + m.line + ", column " + m.column + ": " + m.text;
        list.append(li);
      }
      details.append(list);
      div.append(details);
    }
    box.append(div);
  }

  // --- Changing the list: each change an edit of bbslist-import
  async function change(list) {
    state.undo.push(state.doc.list);
    state.doc.list = list;
    state.version += 1;
    await refresh();
  }

  // Takes back the last change: the list before it is held again.
  function takeBack() {
    state.doc.list = state.undo.pop();
    state.version += 1;
  }

  // Applies `edits` to the list held, when it is still the one of
  // `version`; returns whether the list changed.
  async function edit(edits, version) {
    if (!state.doc || version !== state.version) return false;
    const started = performance.now();
    const edited = await run("import", ["--edits", "edits.json", "BBSLIST.DAT"], {
      "BBSLIST.DAT": state.doc.list, "edits.json": encoder.encode(JSON.stringify(edits)),
    });
    if (edited.status !== 0) {
      say(messagesOf(edited.stderr).filter((m) => m.error).map((m) => m.text).join("\n") ||
          decoder.decode(edited.stderr));
      return false;
    }
    await change(edited.stdout);
    timed("editMs", started);
    return true;
  }

  // Keeps what was typed into `td`, unless the list has changed under it.
  function keep(td) {
    const version = Number(td.dataset.version);
    const e = Number(td.dataset.entry);
    const f = Number(td.dataset.field);
    if (td.textContent === td.dataset.kept) return actions;
    const text = td.textContent;
    return act(async () => {
      if (version !== state.version) return;  // the cell's list is gone
      unsay();
      await edit([{ op: "set", entry: e + 1, field: fields[f].name, text }], version);
    });
  }

  // --- Typing: a character that code page 437 lacks is refused alone, as
  // bbslist-import says, and a text longer than its field is marked.
  const probes = new WeakMap();  // cell to {running, again}
  function probe(td) {
    const state_ = probes.get(td) || { running: false, again: false };
    probes.set(td, state_);
    if (state_.running) { state_.again = true; return; }
    state_.running = true;
    const f = Number(td.dataset.field);
    const text = td.textContent;
    // The text as field f of one entry: the lines before it are empty.
    const input = encoder.encode("\n".repeat(f) + text);
    run("import", ["--from", "text", "-"], {}, input).then((probed) => {
      state_.running = false;
      if (!td.isConnected) return;
      if (td.textContent !== text) { probe(td); return; }
      const messages = messagesOf(probed.stderr).filter((m) => m.line === f + 1);
      const refused = messages.find((m) => m.error);
      const over = messages.find((m) => !m.error && / characters, and the field holds /.test(m.text));
      td.toggleAttribute("data-over", Boolean(over));
      if (refused) {
        refuse(td, text, refused);
        probe(td);
      } else if (state_.again) {
        state_.again = false;
        probe(td);
      }
    });
  }

  // Takes out of `td` the character that `message` refuses, where its
  // column, a byte of the UTF-8 text, says; the caret stays where it was.
  function refuse(td, text, message) {
    const chars = [...text];
    let bytes = 0;
    let index = 0;
    while (index < chars.length && bytes < message.column - 1) {
      bytes += encoder.encode(chars[index]).length;
      index += 1;
    }
    const caret = caretOffset(td);
    const substitute = / it becomes (.+)$/.exec(message.text);
    const refusedChar = chars[index];
    chars.splice(index, 1);
    td.textContent = chars.join("");
    placeCaret(td, caret > index ? caret - 1 : caret);
    const words = "Refused: " + message.text.replace(/^entry \d+, [a-z0-9]+: /, "");
    // The offer finds the cell anew: keeping the text may have drawn it again.
    const entry = Number(td.dataset.entry);
    const field = Number(td.dataset.field);
    const offers = substitute ? [["Type " + substitute[1] + " in its place", () => actions.then(() => {
      const cell = cellAt(entry, field);
      if (!cell) return;
      const now = [...cell.textContent];
      now.splice(index, 0, substitute[1]);
      cell.textContent = now.join("");
      activate(cell, true);
      placeCaret(cell, index + [...substitute[1]].length);
      probe(cell);
    })]] : [];
    say(words, offers);
    td.dataset.refused = refusedChar;
  }

  function caretOffset(td) {
    const selection = window.getSelection();
    if (!selection.rangeCount || !td.contains(selection.anchorNode)) return [...td.textContent].length;
    const range = document.createRange();
    range.selectNodeContents(td);
    range.setEnd(selection.anchorNode, selection.anchorOffset);
    return [...range.toString()].length;
  }

  function placeCaret(td, offset) {
    const text = td.firstChild;
    const range = document.createRange();
    if (!text) {
      range.selectNodeContents(td);
    } else {
      const units = [...td.textContent].slice(0, offset).join("").length;
      range.setStart(text, Math.min(units, text.length));
    }
    range.collapse(true);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }

  // --- The grid: one stop of the Tab key, arrows to move
  function cellAt(entry, field) {
    const row = document.querySelector("#entries tbody").rows[entry];
    return row && field >= 0 ? row.cells[field] || null : null;
  }

  function activate(td, focus) {
    document.querySelectorAll("#entries td[tabindex='0']").forEach((c) => { c.tabIndex = -1; });
    td.tabIndex = 0;
    state.active = { entry: Number(td.dataset.entry), field: Number(td.dataset.field) };
    document.querySelectorAll("#entries tbody tr").forEach((tr, i) =>
      tr.classList.toggle("selected", i === state.active.entry));
    $("cut").disabled = !td.dataset.dropped;
    if (focus) td.focus();
  }

  function focusCell(entry, field) {
    const td = cellAt(entry, field);
    if (td) activate(td, true);
  }

  const table = $("entries");
  table.addEventListener("focusin", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (td) activate(td, false);
  });
  table.addEventListener("input", (event) => {
    const td = event.target.closest("td[data-field]");
    if (td) probe(td);
  });
  table.addEventListener("focusout", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (td) keep(td);
  });
  table.addEventListener("paste", (event) => {
    // A line holds no line end: what is pasted comes as one line.
    event.preventDefault();
    const text = event.clipboardData.getData("text/plain").replace(/[\r\n]+/g, " ");
    document.execCommand("insertText", false, text);
  });
  table.addEventListener("keydown", (event) => {
    const td = event.target.closest("td[data-field]");
    if (!td) return;
    const e = Number(td.dataset.entry);
    const f = Number(td.dataset.field);
    const rows = state.entries.length;
    if (event.key === "Enter") {
      event.preventDefault();
      const below = Math.min(e + 1, rows - 1);
      keep(td).then(() => focusCell(below, f));
    } else if (event.key === "Escape") {
      td.textContent = td.dataset.kept;
      td.removeAttribute("data-over");
      unsay();
    } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      focusCell(Math.max(0, Math.min(rows - 1, e + (event.key === "ArrowUp" ? -1 : 1))), f);
    } else if (event.key === "ArrowLeft" && caretOffset(td) === 0 && f > 0) {
      event.preventDefault();
      focusCell(e, f - 1);
    } else if (event.key === "ArrowRight" && caretOffset(td) === [...td.textContent].length &&
               f + 1 < fields.length) {
      event.preventDefault();
      focusCell(e, f + 1);
    }
  });

  // --- The toolbar
  function entryEdit(make) {
    const version = state.version;
    return act(async () => {
      if (!state.doc || version !== state.version) return;
      unsay();
      const e = state.active.entry;
      const planned = make(e);
      if (!planned) return;
      const [edits, next] = planned;
      if (await edit(edits, version)) focusCell(next, state.active.field);
    });
  }
  $("add").addEventListener("click", () => entryEdit((e) =>
    [[{ op: "insert", entry: Math.min(e + 2, state.entries.length + 1) }], e + 1]));
  $("delete").addEventListener("click", () => entryEdit((e) =>
    state.entries.length > 0 ? [[{ op: "delete", entry: e + 1 }], Math.max(0, e - 1)] : null));
  $("up").addEventListener("click", () => entryEdit((e) =>
    e > 0 ? [[{ op: "move", entry: e + 1, to: e }], e - 1] : null));
  $("down").addEventListener("click", () => entryEdit((e) =>
    e + 1 < state.entries.length ? [[{ op: "move", entry: e + 1, to: e + 2 }], e + 1] : null));
  $("cut-all").addEventListener("click", () => {
    const version = state.version;
    act(() => edit([{ op: "cut-all" }], version));
  });
  $("undo").addEventListener("click", () => act(async () => {
    unsay();
    if (!state.doc || state.undo.length === 0) { say("Nothing to undo."); return; }
    takeBack();
    await refresh();
  }));
  $("cut").addEventListener("click", () => {
    const td = cellAt(state.active.entry, state.active.field);
    if (!td || !td.dataset.dropped) return;
    const version = Number(td.dataset.version);
    act(() => edit([{ op: "cut", entry: Number(td.dataset.entry) + 1,
                      field: fields[Number(td.dataset.field)].name }], version));
  });

  // --- Opening
  async function open(name, bytes, kind, started = performance.now()) {
    unsay();
    if (bytes.length > kPageLimit) {
      say(name + " is " + Math.round(bytes.length / 1048576) + " MiB, and the page holds files " +
          "of up to " + kPageLimit / 1048576 + " MiB; no list or record file that converts " +
          "is near that size.");
      return;
    }
    let dumped = null;
    if (!kind) kind = /\.inf$/i.test(name) ? "inf" : /\.dat$/i.test(name) ? "dat" : null;
    if (kind !== "dat") {
      // A record file is what bbslist-dump reads as whole, sound records.
      dumped = await run("dump", ["-"], {}, bytes, { discard: true });
      if (!kind) kind = bytes.length > 0 && dumped.status === 0 ? "inf" : "dat";
    }
    let list = bytes;
    let said = "";
    if (kind === "inf") {
      const words = decoder.decode(dumped.stderr);
      if (words.includes("does not look like a record file")) {
        say(name + ": " + words.trim().split("\n").pop().replace(/^bbslist-dump: (<[^>]*>|[^:]*): /, ""));
        return;
      }
      list = (await run("dump", ["--format", "dat", "-"], {}, bytes)).stdout;
      said = words;
    }
    state.doc = { name, kind, bytes, list };
    state.undo = [];
    state.version += 1;
    state.active = { entry: 0, field: 0 };
    $("kind").value = kind;
    $("source").textContent = name + ", " + bytes.length + " bytes, read as " +
                              (kind === "inf" ? "a record file" : "a list");
    $("notices").replaceChildren();
    await refresh();
    if (said) say(said);
    timed("ms", started);
  }

  function openFile(file) {
    // The read of a file past the page's bound is never started.
    if (file.size > kPageLimit) {
      return act(() => open(file.name, { length: file.size }));
    }
    const started = performance.now();
    return act(async () => open(file.name, new Uint8Array(await file.arrayBuffer()), null, started));
  }

  $("file").addEventListener("change", (event) => {
    if (event.target.files[0]) openFile(event.target.files[0]);
  });
  $("kind").addEventListener("change", () => {
    if (state.doc) act(() => open(state.doc.name, state.doc.bytes, $("kind").value));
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
    if (event.key === "Enter" || event.key === " ") { event.preventDefault(); $("file").click(); }
  });

  // --- Start: the fields, and nothing open.
  act(async () => {
    const answer = await run("dump", ["--fields"], {});
    fields = JSON.parse(decoder.decode(answer.stdout));
    renderHeader();
    document.body.dataset.ready = "yes";
  });
})();

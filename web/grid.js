// The table of entries, a grid as WAI-ARIA describes one: one stop of the
// Tab key, arrows between the cells, Home and End to a row's ends, with
// Ctrl to the grid's, Page Up and Page Down by what the view shows. F2, or a
// click in the cell that has the focus, is the editing mode, where the
// arrows, Home and End move the caret in the cell's text; F2 again, or
// Escape, goes back to moving between the cells. Typing changes a cell;
// leaving it, or Enter, makes the change a step of the model's, and the
// cell shows it as pending until it is kept. Every key typed goes into the
// cell it was typed in, whatever the page is doing; where that cell cannot
// take it, the page says so with the text. A character that code page 437
// lacks is refused as it is typed, as bbslist-import says, and a line break
// is refused with a word, since a field is one line.
(function (app) {
  "use strict";
  const { $ } = app;
  const table = $("entries");
  const body = () => table.tBodies[0];
  let active = { entry: 0, field: 0 };  // the one cell in the Tab order
  // The cell with the focus: {td, base, caret, stale, why, added}. `base` is
  // its text when entered, or as last drawn while nothing was typed; in the
  // editing mode (`caret`) the arrow keys move the caret. `stale` marks
  // typing begun while the table waited for what the programs make of a
  // step (`why` names it), so that the row typed in may change under it;
  // `added` is the step that adds the row typed in, while it is on its way.
  let editing = null;
  let entered = null;  // a cell entered by the mouse, whose caret the click puts at the end

  function fields() { return app.model.fields; }
  const waiting = () => table.classList.contains("waiting");

  function renderHeader() {
    const cols = document.createElement("colgroup");
    for (let f = 0; f <= fields().length; f++) cols.append(document.createElement("col"));
    table.prepend(cols);
    const row = document.querySelector("#entries thead tr");
    const corner = document.createElement("th");
    corner.scope = "col";
    corner.textContent = "Entry";
    row.replaceChildren(corner, ...fields().map((field) => {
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
  // its cells one attribute at a time.
  let rowPattern = null;
  function newRow() {
    if (!rowPattern) {
      rowPattern = document.createElement("tr");
      const number = document.createElement("th");
      number.scope = "row";
      rowPattern.append(number);
      fields().forEach((field, f) => {
        const td = document.createElement("td");
        td.contentEditable = "plaintext-only";
        td.tabIndex = -1;
        td.setAttribute("role", "gridcell");
        td.dataset.field = f;
        rowPattern.append(td);
      });
    }
    return rowPattern.cloneNode(true);
  }

  function setMark(td, name, value) {
    if (value === null || value === undefined || value === false) {
      if (td.hasAttribute(name)) td.removeAttribute(name);
    } else if (td.getAttribute(name) !== String(value)) {
      td.setAttribute(name, value === true ? "" : String(value));
    }
  }

  // --- Drawing. The table draws the rows in sight, a few beyond, and the
  // row of the cell in the Tab order, whatever the length of the list; an
  // empty row of the right height stands for each run of rows not drawn, so
  // that the scroll bar is the whole list's. Each row drawn is the row of
  // its entry's number, and a change redraws only the cells it changed.
  let shown = { count: 0, row: () => null };
  const drawn = new Map();  // entry (from 0) to its row, <tr>
  const scroller = document.querySelector("#edit .scroll");
  // Rows beyond the view on each side, and the most pixels the rows not
  // drawn take, beneath what a browser lets an element be.
  const kBeyond = 10;
  const kMostPixels = 15000000;
  let height = 0;  // of a row, once one is drawn

  // Draws `rows` (what model.shownRows gives). The cell being typed in keeps
  // what is typed. With no rows to draw (null), the table waits for the
  // programs, showing the rows it has, and takes keys all the same.
  function render(rows) {
    table.classList.toggle("waiting", rows === null);
    table.setAttribute("aria-busy", String(rows === null));
    if (rows === null) return;
    shown = rows;
    table.setAttribute("aria-rowcount", String(rows.count + 1));
    $("empty-table").hidden = rows.count > 0;
    if (active.entry >= rows.count) {
      active = { entry: Math.max(0, rows.count - 1), field: active.field };
    }
    columnWidths();
    draw();
  }

  // The space a row takes in the scroll bar: its height, or less in a list
  // so long that its rows would be taller than a browser draws.
  function pitch() {
    const h = height || 28;
    return Math.min(h, kMostPixels / Math.max(1, shown.count));
  }

  function headHeight() {
    const head = table.tHead;
    return head ? head.offsetHeight : 0;
  }

  const typed = () => editing !== null && editing.td.textContent !== editing.base;
  const entryOf = (td) => Number(td.dataset.entry);
  const fieldOf = (td) => Number(td.dataset.field);

  // Drawing again while drawing, as a cell that loses the focus may ask
  // for, waits for the drawing under way.
  let drawing = false;
  let again = false;
  function draw() {
    if (drawing) {
      again = true;
      return;
    }
    drawing = true;
    try {
      drawRows();
    } finally {
      drawing = false;
    }
    if (again) {
      again = false;
      draw();
    }
  }

  function drawRows() {
    const tbody = body();
    const count = shown.count;
    const p = pitch();
    const top = Math.max(0, scroller.scrollTop);
    const first = Math.max(0, Math.min(count, Math.floor(top / p) - kBeyond));
    const last = Math.min(count, Math.ceil((top + scroller.clientHeight) / p) + kBeyond);
    const wanted = [];
    for (let e = first; e < last; e++) wanted.push(e);
    const pinned = [active.entry];
    if (editing !== null && editing.td.isConnected) pinned.push(entryOf(editing.td));
    for (const e of pinned) {
      if (e < count && (e < first || e >= last) && !wanted.includes(e)) wanted.push(e);
    }
    wanted.sort((a, b) => a - b);
    const keep = new Set(wanted);
    const focused = tbody.contains(document.activeElement);
    for (const gap of tbody.querySelectorAll("tr.gap")) gap.remove();
    for (const [e, tr] of drawn) {
      if (keep.has(e)) continue;
      // The entry typed in is no longer there: what was typed is said.
      if (editing !== null && tr.contains(editing.td)) {
        if (typed()) {
          lose(editing.td, editing.added && editing.added.failed ?
            "in an entry that could not be added" : "in an entry that is no longer there");
        }
        editing.base = editing.td.textContent;
      }
      tr.remove();
      drawn.delete(e);
    }
    let after = null;  // the row drawn last, behind which the next goes
    for (const e of wanted) {
      let tr = drawn.get(e);
      if (!tr) {
        tr = newRow();
        tr.setAttribute("aria-rowindex", String(e + 2));
        tr.cells[0].textContent = String(e + 1);
        fields().forEach((field, f) => {
          const td = tr.cells[f + 1];
          td.dataset.entry = e;
          td.setAttribute("aria-label", "entry " + (e + 1) + ", " + field.name);
        });
        tbody.insertBefore(tr, after ? after.nextSibling : tbody.firstChild);
        drawn.set(e, tr);
      }
      drawRow(tr, e, shown.row(e));
      after = tr;
    }
    // The runs of rows not drawn.
    let next = 0;
    const gapBefore = (tr, rows) => {
      if (rows <= 0) return;
      const gap = document.createElement("tr");
      gap.className = "gap";
      gap.setAttribute("aria-hidden", "true");
      const td = document.createElement("td");
      td.colSpan = fields().length + 1;
      td.style.height = rows * p + "px";
      gap.append(td);
      tbody.insertBefore(gap, tr);
    };
    for (const e of wanted) {
      gapBefore(drawn.get(e), e - next);
      next = e + 1;
    }
    gapBefore(null, count - next);
    // The height of a row of one line: an LF in a text, which the list may
    // hold, makes its row taller.
    for (const e of wanted.slice(0, 3)) {
      const h = drawn.get(e).getBoundingClientRect().height;
      if (h > 0 && (!height || h < height)) {
        height = h;
        again = true;
      }
    }
    const cell = cellAt(active.entry, active.field);
    // The focus stays in the table when the row that had it goes.
    if (cell) activate(cell, focused && !tbody.contains(document.activeElement));
  }

  function drawRow(tr, e, row) {
    const failures = app.model.failures;
    tr.classList.toggle("beyond", Boolean(row.beyond));
    const about = row.beyond ? "past the entries the converter reads" :
      row.entryFinding ? app.wordsOf(row.entryFinding) : null;
    setMark(tr, "title", about);
    setMark(tr.cells[0], "aria-description", about);
    setMark(tr, "data-finding", row.entryFinding ? row.entryFinding.kind : null);
    fields().forEach((field, f) => {
      const td = tr.cells[f + 1];
      const text = row.texts[f];
      const here = editing !== null && editing.td === td;
      if (here && typed() && !waiting() &&
          (editing.stale || (editing.added && editing.added.failed))) {
        // Typed while the row's future was not known: it takes the typing
        // where it still holds what it held when the typing began.
        const gone = editing.added && editing.added.failed;
        editing.stale = false;
        editing.added = null;
        if (gone || text !== editing.base) {
          lose(td, gone ? "in an entry that could not be added" :
                   editing.why + ", and that cell now holds \u201c" + text + "\u201d");
          td.textContent = text;
          editing.base = text;
          if (document.activeElement === td) caretAtEnd(td);
        } else {
          setTimeout(() => probe(td), 0);
        }
      }
      if (!(here && typed())) {
        if (td.textContent !== text) {
          td.textContent = text;
          if (document.activeElement === td) caretAtEnd(td);
        }
        if (here) {
          editing.base = text;
          editing.added = row.added || null;
          editing.dirty = false;
        }
      }
      const finding = row.findings[f];
      const failure = failures.find((x) => x.entry === e + 1 && x.field === field.name);
      const pending = Boolean(row.pending && row.pending[f]);
      setMark(td, "data-finding", finding ? finding.kind : null);
      setMark(td, "data-dropped", row.dropped[f] !== null);
      setMark(td, "data-dropped-text", row.dropped[f]);
      setMark(td, "data-pending", pending);
      setMark(td, "data-failed", Boolean(failure));
      const words = failure ? failure.text : finding ? app.wordsOf(finding) : null;
      setMark(td, "title", words);
      // What the marks show, for those who hear the page.
      const said = [words, row.dropped[f] !== null ? "the converter drops " + row.dropped[f] : null,
                    pending ? "a change on its way into the list" : null].filter(Boolean);
      setMark(td, "aria-description", said.length > 0 ? said.join("; ") : null);
    });
  }

  // Each column as wide as its widest text in the list, so that the
  // columns stay put as the rows in sight change.
  let widthsOf = null;
  function columnWidths() {
    const view = app.model.view;
    if (!view || widthsOf === view) return;
    widthsOf = view;
    const widest = fields().map(() => 0);
    for (const row of view.rows) {
      row.texts.forEach((text, f) => {
        const wide = text.length + (row.dropped[f] !== null ? row.dropped[f].length + 3 : 0);
        if (wide > widest[f]) widest[f] = wide;
      });
    }
    const cols = table.querySelectorAll("colgroup col");
    widest.forEach((wide, f) => {
      if (cols[f + 1]) cols[f + 1].style.width = wide + 1 + "ch";
    });
  }

  function count() { return shown.count; }

  function cellAt(entry, field) {
    const row = drawn.get(entry);
    return row && field >= 0 ? row.cells[field + 1] || null : null;
  }

  // Scrolls the rows so that entry `entry` is in sight, below the header
  // row, and draws them.
  function reveal(entry) {
    const p = pitch();
    const head = headHeight();
    const view = scroller.clientHeight;
    if (entry * p < scroller.scrollTop) {
      scroller.scrollTop = entry * p;
    } else if ((entry + 1) * p + head > scroller.scrollTop + view) {
      scroller.scrollTop = (entry + 1) * p + head - view;
    }
    draw();
    const tr = drawn.get(entry);
    if (!tr) return;
    const box = scroller.getBoundingClientRect();
    const at = tr.getBoundingClientRect();
    if (at.top < box.top + head) scroller.scrollTop -= box.top + head - at.top;
    else if (at.bottom > box.bottom) scroller.scrollTop += at.bottom - box.bottom;
  }

  let scrolling = false;
  scroller.addEventListener("scroll", () => {
    if (scrolling) return;
    scrolling = true;
    requestAnimationFrame(() => {
      scrolling = false;
      draw();
    });
  });

  function activate(td, focus) {
    const before = table.querySelector("td[tabindex='0']");
    if (before && before !== td) before.tabIndex = -1;
    td.tabIndex = 0;
    const row = td.parentElement;
    const selected = table.querySelector("tbody tr.selected");
    if (selected && selected !== row) selected.classList.remove("selected");
    row.classList.add("selected");
    active = { entry: entryOf(td), field: fieldOf(td) };
    $("cut").disabled = !td.hasAttribute("data-dropped");
    app.roveToolbar();
    if (focus) {
      td.focus({ preventScroll: true });
      caretAtEnd(td);
    }
  }

  function focusCell(entry, field) {
    if (shown.count === 0) return;
    const e = Math.max(0, Math.min(shown.count - 1, entry));
    const f = Math.max(0, Math.min(fields().length - 1, field));
    active = { entry: e, field: f };
    reveal(e);
    const td = cellAt(e, f);
    if (td) activate(td, true);
  }

  // The focus goes to the grid's cell in the Tab order, or to the file
  // chooser before anything is open.
  function focusActive() {
    if (shown.count > 0) focusCell(active.entry, active.field); else $("file").focus();
  }

  // The text typed into the cell with the focus, if it changed, becomes a
  // step of the model's. Typed while the table waited, the step first
  // makes sure the cell still holds what it held when the typing began.
  function commit() {
    if (editing === null || !editing.td.isConnected) return;
    const td = editing.td;
    const text = td.textContent;
    if (text === editing.base) return;
    const entry = entryOf(td) + 1;
    const field = fields()[fieldOf(td)].name;
    app.model.failures = app.model.failures.filter(
      (x) => !(x.entry === entry && x.field === field));
    td.removeAttribute("data-over");
    const step = { kind: "edit", edits: [{ op: "set", entry, field, text, "keep-tail": true }] };
    if (editing.stale) step.guard = { base: editing.base, why: editing.why };
    editing.base = text;
    editing.stale = false;
    editing.dirty = false;
    app.model.add(step);
  }

  // What was typed into `td` and could not be kept there: said with the
  // text, which the offer types in again; the cell then shows what the
  // table holds.
  function lose(td, why) {
    const entry = entryOf(td);
    const field = fieldOf(td);
    const text = td.textContent;
    app.sayLost(entry + 1, fields()[field].name, text, why, () => {
      focusCell(entry, field);
      const cell = cellAt(entry, field);
      if (!cell) return;
      cell.textContent = text;
      caretAtEnd(cell);
      probe(cell);
    });
  }

  function caretOffset(td) {
    const selection = window.getSelection();
    if (!selection.rangeCount || !td.contains(selection.anchorNode)) return td.textContent.length;
    const range = document.createRange();
    range.selectNodeContents(td);
    range.setEnd(selection.anchorNode, selection.anchorOffset);
    return range.toString().length;
  }

  function placeCaret(td, offset) {
    const range = document.createRange();
    const text = td.firstChild;
    if (!text) {
      range.selectNodeContents(td);
    } else {
      range.setStart(text, Math.min(offset, text.length));
    }
    range.collapse(true);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }

  function caretAtEnd(td) { placeCaret(td, td.textContent.length); }

  // --- Typing: a character that code page 437 lacks is refused alone, as
  // bbslist-import says, and a text longer than its field is marked.
  const probes = new WeakMap();  // cell to {running, again}
  function probe(td) {
    const state = probes.get(td) || { running: false, again: false };
    probes.set(td, state);
    if (state.running) {
      state.again = true;
      return;
    }
    state.running = true;
    const field = fields()[fieldOf(td)].name;
    const text = td.textContent;
    const edits = [{ op: "set", entry: 1, field, text }];
    app.queue.run("import", ["--format", "json", "--edits", "edits.json", "BBSLIST.DAT"], {
      "BBSLIST.DAT": new Uint8Array(0), "edits.json": app.encoder.encode(JSON.stringify(edits)),
    }).then((probed) => {
      state.running = false;
      // Only a text still being typed is refused from: a text kept, by
      // Enter or by leaving the cell, has become a step, which takes out
      // what it cannot hold in its turn.
      if (!td.isConnected || editing === null || editing.td !== td) return;
      // Typed while the table waits, the text stays as typed until the
      // rows are drawn again, which look at it then.
      if (editing.stale) return;
      if (td.textContent !== text) {
        probe(td);
        return;
      }
      if (text === editing.base) return;
      const messages = app.messagesOf(probed.stderr);
      const refused = messages.find((m) => m.severity === "error" && m.character);
      td.toggleAttribute("data-over", messages.some((m) => m.kind === "longer"));
      if (refused) {
        refuse(td, refused);
        probe(td);
      } else if (state.again) {
        state.again = false;
        probe(td);
      }
    });
  }

  // Takes out of `td` the character that `message` refuses; the caret
  // stays where it was.
  function refuse(td, message) {
    const text = td.textContent;
    const rest = app.without(text, message.character);
    if (rest === null) return;
    const at = rest.at;
    const caret = caretOffset(td);
    td.textContent = rest.text;
    if (document.activeElement === td) {
      placeCaret(td, caret > at ? caret - (text.length - rest.text.length) : caret);
    }
    const entry = entryOf(td);
    const field = fieldOf(td);
    const substitute = message.kind === "needs-substitute" ? message.substitute : null;
    // The offer finds the cell anew: keeping the text may have drawn it again.
    const offers = substitute ? [["Type " + substitute + " in its place", () => {
      focusCell(entry, field);
      const cell = cellAt(entry, field);
      if (!cell) return;
      const now = cell.textContent;
      cell.textContent = now.slice(0, at) + substitute + now.slice(at);
      placeCaret(cell, at + substitute.length);
      probe(cell);
    }]] : [];
    app.say("Refused: " + app.refusalWords(message, entry + 1, fields()[field].name), offers);
  }

  // --- Line breaks: a field is one line. A break typed or pasted is
  // refused with a word; the offer pastes the text as one line.
  const lineBreak = /\r\n|[\r\n\u2028\u2029]/g;
  function refuseBreaks(td, text) {
    const entry = entryOf(td);
    const field = fieldOf(td);
    const lines = text.split(lineBreak).length;
    app.say("Not pasted: a field is one line, and the text holds " + lines + " lines " +
            "(entry " + (entry + 1) + ", " + fields()[field].name + ").",
            [["Paste it as one line, a space for each line break", () => {
              focusCell(entry, field);
              const cell = cellAt(entry, field);
              if (cell) insertText(cell, text.replace(lineBreak, " "));
            }]]);
  }

  function insertText(td, text) {
    if (document.activeElement !== td) td.focus({ preventScroll: true });
    document.execCommand("insertText", false, text);
  }

  table.addEventListener("paste", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (!td) return;
    event.preventDefault();
    const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
    if (text.search(lineBreak) >= 0) refuseBreaks(td, text); else if (text) insertText(td, text);
  });
  table.addEventListener("beforeinput", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (!td) return;
    if (event.inputType === "insertParagraph" || event.inputType === "insertLineBreak") {
      // Enter as a phone's keyboard sends it: the change is kept.
      event.preventDefault();
      enter(td);
      return;
    }
    const text = event.data !== null && event.data !== undefined ? event.data :
      event.dataTransfer ? event.dataTransfer.getData("text/plain") : "";
    if (text && text.search(lineBreak) >= 0) {
      event.preventDefault();
      refuseBreaks(td, text);
    }
  });
  table.addEventListener("input", (event) => {
    const td = event.target.closest("td[data-field]");
    if (!td) return;
    // A cell holds text alone, never an element a browser may put in.
    if (td.childElementCount > 0) {
      const caret = caretOffset(td);
      td.textContent = td.textContent;
      placeCaret(td, caret);
    }
    if (editing !== null && editing.td === td && !editing.stale && waiting() &&
        !editing.dirty) {
      editing.stale = true;
      editing.why = app.model.waitingFor();
    }
    if (editing !== null && editing.td === td) editing.dirty = true;
    probe(td);
  });

  // --- Keys
  function visibleRows() {
    if (!height) return 10;
    return Math.max(1, Math.floor((scroller.clientHeight - headHeight()) / height) - 1);
  }

  // The editing mode of the cell with the focus, on or off, said to those
  // who hear the page.
  function setEditingMode(td, on) {
    if (editing === null || editing.td !== td) return;
    editing.caret = on;
    td.classList.toggle("editing", on);
    $("grid-mode").textContent = on ?
      "Editing the cell: arrows, Home and End move in its text; F2 or Escape goes back to the table." :
      "";
  }

  function enter(td) {
    const e = entryOf(td);
    const f = fieldOf(td);
    commit();
    focusCell(Math.min(e + 1, shown.count - 1), f);
  }

  // A cell is entered with the caret at the end of its text, as in a
  // spreadsheet, by the keys or by a click; a click in the cell that has the
  // focus places the caret where it points, in the editing mode.
  table.addEventListener("focusin", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (!td) return;
    if (editing === null || editing.td !== td) {
      editing = { td, base: td.textContent, caret: false, stale: false, why: "", added: null,
                  dirty: false };
      const row = shown.row(entryOf(td));
      editing.added = row && row.added ? row.added : null;
    }
    activate(td, false);
    caretAtEnd(td);
    entered = td;
  });
  table.addEventListener("click", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (td && td === entered) caretAtEnd(td);
    else if (td) setEditingMode(td, true);
    entered = null;
  });
  table.addEventListener("keydown", () => { entered = null; }, true);
  table.addEventListener("focusout", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (!td || editing === null || editing.td !== td) return;
    commit();
    td.classList.remove("editing");
    $("grid-mode").textContent = "";
    editing = null;
  });
  table.addEventListener("keydown", (event) => {
    const td = event.target.closest("td[data-field]");
    if (!td) return;
    const e = entryOf(td);
    const f = fieldOf(td);
    const rows = shown.count;
    const inText = editing !== null && editing.td === td && editing.caret;
    const move = (entry, field) => {
      event.preventDefault();
      focusCell(entry, field);
    };
    switch (event.key) {
      case "Enter":
        event.preventDefault();
        enter(td);
        break;
      case "F2":
        event.preventDefault();
        setEditingMode(td, !inText);
        break;
      case "Escape":
        if (editing !== null && editing.td === td) td.textContent = editing.base;
        td.removeAttribute("data-over");
        caretAtEnd(td);
        setEditingMode(td, false);
        app.unsay();
        break;
      case "ArrowUp": move(e - 1, f); break;
      case "ArrowDown": move(e + 1, f); break;
      case "ArrowLeft":
        if (!inText && caretOffset(td) === 0 && f > 0) move(e, f - 1);
        break;
      case "ArrowRight":
        if (!inText && caretOffset(td) === td.textContent.length && f + 1 < fields().length) {
          move(e, f + 1);
        }
        break;
      case "Home":
        if (!inText) move(event.ctrlKey ? 0 : e, 0);
        break;
      case "End":
        if (!inText) move(event.ctrlKey ? rows - 1 : e, fields().length - 1);
        break;
      case "PageUp": move(e - visibleRows(), f); break;
      case "PageDown": move(e + visibleRows(), f); break;
    }
  });

  app.grid = { renderHeader, render, cellAt, focusCell, focusActive, commit, count, reveal,
               active: () => active, shown: () => shown, typing: typed };
})(window.bbslistApp = window.bbslistApp || {});

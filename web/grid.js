// The table of entries, a grid as WAI-ARIA describes one: one stop of the
// Tab key, arrows between the cells, Home and End to a row's ends, with
// Ctrl to the grid's, Page Up and Page Down by what the view shows. Typing
// changes a cell; leaving it, or Enter, makes the change a step of the
// model's, and the cell shows it as pending until it is kept. A character
// that code page 437 lacks is refused as it is typed, as bbslist-import
// says.
(function (app) {
  "use strict";
  const { $ } = app;
  const body = () => document.querySelector("#entries tbody");
  let active = { entry: 0, field: 0 };  // the one cell in the Tab order
  let editing = null;  // {td, base}: the cell with the focus, and its text when entered
  let entered = null;  // a cell entered by the mouse, whose caret the click puts at the end

  function fields() { return app.model.fields; }

  function renderHeader() {
    const cols = document.createElement("colgroup");
    for (let f = 0; f <= fields().length; f++) cols.append(document.createElement("col"));
    $("entries").prepend(cols);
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
  // programs, showing the rows it has.
  function render(rows) {
    const table = $("entries");
    table.classList.toggle("waiting", rows === null);
    table.setAttribute("aria-busy", String(rows === null));
    if (rows === null) return;
    shown = rows;
    table.setAttribute("aria-rowcount", String(rows.count + 1));
    $("empty-table").hidden = rows.count > 0;
    if (active.entry >= rows.count) active = { entry: Math.max(0, rows.count - 1), field: active.field };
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
    const head = document.querySelector("#entries thead");
    return head ? head.offsetHeight : 0;
  }

  function draw() {
    const tbody = body();
    const count = shown.count;
    const p = pitch();
    const top = Math.max(0, scroller.scrollTop);
    const first = Math.max(0, Math.min(count, Math.floor(top / p) - kBeyond));
    const last = Math.min(count, Math.ceil((top + scroller.clientHeight) / p) + kBeyond);
    const wanted = [];
    for (let e = first; e < last; e++) wanted.push(e);
    const pinned = [active.entry];
    if (editing !== null && editing.td.isConnected) pinned.push(Number(editing.td.dataset.entry));
    for (const e of pinned) {
      if (e < count && (e < first || e >= last) && !wanted.includes(e)) wanted.push(e);
    }
    wanted.sort((a, b) => a - b);
    const keep = new Set(wanted);
    for (const gap of tbody.querySelectorAll("tr.gap")) gap.remove();
    for (const [e, tr] of drawn) {
      if (!keep.has(e)) {
        tr.remove();
        drawn.delete(e);
      }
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
    if (!height && wanted.length > 0) {
      height = drawn.get(wanted[0]).getBoundingClientRect().height;
      if (height) draw();
      return;
    }
    const cell = cellAt(active.entry, active.field);
    if (cell) activate(cell, false);
  }

  function drawRow(tr, e, row) {
    const failures = app.model.failures;
    tr.classList.toggle("beyond", Boolean(row.beyond));
    setMark(tr, "title", row.beyond ? "past the entries the converter reads" :
                         row.entryFinding ? app.wordsOf(row.entryFinding) : null);
    setMark(tr, "data-finding", row.entryFinding ? row.entryFinding.kind : null);
    fields().forEach((field, f) => {
      const td = tr.cells[f + 1];
      const text = row.texts[f];
      const typing = editing !== null && editing.td === td && td.textContent !== editing.base;
      if (!typing) {
        if (td.textContent !== text) {
          const had = document.activeElement === td;
          td.textContent = text;
          if (had) caretAtEnd(td);
        }
        if (editing !== null && editing.td === td) editing.base = text;
      }
      const finding = row.findings[f];
      const failure = failures.find((x) => x.entry === e + 1 && x.field === field.name);
      setMark(td, "data-finding", finding ? finding.kind : null);
      setMark(td, "data-dropped", row.dropped[f] !== null);
      setMark(td, "data-dropped-text", row.dropped[f]);
      setMark(td, "data-pending", row.pending && row.pending[f]);
      setMark(td, "data-failed", Boolean(failure));
      setMark(td, "title", failure ? failure.text : finding ? app.wordsOf(finding) : null);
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
    const cols = $("entries").querySelectorAll("colgroup col");
    widest.forEach((wide, f) => {
      if (cols[f + 1]) cols[f + 1].style.minWidth = cols[f + 1].style.width = wide + 1 + "ch";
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
    const before = document.querySelector("#entries td[tabindex='0']");
    if (before && before !== td) before.tabIndex = -1;
    td.tabIndex = 0;
    const row = td.parentElement;
    const selected = document.querySelector("#entries tbody tr.selected");
    if (selected && selected !== row) selected.classList.remove("selected");
    row.classList.add("selected");
    active = { entry: Number(td.dataset.entry), field: Number(td.dataset.field) };
    $("cut").disabled = !td.hasAttribute("data-dropped");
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
  // step of the model's.
  function commit() {
    if (editing === null || !editing.td.isConnected) return;
    const td = editing.td;
    const text = td.textContent;
    if (text === editing.base) return;
    editing.base = text;
    const entry = Number(td.dataset.entry) + 1;
    const field = fields()[Number(td.dataset.field)].name;
    app.model.failures = app.model.failures.filter(
      (x) => !(x.entry === entry && x.field === field));
    td.removeAttribute("data-over");
    app.model.edit([{ op: "set", entry, field, text, "keep-tail": true }]);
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
    const field = fields()[Number(td.dataset.field)].name;
    const text = td.textContent;
    const edits = [{ op: "set", entry: 1, field, text }];
    app.queue.run("import", ["--format", "json", "--edits", "edits.json", "BBSLIST.DAT"], {
      "BBSLIST.DAT": new Uint8Array(0), "edits.json": app.encoder.encode(JSON.stringify(edits)),
    }).then((probed) => {
      state.running = false;
      // Only a text still being typed is refused from: a text kept, by
      // Enter or by leaving the cell, has become a step, whose failure is
      // told at the cell, which then shows what the list holds.
      if (!td.isConnected || editing === null || editing.td !== td) return;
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
    let text = td.textContent;
    let at = text.indexOf(message.character);
    if (at < 0) {
      // Typed in parts that the import composes into one character.
      text = text.normalize("NFC");
      at = text.indexOf(message.character);
    }
    if (at < 0) return;
    const caret = caretOffset(td);
    td.textContent = text.slice(0, at) + text.slice(at + message.character.length);
    if (document.activeElement === td) {
      placeCaret(td, caret > at ? caret - message.character.length : caret);
    }
    const entry = Number(td.dataset.entry);
    const field = Number(td.dataset.field);
    const substitute = message.kind === "needs-substitute" ? message.substitute : null;
    // The offer finds the cell anew: keeping the text may have drawn it again.
    const offers = substitute ? [["Type " + substitute + " in its place", () => {
      const cell = cellAt(entry, field);
      if (!cell) return;
      const now = cell.textContent;
      cell.textContent = now.slice(0, at) + substitute + now.slice(at);
      activate(cell, true);
      placeCaret(cell, at + substitute.length);
      probe(cell);
    }]] : [];
    app.say("Refused: " + app.wordsOf({ ...message, entry: 0 }), offers);
  }

  // --- Keys
  function visibleRows() {
    if (!height) return 10;
    return Math.max(1, Math.floor((scroller.clientHeight - headHeight()) / height) - 1);
  }

  const table = $("entries");
  // A cell is entered with the caret at the end of its text, as in a
  // spreadsheet, by the keys or by a click; a click in the cell that has the
  // focus places the caret where it points.
  table.addEventListener("focusin", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (!td) return;
    if (editing === null || editing.td !== td) editing = { td, base: td.textContent };
    activate(td, false);
    caretAtEnd(td);
    entered = td;
  });
  table.addEventListener("click", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (td && td === entered) caretAtEnd(td);
    entered = null;
  });
  table.addEventListener("keydown", () => { entered = null; }, true);
  table.addEventListener("focusout", (event) => {
    const td = event.target.closest && event.target.closest("td[data-field]");
    if (!td || editing === null || editing.td !== td) return;
    commit();
    editing = null;
  });
  // While the programs make the table anew, its rows are not what they
  // will be, and take no keys.
  table.addEventListener("beforeinput", (event) => {
    if (table.classList.contains("waiting")) event.preventDefault();
  });
  table.addEventListener("input", (event) => {
    const td = event.target.closest("td[data-field]");
    if (td) probe(td);
  });
  table.addEventListener("keydown", (event) => {
    const td = event.target.closest("td[data-field]");
    if (!td) return;
    const e = Number(td.dataset.entry);
    const f = Number(td.dataset.field);
    const rows = shown.count;
    const move = (entry, field) => {
      event.preventDefault();
      focusCell(entry, field);
    };
    switch (event.key) {
      case "Enter":
        event.preventDefault();
        commit();
        focusCell(Math.min(e + 1, rows - 1), f);
        break;
      case "Escape":
        if (editing !== null && editing.td === td) td.textContent = editing.base;
        td.removeAttribute("data-over");
        caretAtEnd(td);
        app.unsay();
        break;
      case "ArrowUp": move(e - 1, f); break;
      case "ArrowDown": move(e + 1, f); break;
      case "ArrowLeft":
        if (caretOffset(td) === 0 && f > 0) move(e, f - 1);
        break;
      case "ArrowRight":
        if (caretOffset(td) === td.textContent.length && f + 1 < fields().length) move(e, f + 1);
        break;
      case "Home": move(event.ctrlKey ? 0 : e, 0); break;
      case "End": move(event.ctrlKey ? rows - 1 : e, fields().length - 1); break;
      case "PageUp": move(e - visibleRows(), f); break;
      case "PageDown": move(e + visibleRows(), f); break;
    }
  });

  app.grid = { renderHeader, render, cellAt, focusCell, focusActive, commit, count, reveal,
               active: () => active, shown: () => shown };
})(window.bbslistApp = window.bbslistApp || {});

// What the check finds, the notices about the list as a whole that its
// findings call for, and the repair with bbslist-import that they offer.
// A notice comes only from a finding about the whole list: LF line ends,
// text that is no list, blank lines between the entries, a list in another
// encoding, more entries than the converter reads.
(function (app) {
  "use strict";
  const { $, button, plural, wordsOf } = app;

  // Keeps the focus where it was when `box` is drawn anew by `draw`: on the
  // control of the same id, or of the same place among the box's buttons,
  // or else in the grid; the focus always lands on a control that is there.
  function redraw(box, draw) {
    const had = box.contains(document.activeElement) ? document.activeElement : null;
    const place = had ? [...box.querySelectorAll("button")].indexOf(had) : -1;
    draw();
    if (!had) return;
    const again = (had.id && document.getElementById(had.id)) ||
                  box.querySelectorAll("button")[place];
    if (again) again.focus(); else app.grid.focusActive();
  }

  function renderFindings(findings) {
    const items = findings.map((finding) => {
      const li = app.locatedItem(finding.line, finding.column, finding.entry, finding.field,
                                 wordsOf(finding));
      li.dataset.kind = finding.kind;
      return li;
    });
    if (items.length === 0 && app.model.view) {
      const li = document.createElement("li");
      li.textContent = "Nothing to report: the converter reads this list as it stands.";
      items.push(li);
    }
    $("findings").replaceChildren(...items);
  }

  // The findings and notices of the list held, and the repair's own; drawn
  // when every step is taken, so that they stay still while keys come.
  function render() {
    if (app.model.steps.length > 0) return;
    const view = app.model.view;
    const findings = view ? view.findings : [];
    redraw($("findings"), () => renderFindings(findings));
    redraw($("notices"), () => {
      const boxes = view ? noticesOf(findings, view) : [];
      if (app.model.repair) boxes.push(repairResult(app.model.repair));
      $("notices").replaceChildren(...boxes);
    });
  }

  // What the page says of the list as a whole for each finding of the
  // check's that is about all of it, in the order said, and whether the
  // import repairs it.
  const wholeListNotices = [
    ["not-text", false, "This file does not look like a text list: it holds bytes that a " +
     "list hardly ever holds, such as a record file or a picture does."],
    ["utf16", true, "This list is UTF-16 text, as Windows saves \u201cUnicode\u201d, which " +
     "the converter reads as single bytes."],
    ["blank-line-groups", (finding) => finding.shape !== "neither", (finding) =>
      "Blank lines stand between the entries, and the converter takes each as a line of its " +
      "own, so that the entries after it shift. " + blankLineRepairs[finding.shape]],
    ["lone-lf", true, "This list holds LFs without a CR in front of them, which the " +
     "converter keeps as characters of a line rather than taking as line ends: a list saved " +
     "with LF line ends reads as one long line."],
    ["cr-cr-lf", true, "The lines of this list end in CR CR LF, as a list converted twice " +
     "has them, and the converter reads an empty line in each."],
    ["utf8", true, "This list holds UTF-8 text, which the record file shows as code page " +
     "437 characters."],
    ["windows-1252", true, "This list holds Windows text (Windows-1252), which the record " +
     "file shows as code page 437 characters."],
  ];

  // What the repair does with blank lines, by where the check found them
  // to stand in the whole list.
  const blankLineRepairs = {
    "blank-between": "The entries are eight lines each, with blank lines between them: the " +
      "repair takes them so, and a blank line inside an entry as its empty field.",
    "paragraphs": "The repair takes a blank line as the end of an entry.",
    "neither": "They fit neither entries of eight lines with blank lines between them nor " +
      "paragraphs of at most eight lines: the list needs mending by hand.",
  };

  // A notice's part that may depend on the finding: its value, or what it
  // gives for the finding.
  const of = (part, finding) => (typeof part === "function" ? part(finding) : part);

  function noticesOf(findings, view) {
    const first = new Map();
    for (const finding of findings) if (!first.has(finding.kind)) first.set(finding.kind, finding);
    const said = wholeListNotices.filter(([kind]) => first.has(kind)).map(
      ([kind, repaired, text]) => [kind, of(repaired, first.get(kind)), of(text, first.get(kind))]);
    const texts = said.map(([, , text]) => text);
    const boxes = [];
    if (texts.length > 0) {
      const div = notice(texts);
      const shape = first.has("blank-line-groups") ? first.get("blank-line-groups").shape : null;
      const how = { paragraphs: shape === "paragraphs", blankBetween: shape === "blank-between",
                    encoding: first.has("windows-1252") ? "windows-1252" : null };
      if (said.some(([, repaired]) => repaired)) {
        div.append(button("Repair it with bbslist-import", () => repair(how), "repair"));
      }
      boxes.push(div);
    }
    const tooMany = findings.find((finding) => finding.kind === "too-many");
    if (tooMany) {
      const div = notice([
        "The list holds " + tooMany.count + " entries, and the converter reads the first " +
        view.most + ": it stops at entry " + (view.most + 1) + " and writes no record file. " +
        "The entries after the " + view.most + "th are marked in the table: delete them, " +
        "or save the list in parts the converter reads whole."]);
      const trim = button("Delete the entries after the " + view.most + "th", () => {
        const edits = [];
        for (let i = view.most; i < tooMany.count; i++) {
          edits.push({ op: "delete", entry: view.most + 1 });
        }
        app.model.edit(edits);
      }, "trim");
      div.append(trim);
      boxes.push(div);
    }
    return boxes;
  }

  function notice(texts) {
    const div = document.createElement("div");
    div.className = "notice";
    for (const text of texts) {
      const p = document.createElement("p");
      p.textContent = text;
      div.append(p);
    }
    return div;
  }

  // Makes the list again from the list held when its turn comes, so that
  // every change before it is in it, read as text in the way HOW says;
  // `again`, the repair that this one does over, is taken back first.
  function repair(how, again) {
    app.grid.commit();
    if (again && again.done) app.model.add({ kind: "undo" });
    app.model.add({ kind: "repair", how });
  }

  async function take(step) {
    const { how } = step;
    const source = app.model.list;
    const args = ["--format", "json", "--from", "text"];
    if (how.paragraphs) args.push("--paragraphs");
    if (how.blankBetween) args.push("--blank-between");
    if (how.substitute) args.push("--substitute");
    if (how.encoding) args.push("--encoding", how.encoding);
    args.push("-");
    const imported = await app.queue.run("import", args, {}, source);
    const messages = app.messagesOf(imported.stderr);
    const done = imported.status === 0;
    const reason = !done && !messages.some((m) => m.severity === "error") ?
      app.decoder.decode(imported.stderr).trim() : null;
    if (done) app.model.keep(app.model.doc, imported.stdout);
    app.model.repair = { how, messages, done, reason, depth: app.model.undo.length };
    return done;
  }

  // What a repair said: its errors as a list, each leading to its cell, and
  // its warnings apart; and what the import offers to do about them, done
  // again on the list as it was before the repair.
  function repairResult(result) {
    const { how, messages, done } = result;
    const div = document.createElement("div");
    div.className = done ? "notice done" : "notice";
    div.id = "repair-result";
    const errors = messages.filter((m) => m.severity === "error");
    const warnings = messages.filter((m) => m.severity !== "error");
    const heading = document.createElement("p");
    heading.textContent = done ? "Repaired with bbslist-import." :
      "bbslist-import could not repair the list: " +
      (result.reason || plural(errors.length, "error") + ".");
    div.append(heading);
    if (errors.length > 0) {
      const list = document.createElement("ul");
      list.className = "errors";
      for (const m of errors) {
        list.append(app.locatedItem(m.line, m.column, m.entry, m.field, wordsOf(m)));
      }
      div.append(list);
    }
    const wanted = (option) => messages.some((m) => (m.options || []).some(
      (named) => named === option || named.startsWith(option + " ")));
    const hints = {
      substitute: !how.substitute && wanted("--substitute"),
      paragraphs: !how.paragraphs && wanted("--paragraphs"),
      blankBetween: !how.blankBetween && wanted("--blank-between"),
    };
    // The encodings the import names, likelier first.
    const encodings = how.encoding ? [] : [...new Set(messages.flatMap((m) => m.options || [])
      .filter((named) => named.startsWith("--encoding ")).map((named) => named.slice(11)))];
    const offers = document.createElement("div");
    offers.className = "row";
    const again = (more) => () => repair({ ...how, ...more }, result);
    // Done over only while it is the last step taken, which Undo takes back.
    const last = result.depth === app.model.undo.length;
    if (hints.substitute || hints.paragraphs || hints.blankBetween) {
      const more = { substitute: how.substitute || hints.substitute };
      if (hints.paragraphs) Object.assign(more, { paragraphs: true, blankBetween: false });
      if (hints.blankBetween) Object.assign(more, { blankBetween: true, paragraphs: false });
      const parts = [];
      if (hints.substitute) parts.push("substitutes for the characters code page 437 lacks");
      if (hints.paragraphs) parts.push("a blank line ending each entry");
      if (hints.blankBetween) parts.push("entries of eight lines with blank lines between them");
      const label = (done ? "Undo, and repair again with " : "Repair again with ") +
                    parts.join(" and ");
      offers.append(button(label, again(more), "repair-again"));
    }
    const encodingNames = {
      "cp437": ["code page 437", "repair-cp437"],
      "windows-1252": ["Windows-1252", "repair-windows"],
      "utf-16le": ["UTF-16, little-endian", "repair-utf-16le"],
      "utf-16be": ["UTF-16, big-endian", "repair-utf-16be"],
    };
    for (const encoding of encodings.filter((named) => encodingNames[named])) {
      const [name, id] = encodingNames[encoding];
      offers.append(button("Read it as " + name, again({ encoding }), id));
    }
    if (offers.childElementCount > 0 && last) div.append(offers);
    if (warnings.length > 0) {
      const details = document.createElement("details");
      const summary = document.createElement("summary");
      summary.textContent = plural(warnings.length, "warning");
      details.append(summary);
      const list = document.createElement("ul");
      for (const m of warnings) {
        const li = document.createElement("li");
        li.textContent = "line " + m.line + ", column " + m.column + ": " + wordsOf(m);
        list.append(li);
      }
      details.append(list);
      div.append(details);
    }
    return div;
  }

  app.repair = { render, take };
})(window.bbslistApp = window.bbslistApp || {});

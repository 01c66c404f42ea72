// What every part of the page shares: the namespace they hang their pieces
// on, a few DOM helpers, the message box, and the page's own words for what
// the programs say as data. The page shows no option of a command line,
// since it has none: where a message of the programs names one, the page
// says the same in its own words, from the message's data.
(function (app) {
  "use strict";
  app.$ = (id) => document.getElementById(id);
  app.encoder = new TextEncoder();
  app.decoder = new TextDecoder();

  // "1 error", "2 errors".
  app.plural = (count, noun) => count + " " + noun + (count === 1 ? "" : "s");

  app.button = function (label, onClick, id) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = label;
    if (id) b.id = id;
    b.addEventListener("click", onClick);
    return b;
  };

  // The JSON messages of bbslist-import, one object a line on standard
  // error.
  app.messagesOf = function (stderr) {
    return app.decoder.decode(stderr).split("\n").flatMap((line) => {
      if (!line.startsWith("{")) return [];
      try {
        return [JSON.parse(line)];
      } catch (e) {
        return [];
      }
    });
  };

  // The words for a person of a message or a finding: its own text, or,
  // where that names an option of the command line, the page's words from
  // its data.
  app.wordsOf = function (message) {
    const where = message.entry && message.field ?
      "entry " + message.entry + ", " + message.field + ": " : "";
    switch (message.kind) {
      case "needs-substitute":
        return where + message.character + " (" + message.code_point + ") has no form in " +
               "code page 437; the nearest it has is " + message.substitute;
      case "control-glyph":
      case "cr":
      case "lf":
      case "end-mark":
        // The picture of a control byte, whose printable look-alike the
        // message offers as an option of the command line.
        return message.substitute ?
          message.text.replace(/; with --substitute it becomes .*$/, "") +
            "; a printable look-alike is " + message.substitute :
          message.text;
      case "not-utf8":
        return "a byte that is not UTF-8 text: the list may be in code page 437, as MS-DOS " +
               "wrote it, or in Windows-1252";
      case "blank-line-groups": {
        // Where the blank lines stand: the check's shape, or the import's option.
        const named = (option) => (message.options || []).includes(option);
        const shape = message.shape || (named("--blank-between") ? "blank-between" :
                                        named("--paragraphs") ? "paragraphs" : "neither");
        return "a blank line stands where an entry's name belongs, and the converter takes " +
               "it as the name, so that every field after it shifts; " +
               (shape === "blank-between" ? "the repair can take entries of eight lines with " +
                                            "blank lines between them" :
                shape === "paragraphs" ? "the repair can take a blank line as the end of an " +
                                         "entry" :
                "the blank lines fit no way of reading the list whole");
      }
      case "blank-between":
        return where + "a blank line inside an entry of eight lines, where blank lines stand " +
               "between the entries, is its empty field, which a blank line ending each " +
               "entry would split; the repair can take entries of eight lines with blank " +
               "lines between them";
      case "utf16-without-mark":
        return "the text is UTF-16 without a byte order mark, a NUL beside each letter; the " +
               "repair can read it as UTF-16";
      case "paragraph-gap":
        return where + "a blank line that may stand for an empty field ends the entry here, " +
               "as blank lines between entries do";
      case "windows-1252":
        return "the bytes beyond ASCII read as Windows text (Windows-1252), but the record " +
               "file holds code page 437 and shows them otherwise; the repair can read them " +
               "as Windows text";
      default:
        return message.text;
    }
  };

  // The page's words for a character that a cell cannot take, from the
  // import's message about it: where the user typed it (ENTRY from 1, the
  // name of FIELD), the character and why. Null for a message about no
  // character.
  app.refusalWords = function (message, entry, field) {
    if (!message.character) return null;
    const what = message.character + " (" + message.code_point + ")";
    const why = {
      "needs-substitute": "has no form in code page 437; the nearest it has is " +
                          message.substitute,
      "no-form": "has no form in code page 437",
      "unfit-substitute": "has no form in code page 437, and its substitute is no text",
      cr: "stands for a CR, which would end the line",
      "end-mark": "stands for a Ctrl-Z, which would end the list",
    }[message.kind] || "cannot be written in code page 437";
    return "entry " + entry + ", " + field + ": " + what + " " + why;
  };

  // `text` without the first `character` in it, and where it was: {text,
  // at}; null when it holds none. The import composes what it reads, so a
  // character typed in parts is looked for composed too.
  app.without = function (text, character) {
    for (const form of [text, text.normalize("NFC")]) {
      const at = form.indexOf(character);
      if (at >= 0) return { text: form.slice(0, at) + form.slice(at + character.length), at };
    }
    return null;
  };

  // --- The message box: it stays until the user dismisses it or acts.
  app.say = function (text, offers, keepLost) {
    if (!keepLost) lost = [];
    const box = app.$("message");
    app.$("message-text").textContent = text;
    const buttons = (offers || []).map(([label, action]) => {
      const offer = app.button(label, () => { app.unsay(); action(); });
      // Clicked, an offer leaves the focus, and the change being typed, where they are.
      offer.addEventListener("mousedown", (event) => event.preventDefault());
      return offer;
    });
    buttons.push(app.button("Dismiss", () => {
      const inside = box.contains(document.activeElement);
      app.unsay();
      if (inside) app.grid.focusActive();
    }, "dismiss"));
    app.$("message-actions").replaceChildren(...buttons);
    box.hidden = !text;
  };
  app.unsay = function () {
    lost = [];
    app.$("message").hidden = true;
    app.$("message-text").textContent = "";
  };

  // Text the user typed that no cell could take is said with the text and
  // where it was typed, each such text until the message is dismissed, and
  // offered to be typed in again (`again`). The tests read app.lostTexts.
  let lost = [];
  app.lostTexts = [];
  app.sayLost = function (entry, field, text, why, again) {
    app.lostTexts.push({ entry, field, text });
    lost.push("Not kept: \u201c" + text + "\u201d, typed into entry " + entry + ", " + field +
              " " + why + ".");
    app.say(lost.join("\n"), again ? [["Type it in again", again]] : [], true);
  };

  // A list item for what a program said at LINE and COLUMN about FIELD (its
  // name) of ENTRY: where it was said is a button that leads to the cell,
  // when the table has it.
  app.locatedItem = function (line, column, entry, field, text) {
    const li = document.createElement("li");
    if (!line) {
      // About the input as a whole, such as its size.
      li.append(text);
      return li;
    }
    const where = "line " + line + ", column " + column;
    const f = app.model.fields.findIndex((known) => known.name === field);
    if (entry && f >= 0 && app.grid.cellAt(entry - 1, f)) {
      li.append(app.button(where, () => app.grid.focusCell(entry - 1, f)));
    } else {
      li.append(where);
    }
    li.append(": " + text);
    return li;
  };

  // The time from `started` to the next frame drawn, kept in the body's
  // data-KEY for the benchmark to read.
  app.timed = function (key, started) {
    requestAnimationFrame(() => setTimeout(() => {
      document.body.dataset[key] = String(Math.round(performance.now() - started));
    }, 0));
  };
})(window.bbslistApp = window.bbslistApp || {});

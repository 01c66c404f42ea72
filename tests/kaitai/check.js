// Compiles the Kaitai Struct description of BBSLIST.INF with the real
// compiler, parses a record file that bbslist made from a fixture list, and
// checks every field against bbslist-dump --format json.
//
// usage: node check.js KSY BBSLIST BBSLIST_DUMP
"use strict";
const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
for (const needed of ["js-yaml", "iconv-lite", "kaitai-struct", "kaitai-struct-compiler"]) {
  try {
    require.resolve(needed);
  } catch {
    console.error(`${needed} is missing: run npm ci in ${__dirname}`);
    process.exit(1);
  }
}
const yaml = require("js-yaml");
const iconv = require("iconv-lite");
const KaitaiStream = require("kaitai-struct/KaitaiStream");
const compiler = require("kaitai-struct-compiler");

const [ksyPath, bbslist, dump] = process.argv.slice(2);
const LABELS = ["name", "line2", "line3", "line4", "line5", "line6", "line7", "line8"];

function lines(...texts) {
  return Buffer.concat(texts.map((t) => Buffer.concat([Buffer.from(t, "latin1"), Buffer.from("\r\n")])));
}

// Loads the generated CommonJS module with our own require, so that it finds
// kaitai-struct in this folder's node_modules wherever it is written.
function loadParser(source) {
  const module = { exports: {} };
  new Function("module", "exports", "require", source)(module, module.exports, require);
  return module.exports.BbslistInf;
}

async function main() {
  const files = await compiler.compile("javascript", yaml.load(fs.readFileSync(ksyPath, "utf8")), null, false);
  const BbslistInf = loadParser(Object.values(files)[0]);

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "bbslist-kaitai-"));
  try {
    fs.writeFileSync(path.join(folder, "BBSLIST.DAT"), Buffer.concat([
      lines("Alpha BBS", "(555) 010-2345", "Portland, OR", "", "14400", "Door games", "Sysop: Jo", "24 hours"),
      lines("A name longer than twenty", "\t(555) 010-1\t", "\xc9\xcd\xbb Caf\x82", "LF\ninside", "1200 baud",
            "x".repeat(90), "", "\x01\x7f\xe1\xff"),
      Buffer.from("Last\r\n"),
    ]));
    execFileSync(bbslist, { cwd: folder, stdio: ["ignore", "ignore", "inherit"] });
    const inf = fs.readFileSync(path.join(folder, "BBSLIST.INF"));
    const json = JSON.parse(execFileSync(dump, ["--format", "json"], { cwd: folder }).toString("utf8"));

    const parsed = new BbslistInf(new KaitaiStream(inf));
    assert.equal(parsed.records.length, json.length, "record count");
    assert.equal(parsed.records.length, 3);
    parsed.records.forEach((record, i) => {
      for (const label of LABELS) {
        const field = record[label];
        assert.ok(field.len <= field.capacity, `record ${i + 1} ${label}: length within capacity`);
        const bytes = Buffer.from(field.text);
        assert.equal(iconv.decode(bytes, "cp437"), json[i][label], `record ${i + 1} ${label}`);
      }
      assert.equal(record.value, json[i].value, `record ${i + 1} value`);
      assert.ok(Buffer.from(record.spare).every((b) => b === 0), `record ${i + 1} spare`);
    });
    assert.equal(Buffer.from(parsed.records[1].line6.text).length, 80, "overlong line cut to 80");

    // A length above its capacity is refused by the description's bounds.
    const broken = Buffer.from(inf.subarray(0, 512));
    broken[0] = 21;
    assert.throws(() => new BbslistInf(new KaitaiStream(broken)).records, /ValidationGreaterThanError/);
    console.log(`format check: ${parsed.records.length} records parsed, every field equal to bbslist-dump's JSON`);
    console.log("1 passed, 0 failed");
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  console.log("0 passed, 1 failed");
  process.exit(1);
});

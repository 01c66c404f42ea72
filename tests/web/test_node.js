// The programs compiled to WebAssembly, run under node through the page's
// own runner, against the Linux programs on the same inputs: the exit
// status, every byte of standard output and standard error, and the files
// they leave.
// usage: node test_node.js PAGE_FOLDER NATIVE_BUILD_FOLDER
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");

const [page, native] = process.argv.slice(2).map((p) => path.resolve(p));
const { runProgram } = require(path.join(page, "runner.js"));
const factories = {
  bbslist: require(path.join(page, "bbslist.js")),
  "bbslist-dump": require(path.join(page, "bbslist-dump.js")),
  "bbslist-check": require(path.join(page, "bbslist-check.js")),
  "bbslist-import": require(path.join(page, "bbslist-import.js")),
};
const example = fs.readFileSync(path.join(__dirname, "..", "..", "examples", "BBSLIST.DAT"));
const records = (() => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "bbslist-node-"));
  fs.writeFileSync(path.join(dir, "BBSLIST.DAT"), example);
  execFileSync(path.join(native, "bbslist"), { cwd: dir });
  return fs.readFileSync(path.join(dir, "BBSLIST.INF"));
})();
const bytes = (s) => Buffer.from(s, "latin1");

// program, arguments, files in the folder, standard input
const cases = [
  ["bbslist", [], { "BBSLIST.DAT": example }],
  ["bbslist", [], {}],
  ["bbslist", [], { "bbslist.dat": bytes("lower\r\n") }],
  ["bbslist", [], { "BBSLIST.DAT": bytes("x\r\n".repeat(8 * 513)) }],
  ["bbslist", [], { "BBSLIST.DAT": bytes("\xc9\xcd\xbb\x80\xff\r\n\x1atail") }],
  ["bbslist-dump", ["--format", "json"], { "BBSLIST.INF": records }],
  ["bbslist-dump", [], { "BBSLIST.INF": Buffer.concat([records, bytes("half")]) }],
  ["bbslist-dump", ["--fields"], {}],
  ["bbslist-dump", ["--decode", "-"], {}, bytes("Found: \xc9\xcd\xbb\r\n")],
  ["bbslist-check", [], { "BBSLIST.DAT": bytes("Z\xc3\xbcrich BBS\n(503) 555-01234\n") }],
  ["bbslist-check", ["--format", "json", "-"], {}, example],
  ["bbslist-check", ["--bogus"], {}],
  ["bbslist-import", [], {}, Buffer.from("Zürich\n╔═╗\n")],
  ["bbslist-import", ["--from", "json", "-"], {}, Buffer.from('[{"name": "€"}]')],
  ["bbslist-import", ["--output", "OUT.DAT", "-"], { "OUT.DAT": bytes("old") }, Buffer.from("new\n")],
];

function nativeRun(program, args, files, stdin) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "bbslist-node-"));
  for (const [name, data] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), data);
  const done = spawnSync(path.join(native, program), args, { cwd: dir, input: stdin || "" });
  const after = {};
  for (const name of fs.readdirSync(dir)) after[name] = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, { recursive: true });
  return { status: done.status, stdout: done.stdout, stderr: done.stderr, files: after };
}

(async () => {
  let passed = 0;
  let failed = 0;
  for (const [program, args, files, stdin] of cases) {
    const what = `${program} ${args.join(" ")}`;
    const wanted = nativeRun(program, args, files, stdin);
    const got = await runProgram(factories[program], args, files, stdin);
    const problems = [];
    if (got.status !== wanted.status) problems.push(`status ${got.status}, wanted ${wanted.status}`);
    for (const stream of ["stdout", "stderr"]) {
      if (!Buffer.from(got[stream]).equals(wanted[stream])) problems.push(`${stream} differs`);
    }
    const names = (f) => Object.keys(f).sort().join(",");
    if (names(got.files) !== names(wanted.files)) {
      problems.push(`files ${names(got.files)}, wanted ${names(wanted.files)}`);
    }
    for (const name of Object.keys(wanted.files)) {
      if (got.files[name] && !Buffer.from(got.files[name]).equals(wanted.files[name])) {
        problems.push(`${name} differs`);
      }
    }
    if (problems.length === 0) {
      passed++;
      console.log(`ok   ${what}`);
    } else {
      failed++;
      console.log(`FAIL ${what}: ${problems.join("; ")}`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();

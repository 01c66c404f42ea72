// Runs one of the programs compiled to WebAssembly as a command, through
// the page's own runner: its arguments, standard input, the files of the
// current folder, and back its standard output, standard error, the files
// it leaves and its exit status. So tests written for the command line run
// the page's programs too.
// usage: node run_wasm.js PAGE_FOLDER PROGRAM [ARGUMENTS...]
"use strict";
const fs = require("fs");
const path = require("path");

const [page, program, ...args] = process.argv.slice(2);
const { runProgram } = require(path.join(path.resolve(page), "runner.js"));
const name = path.basename(program).replace(/\.js$/, "");
const factory = require(path.join(path.resolve(page), name + ".js"));

const files = {};
for (const entry of fs.readdirSync(".")) {
  if (fs.statSync(entry).isFile()) files[entry] = fs.readFileSync(entry);
}
const stdin = fs.readFileSync(0);

function writeAll(fd, bytes) {
  for (let at = 0; at < bytes.length;) at += fs.writeSync(fd, bytes, at, bytes.length - at);
}

runProgram(factory, args, files, stdin).then((done) => {
  for (const [entry, bytes] of Object.entries(done.files)) {
    if (!files[entry] || !Buffer.from(bytes).equals(files[entry])) fs.writeFileSync(entry, bytes);
  }
  writeAll(1, done.stdout);
  writeAll(2, done.stderr);
  process.exitCode = done.status;
});

// Runs one of the programs, compiled to WebAssembly, as the command line
// runs it: a fresh instance each time, its files in an in-memory file
// system, every byte of standard output and standard error as written, and
// its exit status. The page and the tests under node share this file.
(function (exports) {
  "use strict";

  // Runs `factory`'s program with `args` in a folder holding `files` (name
  // to Uint8Array), standard input `stdin` (a Uint8Array, or none). Resolves
  // to {status, stdout, stderr, files}: the folder's files afterwards.
  async function runProgram(factory, args, files, stdin) {
    const stdout = [];
    const stderr = [];
    let input = stdin || new Uint8Array(0);
    let at = 0;
    let status = null;
    const module = await factory({
      stdin: () => (at < input.length ? input[at++] : null),
      stdout: (c) => { if (c !== null) stdout.push(c & 0xff); },
      stderr: (c) => { if (c !== null) stderr.push(c & 0xff); },
      quit: (code, reason) => { status = code; throw reason; },
      print: () => {},
      printErr: () => {},
    });
    const folder = "/work";
    module.FS.mkdir(folder);
    module.FS.chdir(folder);
    for (const [name, bytes] of Object.entries(files || {})) {
      module.FS.writeFile(folder + "/" + name, bytes);
    }
    try {
      const returned = module.callMain(args);
      if (status === null) status = returned;
    } catch (e) {
      if (status === null) throw e;
    }
    const after = {};
    for (const name of module.FS.readdir(folder)) {
      if (name === "." || name === "..") continue;
      const path = folder + "/" + name;
      if (module.FS.isFile(module.FS.stat(path).mode)) after[name] = module.FS.readFile(path);
    }
    return { status, stdout: new Uint8Array(stdout), stderr: new Uint8Array(stderr), files: after };
  }

  exports.runProgram = runProgram;
})(typeof module !== "undefined" ? module.exports : (window.bbslistRunner = {}));

// Runs one of the programs, compiled to WebAssembly, as the command line
// runs it: a fresh instance each time, its files in an in-memory file
// system, every byte of standard output and standard error as written, and
// its exit status. The page and the tests under node share this file.
(function (exports) {
  "use strict";

  // Bytes as they come, one at a time, into a buffer that doubles as it
  // fills: a list of numbers would take many times the memory.
  function collector(keep) {
    let bytes = new Uint8Array(keep ? 4096 : 0);
    let size = 0;
    return {
      put(c) {
        if (c === null) return;
        if (!keep) { size += 1; return; }
        if (size === bytes.length) {
          const grown = new Uint8Array(bytes.length * 2);
          grown.set(bytes);
          bytes = grown;
        }
        bytes[size++] = c & 0xff;
      },
      bytes() { return keep ? bytes.slice(0, size) : new Uint8Array(0); },
      size() { return size; },
    };
  }

  // Runs `factory`'s program with `args` in a folder holding `files` (name
  // to Uint8Array), standard input `stdin` (a Uint8Array, or none). Resolves
  // to {status, stdout, stderr, files}: the folder's files afterwards. With
  // `options.discard`, standard output is counted (stdoutSize) and not kept.
  async function runProgram(factory, args, files, stdin, options) {
    const stdout = collector(!(options && options.discard));
    const stderr = collector(true);
    const input = stdin || new Uint8Array(0);
    let at = 0;
    let status = null;
    const module = await factory({
      stdin: () => (at < input.length ? input[at++] : null),
      stdout: (c) => stdout.put(c),
      stderr: (c) => stderr.put(c),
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
    return { status, stdout: stdout.bytes(), stdoutSize: stdout.size(), stderr: stderr.bytes(),
             files: after };
  }

  exports.runProgram = runProgram;
})(typeof module !== "undefined" ? module.exports : (window.bbslistRunner = {}));

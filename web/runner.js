// Runs one of the programs, compiled to WebAssembly, as the command line
// runs it: a fresh instance each time, its files in an in-memory file
// system, every byte of standard output and standard error as written, and
// its exit status. The page and the tests under node share this file.
(function (exports) {
  "use strict";

  // Each program's WebAssembly is compiled once, and each run makes its
  // instance of that: a millisecond, where compiling it again took several.
  // The WebAssembly is the one the program's script holds, as a data: URL.
  const compiled = new Map();  // factory to a promise of its WebAssembly.Module, or null
  function compiledOf(factory) {
    if (!compiled.has(factory)) {
      const held = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(String(factory));
      const bytes = held && Uint8Array.from(atob(held[1]), (c) => c.charCodeAt(0));
      compiled.set(factory, bytes ? WebAssembly.compile(bytes).catch(() => null) : null);
    }
    return compiled.get(factory);
  }

  // A fresh instance of `factory`'s program, given `options`.
  async function instanceOf(factory, options) {
    const module = await compiledOf(factory);
    if (!module) return factory(options);
    let failed;
    const failure = new Promise((_, reject) => { failed = reject; });
    return Promise.race([failure, factory({
      ...options,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((made) => receive(made, module), failed);
        return {};
      },
    })]);
  }

  // Runs `factory`'s program with `args` in a folder holding `files` (name
  // to Uint8Array), standard input `stdin` (a Uint8Array, or none). Resolves
  // to {status, stdout, stderr, files}: the folder's files afterwards. With
  // `options.discard`, standard output is counted (stdoutSize) and not kept.
  // Standard input, output and error are files of the in-memory file
  // system, as a shell's redirections make them: their bytes pass in one
  // piece, never one call a byte.
  async function runProgram(factory, args, files, stdin, options) {
    let status = null;
    const module = await instanceOf(factory, {
      quit: (code, reason) => { status = code; throw reason; },
      print: () => {},
      printErr: () => {},
    });
    const { FS } = module;
    const streams = ["/.stdin", "/.stdout", "/.stderr"];
    FS.writeFile(streams[0], stdin || new Uint8Array(0));
    for (const fd of [0, 1, 2]) FS.close(FS.getStream(fd));
    FS.open(streams[0], "r");
    FS.open(streams[1], "w");
    FS.open(streams[2], "w");
    const folder = "/work";
    FS.mkdir(folder);
    FS.chdir(folder);
    for (const [name, bytes] of Object.entries(files || {})) {
      FS.writeFile(folder + "/" + name, bytes);
    }
    try {
      const returned = module.callMain(args);
      if (status === null) status = returned;
    } catch (e) {
      if (status === null) throw e;
    }
    const after = {};
    for (const name of FS.readdir(folder)) {
      if (name === "." || name === "..") continue;
      const path = folder + "/" + name;
      if (FS.isFile(FS.stat(path).mode)) after[name] = FS.readFile(path);
    }
    const discard = Boolean(options && options.discard);
    return { status, stdout: discard ? new Uint8Array(0) : FS.readFile(streams[1]),
             stdoutSize: FS.stat(streams[1]).size, stderr: FS.readFile(streams[2]),
             files: after };
  }

  exports.runProgram = runProgram;
})(typeof module !== "undefined" ? module.exports : (window.bbslistRunner = {}));

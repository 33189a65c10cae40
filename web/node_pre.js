// The replay tool under node: the host's files are seen under /host, and the tool starts in the
// folder node was started in, so file names on the command line mean what they mean in the shell.
// Plain `node cliffhop-replay.js` runs it, and whatever goes wrong is told in one line.

// An error node cannot place would print the line it came from: the whole minified program.
function cliffhopOneLine(e) {
  return String(e && e.message !== undefined ? e.message : e).split('\n')[0];
}
process.on('uncaughtException', function(e) {
  if (typeof ExitStatus !== 'undefined' && e instanceof ExitStatus)
    return;   // the tool's own exit, with its status
  console.error('cliffhop-replay: ' + cliffhopOneLine(e));
  process.exit(2);
});
process.on('unhandledRejection', function(e) {
  console.error('cliffhop-replay: ' + cliffhopOneLine(e));
  process.exit(2);
});

// The wasm beside this file, read rather than fetched: node's fetch takes no file paths.
Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'cliffhop-replay.wasm'));

Module['preRun'] = Module['preRun'] || [];
Module['arguments'] = process.argv.slice(2).map(function(a) {
  if (a.charAt(0) === '/')
    return '/host' + a;
  return a.indexOf('--data=/') === 0 ? '--data=/host' + a.substring(7) : a;
});
Module['preRun'].push(function() {
  // A link's target as the host has it, an absolute one under /host: the file system's own
  // reading takes it from the host's root and then looks for it beside the link.
  NODEFS.node_ops.readlink = function(node) {
    try {
      var target = require('fs').readlinkSync(NODEFS.realPath(node));
      return target.charAt(0) === '/' ? '/host' + target : target;
    } catch (e) {
      if (!e.code)
        throw e;
      throw new FS.ErrnoError(NODEFS.convertNodeCode(e));
    }
  };
  FS.mkdir('/host');
  FS.mount(NODEFS, { root: '/' }, '/host');
  var here = null, why = '';
  try {
    here = process.cwd();
    FS.chdir('/host' + here);
  } catch (e) {
    why = e.code;
    here = null;
  }
  // Started in a folder that cannot be named (removed, or deeper than a path may be), the tool
  // works in one it cannot name either, as the desktop's does: names given from there are refused.
  if (here === null)
    FS.currentPath = why === 'ERANGE' || why === 'ENAMETOOLONG' ? '/host/' + 'x'.repeat(4096) : '/removed';
  // The tool's own folder for the player's files stays in memory: it never writes to the host's.
  ENV['HOME'] = '/home/web_user';
});
// Names come back out as the shell knows them.
Module['print'] = function(text) { console.log(text.replace(/(^|[\s"'(])\/host(?=\/)/g, '$1')); };
Module['printErr'] = function(text) { console.error(text.replace(/(^|[\s"'(])\/host(?=\/)/g, '$1')); };

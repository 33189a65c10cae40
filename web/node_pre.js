// The replay tool under node: the host's files are seen under /host, and the tool starts in the
// folder node was started in, so file names on the command line mean what they mean in the shell.
Module['preRun'] = Module['preRun'] || [];
Module['arguments'] = process.argv.slice(2).map(function(a) { return a.charAt(0) === '/' ? '/host' + a : a; });
Module['preRun'].push(function() {
  FS.mkdir('/host');
  FS.mount(NODEFS, { root: '/' }, '/host');
  FS.chdir('/host' + process.cwd());
  // The tool's own folder for the player's files stays in memory: it never writes to the host's.
  ENV['HOME'] = '/home/web_user';
});
// Names come back out as the shell knows them.
Module['print'] = function(text) { console.log(text.replace(/(^|[\s"'(])\/host(?=\/)/g, '$1')); };
Module['printErr'] = function(text) { console.error(text.replace(/(^|[\s"'(])\/host(?=\/)/g, '$1')); };

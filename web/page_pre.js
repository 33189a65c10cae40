// The page's side of the game: the player's folder kept in the browser, the start screen that
// unlocks sound, keys, scaling, replay files in and out, and links that carry a replay.
var Cliffhop = (function() {
  var HOME = '/home/web_user';
  var PLAYER = HOME + '/.local/share/cliffhop';
  var started = false;
  var syncing = null;
  var syncAgain = false;
  // Whether this page writes the player's files to the browser's storage. A save makes the storage
  // a copy of the page's own files, so a page whose files could not be read, or a second page of
  // the game open beside the first (with the files as they were when it opened), must not save:
  // it would take away what the other one kept.
  var keeper = true;
  var $ = function(id) { return document.getElementById(id); };

  Module['canvas'] = $('screen');
  Module['print'] = function(text) { console.log(text); };
  Module['printErr'] = function(text) { console.warn(text); };
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function() {
    // The game's folder holds links to the game data beside the player's own files; only the
    // player's files go to the browser's storage.
    IDBFS.getLocalSet = function(mount, callback) {
      var entries = {};
      var real = function(p) { return p !== '.' && p !== '..'; };
      var under = function(root) { return function(p) { return PATH.join2(root, p); }; };
      var check = FS.readdir(mount.mountpoint).filter(real).map(under(mount.mountpoint));
      while (check.length) {
        var path = check.pop();
        var stat = FS.lstat(path);
        if (FS.isLink(stat.mode)) continue;
        if (FS.isDir(stat.mode)) check.push.apply(check, FS.readdir(path).filter(real).map(under(path)));
        entries[path] = { 'timestamp': stat.mtime };
      }
      callback(null, { type: 'local', entries: entries });
    };
    FS.mkdirTree(PLAYER);
    FS.mount(IDBFS, {}, PLAYER);
    addRunDependency('player-files');
    FS.syncfs(true, function(err) {
      if (err) {
        keeper = false;
        message('Your saved games could not be read: ' + err + '. Nothing is saved on this page, so they stay as they were.');
      }
      removeRunDependency('player-files');
    });
  });
  Module['onRuntimeInitialized'] = function() {
    $('start').textContent = 'Press a key or click to start';
    $('start').classList.add('ready');
    fit();
  };

  function message(text) {
    $('message').textContent = text || '';
  }

  function fit() {
    var room = $('stage').getBoundingClientRect();
    var k = Math.max(1, Math.floor(Math.min(window.innerWidth / 320, (window.innerHeight - room.top - 8) / 240)));
    var canvas = Module['canvas'];
    canvas.style.width = (320 * k) + 'px';
    canvas.style.height = (240 * k) + 'px';
    $('start').style.width = canvas.style.width;
    $('start').style.height = canvas.style.height;
  }

  function persist() {
    if (!started || !keeper) return Promise.resolve();
    Module._web_save_settings();
    if (syncing) {
      // A save already under way may have read the files before this change: one more follows it.
      syncAgain = true;
      return syncing;
    }
    syncing = new Promise(function(resolve) {
      FS.syncfs(false, function(err) {
        if (err) message('Your games could not be saved: ' + err);
        syncing = null;
        resolve();
        if (syncAgain) {
          syncAgain = false;
          persist();
        }
      });
    });
    return syncing;
  }

  // The one page that keeps the player's files: the first to start holds the lock while it lives.
  function takeKeeping() {
    if (!navigator.locks) return;
    navigator.locks.request('cliffhop-player-files', { ifAvailable: true }, function(lock) {
      if (!lock) {
        keeper = false;
        message('Cliffhop is open in another tab or window: games played here are not kept. Close this one and play there.');
        return;
      }
      return new Promise(function() {});   // held until the page goes
    });
  }

  // Strings for the game are put in its memory, not on its small stack: a link may be long.
  function withCStrings(strings, use) {
    var pointers = strings.map(function(s) {
      var size = lengthBytesUTF8(s) + 1;
      var p = Module._malloc(size);
      if (p) stringToUTF8(s, p, size);
      return p;
    });
    try {
      return pointers.indexOf(0) >= 0 ? 0 : use.apply(null, pointers);
    } finally {
      pointers.forEach(function(p) { if (p) Module._free(p); });
    }
  }

  function status() {
    return JSON.parse(UTF8ToString(Module._web_status()));
  }

  function playFile(path) {
    var ok = withCStrings([path], Module._web_play_replay) === 1;
    if (!ok) message('That file holds no replay Cliffhop can play.');
    return ok;
  }

  function playLink(link) {
    var path = '/tmp/link-replay';
    if (withCStrings([link, path], Module._web_replay_from_link) !== 1) {
      message('This link holds no replay Cliffhop can play. Your own games are as they were.');
      return false;
    }
    message('Playing the replay from the link.');
    return playFile(path);
  }

  function linkFor(path) {
    var base = location.href.split('#')[0];
    return withCStrings([path, base], function(p, b) { return UTF8ToString(Module._web_replay_link(p, b)); }) || '';
  }

  var TABLES = { cle: 'Classic Easy', clh: 'Classic Hard', are: 'Arcade Easy', arh: 'Arcade Hard',
                 ade: 'Adrenaline Easy', adh: 'Adrenaline Hard' };

  // Every replay the player has: the slots and the high-score tables' entries.
  function replays() {
    var list = [];
    var add = function(dir, name, title) {
      var path = dir + '/' + name;
      try { if (FS.isFile(FS.lstat(path).mode)) list.push({ path: path, name: name, title: title }); } catch (e) {}
    };
    for (var i = 0; i < 10; i++) add(PLAYER, 'replay' + i, 'Replay slot ' + i);
    try {
      FS.readdir(PLAYER + '/HiScore').sort().forEach(function(name) {
        var m = /^(cle|clh|are|arh|ade|adh)0([1-5])$/.exec(name);
        if (m) add(PLAYER + '/HiScore', name, TABLES[m[1]] + ', place ' + m[2]);
      });
    } catch (e) {}
    return list;
  }

  function download(entry) {
    var blob = new Blob([FS.readFile(entry.path)], { type: 'application/octet-stream' });
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = 'cliffhop-' + entry.name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }

  function copyLink(entry) {
    var link = linkFor(entry.path);
    if (!link) { message('That file holds no replay Cliffhop can play.'); return; }
    $('link').value = link;
    var done = function() { message('A link to ' + entry.title + ' is copied.'); };
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(link).then(done, function() { $('link').select(); message('Copy the link below.'); });
    else { $('link').select(); message('Copy the link below.'); }
  }

  var listed = null;
  function listFiles() {
    var list = replays();
    // Rebuilt only when the files change, so a button is never pulled away under the pointer.
    var now = list.map(function(e) { return e.path + ':' + FS.stat(e.path).mtime.getTime(); }).join(' ');
    if (now === listed) return;
    listed = now;
    var box = $('files');
    box.textContent = '';
    if (!list.length) { box.textContent = 'No replays yet: every game you play is recorded.'; return; }
    list.forEach(function(entry) {
      var row = document.createElement('div');
      row.className = 'file';
      row.dataset.path = entry.path;
      var name = document.createElement('span');
      name.textContent = entry.title;
      var get = document.createElement('button');
      get.textContent = 'Download';
      get.className = 'download';
      get.onclick = function() { download(entry); };
      var share = document.createElement('button');
      share.textContent = 'Copy a link to this replay';
      share.className = 'copy-link';
      share.onclick = function() { copyLink(entry); };
      row.append(name, get, share);
      box.appendChild(row);
    });
  }

  function openFile(file) {
    file.arrayBuffer().then(function(buffer) {
      var path = '/tmp/opened-replay';
      FS.writeFile(path, new Uint8Array(buffer));
      if (playFile(path)) message('Playing ' + file.name + '.');
      Module['canvas'].focus();
    });
  }

  function start() {
    if (started || !$('start').classList.contains('ready')) return;
    started = true;
    var Context = window.AudioContext || window.webkitAudioContext;
    window.cliffhopAudio = { context: Context ? new Context() : null };
    $('start').style.display = 'none';
    takeKeeping();
    Module.callMain([]);
    if (location.hash.indexOf('#r=') >= 0) playLink(location.hash);
    listFiles();
    setInterval(function() { persist(); listFiles(); }, 2000);
  }

  function key(event, down) {
    if (!started) {
      if (down) { start(); event.preventDefault(); }
      return;
    }
    if (event.target && event.target.tagName === 'INPUT') return;
    const text = event.key && event.key.length === 1 ? event.key.charCodeAt(0) : 0;
    if (Module._web_key(event.keyCode, event.location, down ? 1 : 0, event.altKey ? 1 : 0, text)) event.preventDefault();
  }

  window.addEventListener('keydown', function(e) { key(e, true); });
  window.addEventListener('keyup', function(e) { key(e, false); });
  window.addEventListener('blur', function() { if (started) Module._web_focus(0); });
  window.addEventListener('focus', function() { if (started) Module._web_focus(1); });
  window.addEventListener('resize', fit);
  window.addEventListener('pagehide', function() { if (started) Module._web_page_leaving(); persist(); });
  document.addEventListener('visibilitychange', function() { if (document.hidden) persist(); });
  window.addEventListener('hashchange', function() { if (started && location.hash.indexOf('#r=') >= 0) playLink(location.hash); });
  $('start').addEventListener('click', start);
  $('open').addEventListener('change', function() { if (this.files[0]) openFile(this.files[0]); this.value = ''; });
  $('refresh').addEventListener('click', function() { listed = null; listFiles(); });

  // For the page's own tests and for curious players: the game's state, and saving now.
  return { status: status, persist: persist, replays: replays, linkFor: linkFor, playLink: playLink,
           stopAtFrame: function(n) { Module._web_stop_at_frame(n); } };
})();

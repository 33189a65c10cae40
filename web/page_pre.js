// The page's side of the game: the player's folder kept in the browser, the start screen that
// unlocks sound, keys, touch and pads, replay files in and out, and links that carry a replay.
var Cliffhop = (function() {
  var HOME = '/home/web_user';
  var PLAYER = HOME + '/.local/share/cliffhop';
  // What the page could not save before it went, kept where a closing page can write at once.
  var PENDING_KEY = 'cliffhop-unsaved-files';
  var SCREEN = { TITLE: 1, PLAYING: 2, GAME_OVER: 3, SHIP_LOST: 6, NAME_ENTRY: 15, HIGH_SCORES: 16 };
  var ACTION = { THRUST: 0, TURN_LEFT: 1, TURN_RIGHT: 2, FINE_TURN: 3, BOMB: 4, PAUSE: 5, BACK: 6,
                 MENU_UP: 7, MENU_DOWN: 8 };
  var started = false;
  var syncing = null;
  var syncAgain = false;
  // Whether this page writes the player's files to the browser's storage. A save makes the storage
  // a copy of the page's own files, so a page whose files could not be read, or a second page of
  // the game open beside the first (with the files as they were when it opened), must not save:
  // it would take away what the other one kept. Not known (null) until the lock below answers.
  var keeper = null;
  // The player's files as the last finished save found them (path: time), and which of the saves
  // and of the notes left for the next page came last.
  var savedSet = null;
  var stamp = 0, pendingStamp = 0, savedStamp = 0;
  var openedBeforeStart = null;
  var $ = function(id) { return document.getElementById(id); };
  var canvas = $('screen');

  Module['canvas'] = canvas;
  Module['noAudioDecoding'] = true;   // the game decodes its own sounds from the files' bytes
  Module['print'] = function(text) { console.log(text); };
  Module['printErr'] = function(text) { console.warn(text); };
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function() {
    // The game's folder holds links to the game data beside the player's own files; only the
    // player's files go to the browser's storage.
    IDBFS.getLocalSet = function(mount, callback) {
      callback(null, { type: 'local', entries: localSet(mount.mountpoint) });
    };
    FS.mkdirTree(PLAYER);
    FS.mount(IDBFS, {}, PLAYER);
    addRunDependency('player-files');
    FS.syncfs(true, function(err) {
      if (err) {
        keeper = false;
        message('Your saved games could not be read: ' + err + '. Nothing is saved on this page, so they stay as they were.');
      } else {
        savedSet = timesOf(localSet(PLAYER));
        restorePending();
      }
      removeRunDependency('player-files');
    });
  });
  Module['onRuntimeInitialized'] = function() {
    $('start-text').textContent = openedBeforeStart ? 'Press a key or click to play ' + openedBeforeStart.name
                                                    : 'Press a key or click to start';
    $('progress').hidden = true;
    $('bytes').textContent = '';
    $('start').classList.add('ready');
  };

  function message(text) {
    $('message').textContent = text || '';
  }

  // --- the player's files: saved to the browser's storage, and never lost when the page goes ---

  function localSet(root) {
    var entries = {};
    var real = function(p) { return p !== '.' && p !== '..'; };
    var under = function(dir) { return function(p) { return PATH.join2(dir, p); }; };
    var check = FS.readdir(root).filter(real).map(under(root));
    while (check.length) {
      var path = check.pop();
      var stat = FS.lstat(path);
      if (FS.isLink(stat.mode)) continue;
      if (FS.isDir(stat.mode)) check.push.apply(check, FS.readdir(path).filter(real).map(under(path)));
      entries[path] = { 'timestamp': stat.mtime };
    }
    return entries;
  }

  function timesOf(set) {
    var times = {};
    Object.keys(set).forEach(function(p) { times[p] = set[p].timestamp.getTime(); });
    return times;
  }

  function persist() {
    if (!started || keeper !== true || !savedSet) return Promise.resolve();
    Module._web_save_settings();
    if (syncing) {
      // A save already under way may have read the files before this change: one more follows it.
      syncAgain = true;
      return syncing;
    }
    var mine = ++stamp;
    var set = timesOf(localSet(PLAYER));
    syncing = new Promise(function(resolve) {
      FS.syncfs(false, function(err) {
        if (err) message('Your games could not be saved: ' + err);
        else {
          savedSet = set;
          savedStamp = mine;
          // Everything a closing page left for us is in the storage now.
          if (savedStamp > pendingStamp) {
            try { localStorage.removeItem(PENDING_KEY); } catch (e) {}
          }
        }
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

  // The browser's storage takes its time, and a closing page has none: what the last save did not
  // take is written at once where the page can write in one go, and the next page puts it in place.
  function leaveUnsaved() {
    if (!started || keeper !== true || !savedSet) return;
    var now = timesOf(localSet(PLAYER));
    var files = {}, removed = [], any = false;
    Object.keys(now).forEach(function(p) {
      if (savedSet[p] === now[p]) return;
      var stat = FS.stat(p);
      files[p] = FS.isDir(stat.mode) ? { dir: true } : { time: now[p], bytes: toBase64(FS.readFile(p)) };
      any = true;
    });
    Object.keys(savedSet).forEach(function(p) { if (!(p in now)) { removed.push(p); any = true; } });
    try {
      if (any) {
        localStorage.setItem(PENDING_KEY, JSON.stringify({ files: files, removed: removed }));
        pendingStamp = ++stamp;
      }
    } catch (e) {
      console.warn('The files not yet saved could not be kept: ' + e);
    }
  }

  function restorePending() {
    var text = null;
    try { text = localStorage.getItem(PENDING_KEY); } catch (e) {}
    if (!text) return;
    var inside = function(p) { return typeof p === 'string' && p.indexOf(PLAYER + '/') === 0 && p.indexOf('/../') < 0; };
    try {
      var pending = JSON.parse(text);
      (pending.removed || []).filter(inside).forEach(function(p) {
        try { FS.unlink(p); } catch (e) {}
      });
      var files = pending.files || {};
      Object.keys(files).filter(inside).sort().forEach(function(p) {
        var f = files[p];
        if (f.dir) { FS.mkdirTree(p); return; }
        FS.mkdirTree(PATH.dirname(p));
        FS.writeFile(p, fromBase64(f.bytes));
        FS.utime(p, f.time, f.time);
      });
      // Saved to the storage by this page's first save, which then lets the note go.
      pendingStamp = ++stamp;
      savedSet = {};
    } catch (e) {
      console.warn('The files a closed page left could not be put back: ' + e);
    }
  }

  function toBase64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(text) {
    var s = atob(text);
    var bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  // A game that ends, a table entry made, a setting changed: saved at once, not at the next round.
  var lastSignature = '';
  function saveOnChange() {
    if (!started || keeper !== true || !savedSet) return;
    var now = timesOf(localSet(PLAYER));
    var signature = Object.keys(now).sort().map(function(p) { return p + ':' + now[p]; }).join(' ');
    if (signature !== lastSignature) {
      lastSignature = signature;
      persist();
    }
  }

  // The one page that keeps the player's files: the first to start holds the lock while it lives.
  function takeKeeping() {
    if (!navigator.locks) {
      if (keeper === null) keeper = true;
      return;
    }
    navigator.locks.request('cliffhop-player-files', { ifAvailable: true }, function(lock) {
      if (!lock) {
        keeper = false;
        message('Cliffhop is open in another tab or window: games played here are not kept. Close this one and play there.');
        return;
      }
      if (keeper === null) keeper = true;
      persist();
      return new Promise(function() {});   // held until the page goes
    });
  }

  // --- replays: played from files and links, listed, downloaded, shared ---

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
    else canvas.focus();
    return ok;
  }

  // 'checked', 'unchecked' (a link of the first form, which has no check) or '' (it holds none).
  function playLink(link) {
    var path = '/tmp/link-replay';
    var read = withCStrings([link, path], Module._web_replay_from_link);
    if (read !== 1 && read !== 2) {
      message('This link holds no replay Cliffhop can play: it may have been cut short or changed on the way. Your own games are as they were.');
      return '';
    }
    if (!playFile(path)) return '';
    message(read === 1 ? 'Playing the replay from the link.'
                       : 'Playing the replay from the link. It is a link of an older kind, which carries no check: it could not be checked, so it may not be the game that was sent.');
    return read === 1 ? 'checked' : 'unchecked';
  }

  function linkFor(path) {
    var base = location.href.split('#')[0];
    return withCStrings([path, base], function(p, b) { return UTF8ToString(Module._web_replay_link(p, b)); }) || '';
  }

  var TABLES = { cle: 'Classic Easy', clh: 'Classic Hard', are: 'Arcade Easy', arh: 'Arcade Hard',
                 ade: 'Adrenaline Easy', adh: 'Adrenaline Hard' };
  var MODES = { 1: 'Classic', 2: 'Arcade', 3: 'Adrenaline' };

  // Every replay the player has: the slots and the high-score tables' entries.
  function replays() {
    var list = [];
    var add = function(dir, name, title, file) {
      var path = dir + '/' + name;
      try { if (FS.isFile(FS.lstat(path).mode)) list.push({ path: path, name: name, title: title, file: file }); } catch (e) {}
    };
    for (var i = 0; i < 10; i++) add(PLAYER, 'replay' + i, 'Replay slot ' + i, 'replay' + i + '.cliffhop-replay');
    try {
      FS.readdir(PLAYER + '/HiScore').sort().forEach(function(name) {
        var m = /^(cle|clh|are|arh|ade|adh)0([1-5])$/.exec(name);
        if (m) add(PLAYER + '/HiScore', name, TABLES[m[1]] + ', place ' + m[2],
                   TABLES[m[1]].toLowerCase().replace(' ', '-') + '-' + m[2] + '.cliffhop-replay');
      });
    } catch (e) {}
    return list;
  }

  function infoOf(path) {
    var text = withCStrings([path], function(p) { return UTF8ToString(Module._web_replay_info(p)); });
    return text ? JSON.parse(text) : null;
  }

  function download(entry) {
    var blob = new Blob([FS.readFile(entry.path)], { type: 'application/octet-stream' });
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = entry.file;
    a.click();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 1000);
  }

  function copyLink(entry) {
    var link = linkFor(entry.path);
    if (!link) { message('That file holds no replay Cliffhop can play.'); return; }
    shareLink(link, entry.title);
  }

  // The link copied, and shown in the box below the list for a browser that lets no page copy.
  function shareLink(link, what) {
    $('link').value = link;
    var done = function() { message('A link to ' + what + ' is copied.'); };
    var select = function() { $('link').focus(); $('link').select(); message('Copy the link to ' + what + ' from the box below the list.'); };
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(link).then(done, select);
    else select();
  }

  function button(text, label, cls, act) {
    var b = document.createElement('button');
    b.textContent = text;
    b.className = cls;
    b.setAttribute('aria-label', label);
    b.onclick = act;
    return b;
  }

  var listed = null;
  function listFiles() {
    var list = replays();
    // Rebuilt only when the files change, so a button is never pulled away under the pointer.
    var now = list.map(function(e) { return e.path + ':' + FS.stat(e.path).mtime.getTime(); }).join(' ');
    if (now === listed) return;
    listed = now;
    var box = $('files');
    var focused = document.activeElement && box.contains(document.activeElement) ? document.activeElement.getAttribute('aria-label') : null;
    box.textContent = '';
    if (!list.length) {
      var none = document.createElement('li');
      none.textContent = 'No replays yet: every game you play is recorded.';
      box.appendChild(none);
      return;
    }
    list.forEach(function(entry) {
      var info = infoOf(entry.path);
      var row = document.createElement('li');
      row.className = 'file';
      row.dataset.path = entry.path;
      var what = document.createElement('span');
      what.className = 'what';
      what.textContent = entry.title;
      var about = document.createElement('span');
      about.className = 'about';
      var when = FS.stat(entry.path).mtime;
      about.textContent = info
        ? [(MODES[info.mode] || 'Mode ' + info.mode) + ' ' + (info.skill ? 'Hard' : 'Easy'),
           'score ' + info.score, 'height ' + info.height, info.name ? info.name : 'no name',
           when.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' })].join(', ')
        : 'no replay Cliffhop can play';
      row.append(what, about,
                 button('Watch', 'Watch ' + entry.title, 'watch', function() { playFile(entry.path); }),
                 button('Download', 'Download ' + entry.title, 'download', function() { download(entry); }),
                 button('Copy a link', 'Copy a link to ' + entry.title, 'copy-link', function() { copyLink(entry); }));
      box.appendChild(row);
    });
    if (focused) {
      var again = box.querySelector('[aria-label="' + focused + '"]');
      if (again) again.focus();
    }
  }

  function openFile(file) {
    file.arrayBuffer().then(function(buffer) {
      if (!started) {
        // Played as soon as the game starts: the browser lets it make sound only after a key or click.
        openedBeforeStart = { name: file.name, bytes: new Uint8Array(buffer) };
        afterStart = null;
        if ($('start').classList.contains('ready')) $('start-text').textContent = 'Press a key or click to play ' + file.name;
        message(file.name + ' plays when the game starts: press a key or click the game.');
        return;
      }
      var path = '/tmp/opened-replay';
      FS.writeFile(path, new Uint8Array(buffer));
      if (playFile(path)) message('Playing ' + file.name + '.');
    });
  }

  function hashHoldsLink() {
    return location.hash.length > 1;
  }

  // A link to a world table's game names it; any other carries its replay.
  function openHash() {
    if (/^#world=/.test(location.hash) && window.CliffhopWorld) CliffhopWorld.openLink(location.hash);
    else playLink(location.hash);
  }

  // What the player asked of the page before the game started (a world table's game to watch or
  // race) is done as it starts: the browser lets it make sound only after a key or click.
  var afterStart = null;
  function whenStarted(what, act) {
    if (started) { act(); return; }
    afterStart = { act: act };
    openedBeforeStart = null;
    if ($('start').classList.contains('ready')) $('start-text').textContent = 'Press a key or click to ' + what;
    message('The game will ' + what + ' when it starts: press a key or click the game.');
  }

  // --- start, focus and keys ---

  function start() {
    if (started || !$('start').classList.contains('ready')) return;
    started = true;
    var Context = window.AudioContext || window.webkitAudioContext;
    window.cliffhopAudio = { context: Context ? new Context() : null };
    $('start').style.display = 'none';
    takeKeeping();
    Module.callMain([]);
    canvas.focus();
    if (afterStart) {
      afterStart.act();
      afterStart = null;
    } else if (openedBeforeStart) {
      FS.writeFile('/tmp/opened-replay', openedBeforeStart.bytes);
      if (playFile('/tmp/opened-replay')) message('Playing ' + openedBeforeStart.name + '.');
      openedBeforeStart = null;
    } else if (hashHoldsLink()) {
      openHash();
    }
    listFiles();
    lastSignature = '';
    setInterval(function() { persist(); listFiles(); }, 2000);
    touch.begin();
    CliffhopPage.loadMusic(function() { musicInjected = true; });
    requestAnimationFrame(everyRepaint);
  }

  // The music's package puts its files in place and lets its run dependencies go: then the game
  // lists the tracks.
  var musicInjected = false, musicHere = false;
  Module['monitorRunDependencies'] = function(left) {
    if (musicInjected && !musicHere && left === 0 && Module._web_music_arrived) {
      musicHere = true;
      Module._web_music_arrived();
    }
  };

  function everyRepaint() {
    var s = status();
    saveOnChange();
    touch.follow(s);
    pads.poll(s);
    if (window.CliffhopWorld) CliffhopWorld.follow(s);
    requestAnimationFrame(everyRepaint);
  }

  function isFullScreenKey(e) {
    return e.key === 'F11' || (e.altKey && e.key === 'Enter');
  }

  function toggleFullScreen() {
    var stage = $('stage');
    if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
    else if (stage.requestFullscreen) stage.requestFullscreen().then(function() { canvas.focus(); }, function() {});
  }

  // The game's keys, only while it has the focus. Tab always moves on to the page's controls.
  function gameKey(event, down) {
    if (!started || event.key === 'Tab' || isFullScreenKey(event)) return;
    if (down && status().screenState === SCREEN.TITLE) {
      Module._web_skip_title();
      event.preventDefault();
      return;
    }
    var text = event.key && event.key.length === 1 ? event.key.charCodeAt(0) : 0;
    if (Module._web_key(event.keyCode, event.location, down ? 1 : 0, event.altKey ? 1 : 0, text)) event.preventDefault();
  }

  canvas.addEventListener('keydown', function(e) { gameKey(e, true); });
  canvas.addEventListener('keyup', function(e) { gameKey(e, false); });
  canvas.addEventListener('focus', function() { if (started) Module._web_focus(1); });
  canvas.addEventListener('blur', function() { if (started) Module._web_focus(0); });
  canvas.addEventListener('pointerdown', function() {
    if (started && status().screenState === SCREEN.TITLE) Module._web_skip_title();
  });
  window.addEventListener('keydown', function(e) {
    if (isFullScreenKey(e)) {
      e.preventDefault();
      if (started) toggleFullScreen();
      return;
    }
    var onControl = e.target && e.target !== document.body && e.target !== canvas && e.target.id !== 'start';
    if (!started) {
      if (!onControl && !e.ctrlKey && !e.metaKey && e.key !== 'Tab') { start(); e.preventDefault(); }
      return;
    }
    if (e.key === 'Escape' && e.target !== canvas && !(e.target && e.target.id === 'name-input')) {
      canvas.focus();
      e.preventDefault();
    }
  });
  window.addEventListener('blur', function() { if (started && document.activeElement === canvas) Module._web_focus(0); });
  window.addEventListener('focus', function() { if (started && document.activeElement === canvas) Module._web_focus(1); });
  window.addEventListener('pagehide', function() {
    if (!started) return;
    Module._web_page_leaving();
    leaveUnsaved();
    persist();
  });
  document.addEventListener('visibilitychange', function() {
    if (document.hidden && started) {
      Module._web_save_settings();
      leaveUnsaved();
      persist();
    }
  });
  window.addEventListener('hashchange', function() { if (started && hashHoldsLink()) openHash(); });
  $('start').addEventListener('click', start);
  $('open-button').addEventListener('click', function() { $('open').click(); });
  $('open').addEventListener('change', function() { if (this.files[0]) openFile(this.files[0]); this.value = ''; });
  $('refresh').addEventListener('click', function() { listed = null; listFiles(); });
  $('fullscreen').addEventListener('click', toggleFullScreen);

  // --- touch: buttons for the thumbs over the stage, and the phone's own keyboard for a name ---

  var touch = (function() {
    var box = $('touch');
    var buttons = {};
    Array.prototype.forEach.call(box.querySelectorAll('button'), function(b) { buttons[b.dataset.touch] = b; });
    var on = false, flying = null, naming = false, told = false;
    var held = {};   // button name: the action it holds

    function actionOf(name) {
      switch (name) {
      case 'left': return ACTION.TURN_LEFT;
      case 'right': return ACTION.TURN_RIGHT;
      case 'up': return ACTION.MENU_UP;
      case 'down': return ACTION.MENU_DOWN;
      case 'thrust': return ACTION.THRUST;
      default: return flying ? ACTION.PAUSE : ACTION.BACK;
      }
    }
    function press(name, down) {
      var b = buttons[name];
      if (down) {
        if (name in held) return;
        held[name] = actionOf(name);
        b.classList.add('held');
        if (started && status().screenState === SCREEN.TITLE) Module._web_skip_title();
        else if (started) Module._web_action(held[name], 1);
      } else {
        if (!(name in held)) return;
        if (started) Module._web_action(held[name], 0);
        delete held[name];
        b.classList.remove('held');
      }
    }
    Object.keys(buttons).forEach(function(name) {
      var b = buttons[name];
      b.addEventListener('pointerdown', function(e) {
        e.preventDefault();   // the game keeps the focus
        if (b.setPointerCapture) try { b.setPointerCapture(e.pointerId); } catch (x) {}
        press(name, true);
      });
      ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function(type) {
        b.addEventListener(type, function() { press(name, false); });
      });
      b.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    });

    function enable() {
      if (on) return;
      on = true;
      document.body.classList.add('touch');
      box.hidden = false;
      CliffhopPage.fit();
      if (!told) {
        told = true;
        var seen = false;
        try { seen = localStorage.getItem('cliffhop-touch-told') === '1'; localStorage.setItem('cliffhop-touch-told', '1'); } catch (e) {}
        if (!seen)
          message('On this touch screen the round buttons play the game: \u25C0 and \u25B6 turn, \u25B2 thrusts, II pauses. ' +
                  'In the menus \u25B2 and \u25BC move, \u25C0 and \u25B6 change a value, OK chooses and \u21A9 goes back.');
      }
    }

    // Where the buttons go: beside the picture when the screen is wide, below it when it is tall.
    function place(r) {
      if (!on) return;
      var B = 60, gap = 6;
      var pos = function(name, x, y, size) {
        var s = buttons[name].style;
        s.left = (x - size / 2) + 'px';
        s.top = (y - size / 2) + 'px';
        s.width = s.height = size + 'px';
      };
      var padX, padY, fireX, fireY;
      if (r.wide) {
        padX = Math.max(B * 1.5 + 8, r.left / 2);
        padY = r.top + r.height / 2;
        fireX = Math.min(r.stageWidth - B * 1.5 - 8, r.left + r.width + (r.stageWidth - r.left - r.width) / 2);
        fireY = padY;
      } else {
        padX = B * 1.5 + 16;
        padY = r.top + r.height + gap + B * 1.5 + 4;
        fireX = r.stageWidth - B * 1.2 - 16;
        fireY = padY;
      }
      pos('left', padX - B - gap, padY, B);
      pos('right', padX + B + gap, padY, B);
      pos('up', padX, padY - B - gap, B);
      pos('down', padX, padY + B + gap, B);
      pos('thrust', fireX, fireY + B * 0.4, B * 1.4);
      pos('pause', fireX, fireY - B * 0.95, B * 0.9);
      var name = $('name-box').style;
      name.left = Math.max(4, r.left + r.width / 2 - 110) + 'px';
      name.top = (r.top + r.height * 0.62) + 'px';
    }

    // The buttons follow the screen: turning and thrust in flight, moving and choosing in the menus.
    function follow(s) {
      if (!on) return;
      var flyingNow = (s.screenState === SCREEN.PLAYING || s.screenState === SCREEN.SHIP_LOST) && s.paused === 0;
      if (flyingNow !== flying) {
        flying = flyingNow;
        buttons.up.hidden = buttons.down.hidden = flying;
        buttons.thrust.textContent = flying ? '\u25B2' : 'OK';
        buttons.thrust.setAttribute('aria-label', flying ? 'Thrust' : 'Choose');
        buttons.pause.textContent = flying ? 'II' : '\u21A9';
        buttons.pause.setAttribute('aria-label', flying ? 'Pause' : 'Back');
      }
      var namingNow = s.screenState === SCREEN.NAME_ENTRY;
      if (namingNow !== naming) {
        naming = namingNow;
        nameBox(naming, s.name);
      }
    }

    // The name for a table place, typed with the phone's keyboard: what the box holds is typed into
    // the game's name page as keys would type it.
    var typed = '';
    function nameBox(show, name) {
      var form = $('name-box'), input = $('name-input');
      form.hidden = !show;
      if (!show) return;
      typed = name || '';
      input.value = typed;
      input.focus();
    }
    function typeKey(code, character) {
      Module._web_key(code, 0, 1, 0, character);
      Module._web_key(code, 0, 0, 0, character);
    }
    $('name-input').addEventListener('input', function() {
      var want = this.value.replace(/[^A-Za-z0-9 \-]/g, '').slice(0, 8);
      if (want !== this.value) this.value = want;
      var same = 0;
      while (same < typed.length && same < want.length && typed[same] === want[same]) same++;
      for (var i = typed.length; i > same; i--) typeKey(8, 0);
      for (var j = same; j < want.length; j++) {
        var c = want[j];
        var code = c === ' ' ? 32 : c === '-' ? 189 : c.toUpperCase().charCodeAt(0);
        typeKey(code, c.charCodeAt(0));
      }
      typed = want;
    });
    $('name-box').addEventListener('submit', function(e) {
      e.preventDefault();
      typeKey(13, 0);
      $('name-input').blur();
      canvas.focus();
    });

    function begin() {
      if (navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(pointer: coarse)').matches)) enable();
      window.addEventListener('touchstart', enable, { passive: true });
    }
    return { begin: begin, follow: follow, place: place, enabled: function() { return on; } };
  })();
  window.CliffhopTouch = touch;

  // --- pads: the browser's first gamepad, read every repaint and handed to the game as it is ---
  var pads = (function() {
    // The standard mapping's buttons (A B X Y, shoulders, triggers, back, start, sticks, d-pad up
    // down left right, guide) as the game numbers its standard buttons (SDL's game controller
    // order); -1: none. A pad of no known mapping hands over its own numbers.
    var STANDARD = [0, 1, 2, 3, 9, 10, -1, -1, 4, 6, 7, 8, 11, 12, 13, 14, 5];
    var last = '', swallowed = false;
    function poll() {
      var list = navigator.getGamepads ? navigator.getGamepads() : [];
      var pad = null;
      for (var i = 0; list && i < list.length && !pad; i++) if (list[i] && list[i].connected) pad = list[i];
      var mask = 0, x = 0, y = 0;
      if (pad) {
        pad.buttons.forEach(function(b, n) {
          var id = pad.mapping === 'standard' ? STANDARD[n] : n;
          if (id !== undefined && id >= 0 && id < 32 && (b.pressed || b.value > 0.5)) mask |= 1 << id;
        });
        x = Math.round((pad.axes[0] || 0) * 32767);
        y = Math.round((pad.axes[1] || 0) * 32767);
      }
      // A press that skips the title is that and nothing more: the pad reads as let go until it is.
      if (pad && mask && status().screenState === SCREEN.TITLE) {
        Module._web_skip_title();
        swallowed = true;
      }
      if (swallowed && !mask) swallowed = false;
      if (swallowed) mask = 0;
      var now = (pad ? 1 : 0) + ' ' + mask + ' ' + x + ' ' + y;
      if (now === last) return;
      last = now;
      // 1: a pad of the standard mapping, its buttons the game's standard ones; 2: any other, its own.
      Module._web_pad(pad ? (pad.mapping === 'standard' ? 1 : 2) : 0, mask, x, y);
    }
    return { poll: poll };
  })();

  // For the page's own tests and for curious players: the game's state, and saving now.
  return { status: status, persist: persist, replays: replays, linkFor: linkFor, playLink: playLink,
           infoOf: infoOf, touchOn: function() { return touch.enabled(); },
           playFile: playFile, message: message, whenStarted: whenStarted, withCStrings: withCStrings,
           button: button, shareLink: shareLink,
           playerFolder: PLAYER, SCREEN: SCREEN,
           stopAtFrame: function(n) { Module._web_stop_at_frame(n); } };
})();

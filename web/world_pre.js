// The page's world table, when the server that sends the page keeps one (cliffhop-server): its six
// tables, an entry watched, raced or linked, and the player's last game sent to be ranked.
var CliffhopWorld = (function() {
  var $ = function(id) { return document.getElementById(id); };
  var MODES = { 1: 'classic', 2: 'arcade', 3: 'adrenaline' };
  var SKILLS = { 0: 'easy', 1: 'hard' };
  var ID = /^[0-9a-f]{64}$/;
  // Asked of the server with a deadline each: a server that never answers leaves a message, not a
  // page waiting for ever.
  var ANSWER_MS = 15000;
  // A sent game is asked after this many times at most, each wait longer than the one before
  // (about a minute and a half in all): the server plays a game in well under a second.
  var POLL_TRIES = 20, POLL_FIRST_MS = 250, POLL_LONGEST_MS = 8000;
  var here = null;   // null: not known yet; true: the page's server keeps a world table
  var shown = [];    // the entries of the table on the page
  var last = null;   // the player's last finished game: { bytes, mode, skill, score, height, name, sent }
  var inGame = false, gameSlot = -1, slotTimeBefore = 0, ending = false;

  function title(mode, skill) {
    var t = mode + ' ' + skill;
    return t.replace(/\b[a-z]/g, function(c) { return c.toUpperCase(); });
  }

  function ask(address, options) {
    var o = options || {};
    var abort = window.AbortController ? new AbortController() : null;
    var timer = abort ? setTimeout(function() { abort.abort(); }, ANSWER_MS) : null;
    if (abort) o.signal = abort.signal;
    o.cache = 'no-store';
    return fetch(address, o).then(function(response) {
      if (timer) clearTimeout(timer);
      return response;
    }, function(e) {
      if (timer) clearTimeout(timer);
      throw new Error(e && e.name === 'AbortError' ? 'the server did not answer' : 'the server could not be reached');
    });
  }

  function json(response) {
    var type = response.headers.get('Content-Type') || '';
    if (!/json/.test(type)) return Promise.reject(new Error('the server answered ' + response.status));
    return response.json();
  }

  // What the server said, in its own words when it gave any.
  function refusal(response) {
    return json(response).then(function(body) {
      return body && (body.reason || body.error) || 'the server answered ' + response.status;
    }, function() {
      return 'the server answered ' + response.status + (response.status === 429 ? ': too many requests, try again shortly' : '');
    });
  }

  function dateOf(text) {
    var d = new Date(text);
    return isNaN(d) ? String(text || '') : d.toLocaleDateString(undefined, { dateStyle: 'medium' });
  }

  // --- the table on the page ---

  function chosen() {
    var v = $('world-table').value.split('/');
    return { mode: v[0], skill: v[1] };
  }

  function showTable() {
    var t = chosen();
    var wanted = $('world-table').value;
    $('world-state').textContent = 'Loading the ' + title(t.mode, t.skill) + ' table\u2026';
    return ask('api/tables/' + wanted + '?limit=100').then(function(response) {
      if (!response.ok) return refusal(response).then(function(why) { throw new Error(why); });
      return json(response);
    }).then(function(table) {
      if ($('world-table').value !== wanted) return;   // another table was chosen meanwhile
      fill(t, table.entries || []);
    }).catch(function(e) {
      if ($('world-table').value === wanted) $('world-state').textContent = 'The table could not be read: ' + e.message + '.';
    });
  }

  function fill(t, entries) {
    var body = $('world-entries').tBodies[0];
    var focused = document.activeElement && body.contains(document.activeElement) ? document.activeElement.getAttribute('aria-label') : null;
    shown = entries;
    body.textContent = '';
    $('world-caption').textContent = title(t.mode, t.skill) + ': the best game of each name, every one played by the server';
    $('world-state').textContent = entries.length ? '' : 'No game in the ' + title(t.mode, t.skill) + ' table yet.';
    entries.forEach(function(e) {
      var game = { id: e.id, mode: t.mode, skill: t.skill, name: e.name, rank: e.rank };
      var who = 'rank ' + e.rank + ', ' + (e.name || 'no name') + ', ' + title(t.mode, t.skill);
      var row = document.createElement('tr');
      row.dataset.id = e.id;
      [[e.rank, 'number'], [e.name, 'name'], [e.score, 'number'], [e.height, 'number'], [dateOf(e.submitted), 'date']]
        .forEach(function(c) {
          var cell = document.createElement('td');
          cell.className = c[1];
          cell.textContent = c[0];
          row.appendChild(cell);
        });
      var actions = document.createElement('td');
      actions.className = 'actions';
      var button = Cliffhop.button;
      actions.append(button('Watch', 'Watch ' + who, 'watch', function() { watch(game); }),
                     button('Race', 'Race ' + who, 'race', function() { race(game); }),
                     button('Copy link', 'Copy a link to ' + who, 'copy-link', function() { copyLink(game); }));
      row.appendChild(actions);
      body.appendChild(row);
    });
    if (focused) {
      var again = body.querySelector('[aria-label="' + focused + '"]');
      if (again) again.focus();
    }
  }

  // --- an entry watched, raced, linked ---

  function about(game) {
    return (game.name || 'no name') + '\u2019s game' + (game.rank ? ' (rank ' + game.rank + ', ' : ' (') +
           title(game.mode, game.skill) + ')';
  }

  // The entry's replay, written where the game reads it.
  function fetchReplay(game, path) {
    return ask('api/games/' + game.id + '/replay').then(function(response) {
      if (!response.ok) return refusal(response).then(function(why) { throw new Error(why); });
      return response.arrayBuffer();
    }).then(function(buffer) {
      FS.writeFile(path, new Uint8Array(buffer));
      return path;
    });
  }

  function watch(game) {
    Cliffhop.whenStarted('play ' + about(game), function() {
      fetchReplay(game, '/tmp/world-replay').then(function(path) {
        if (Cliffhop.playFile(path)) Cliffhop.message('Playing ' + about(game) + ' from the world table.');
      }, function(e) {
        Cliffhop.message(about(game) + ' could not be fetched: ' + e.message + '.');
      });
    });
  }

  function race(game) {
    Cliffhop.whenStarted('race ' + about(game), function() {
      // Its own file: the ghost reads it as its game starts, whatever is watched meanwhile.
      fetchReplay(game, '/tmp/world-race').then(function(path) {
        if (Cliffhop.withCStrings([path], Module._web_race) === 1) {
          Cliffhop.message('Racing ' + about(game) + ': its ship flies beside yours as the ghost.');
          $('screen').focus();
        } else {
          Cliffhop.message('That file holds no replay Cliffhop can play.');
        }
      }, function(e) {
        Cliffhop.message(about(game) + ' could not be fetched: ' + e.message + '.');
      });
    });
  }

  function linkTo(game) {
    return location.href.split('#')[0] + '#world=' + game.id;
  }

  function copyLink(game) {
    Cliffhop.shareLink(linkTo(game), about(game));
  }

  // A link '#world=ID': the entry is asked of the server, then played.
  function openLink(hash) {
    var id = hash.replace(/^#world=/, '');
    if (!ID.test(id)) {
      Cliffhop.message('This link names no game of a world table: it may have been cut short or changed on the way.');
      return;
    }
    known.then(function() {
      if (!here) {
        Cliffhop.message('This link is to a game of a world table, and this page is served without one.');
        return;
      }
      ask('api/games/' + id).then(function(response) {
        if (!response.ok) return refusal(response).then(function(why) { throw new Error(why); });
        return json(response);
      }).then(function(g) {
        if (g.state !== 'verified') throw new Error(g.state === 'rejected' ? 'the table refused it: ' + g.reason : 'it is not played yet');
        watch({ id: id, mode: g.mode, skill: g.skill, name: g.name, rank: 0 });
      }).catch(function(e) {
        Cliffhop.message('The game this link names could not be played: ' + e.message + '.');
      });
    });
  }

  // --- the player's last game, sent when the player asks ---

  // Called at every repaint with the game's state: a live game that ends and was recorded (its
  // slot's file written since it began) is offered for sending once its name is given.
  function follow(s) {
    var S = Cliffhop.SCREEN;
    var live = (s.screenState === S.PLAYING || s.screenState === S.SHIP_LOST) && s.playMode === 1;
    if (live && !inGame) {
      inGame = true;
      ending = false;
      gameSlot = s.slot;
      slotTimeBefore = slotTime(gameSlot);
    } else if (!live && inGame) {
      inGame = false;
      ending = true;
    }
    if (ending && s.screenState !== S.NAME_ENTRY) {
      ending = false;
      var path = Cliffhop.playerFolder + '/replay' + gameSlot;
      if (slotTime(gameSlot) !== slotTimeBefore) offer(path);
    }
  }

  function slotTime(slot) {
    try { return FS.stat(Cliffhop.playerFolder + '/replay' + slot).mtime.getTime(); } catch (e) { return 0; }
  }

  function offer(path) {
    var info = Cliffhop.infoOf(path);
    if (!info || !MODES[info.mode]) return;
    last = { bytes: FS.readFile(path), mode: MODES[info.mode], skill: SKILLS[info.skill] || 'easy',
             score: info.score, height: info.height, name: info.name, sent: false };
    $('send-game').textContent = 'Your last game: ' + title(last.mode, last.skill) + ', score ' + last.score +
                                 ', height ' + last.height + ', ' + (last.name || 'no name') + '.';
    $('send-button').disabled = false;
    $('send-state').textContent = '';
    $('send').hidden = !here;
  }

  function said(text) {
    $('send-state').textContent = text;
  }

  function send() {
    var game = last;
    if (!game || game.sent) return;
    game.sent = true;
    $('send-button').disabled = true;
    said('Sending\u2026');
    ask('api/games', { method: 'POST', body: game.bytes, headers: { 'Content-Type': 'application/x-cliffhop-replay' } })
      .then(function(response) {
        // Refused: a file that is no game the table takes (400) or too big for one (413). Anything
        // else (busy, down) leaves the game to be sent again.
        if (response.status === 400 || response.status === 413)
          return refusal(response).then(function(why) { throw { refused: why }; });
        if (response.status === 429)
          throw new Error('the world table is busy; it asks for ' + (response.headers.get('Retry-After') || 'a few') + ' s');
        if (response.status !== 200 && response.status !== 202)
          return refusal(response).then(function(why) { throw new Error(why); });
        return json(response);
      }).then(function(answer) {
        return settle(game, answer, 0, POLL_FIRST_MS);
      }).catch(function(e) {
        if (e && e.refused !== undefined) said('Refused by the world table: ' + e.refused + '.');
        else {
          said('Not sent: ' + (e && e.message || e) + '. Try again later.');
          if (game === last) { game.sent = false; $('send-button').disabled = false; }
        }
      });
  }

  // Pending until the server has played the game; asked again after longer and longer waits.
  function settle(game, g, tries, wait) {
    if (g.state === 'verified') return rankOf(game, g.id);
    if (g.state === 'rejected') { said('Refused by the world table: ' + (g.reason || 'no reason given') + '.'); return; }
    if (tries >= POLL_TRIES) {
      said('Sent, and still waiting to be played by the server: look for it in the table later.');
      return;
    }
    said('Sent: pending, the server is playing it\u2026');
    return new Promise(function(r) { setTimeout(r, wait); }).then(function() {
      return ask('api/games/' + g.id);
    }).then(function(response) {
      if (response.status === 429) return g;   // asked too often: the same again, later
      if (!response.ok) return refusal(response).then(function(why) { throw new Error(why); });
      return json(response);
    }).then(function(next) {
      return settle(game, next, tries + 1, Math.min(POLL_LONGEST_MS, wait * 2));
    });
  }

  // The rank the verified game has in its table: as the table shows it (each name's best), or among
  // every game when its name has a better one there.
  function rankOf(game, id) {
    var table = 'api/tables/' + game.mode + '/' + game.skill + '?limit=1000';
    var find = function(address) {
      return ask(address).then(json).then(function(t) {
        return (t.entries || []).filter(function(e) { return e.id === id; })[0] || null;
      });
    };
    return find(table).then(function(e) {
      if (e) return { rank: e.rank, best: true };
      return find(table + '&all=1').then(function(a) { return a ? { rank: a.rank, best: false } : null; });
    }).then(function(r) {
      var t = title(game.mode, game.skill);
      if (!r) said('Verified by the world table; it is below the first 1000 of ' + t + '.');
      else if (r.best) said('Verified: rank ' + r.rank + ' in the ' + t + ' table.');
      else said('Verified: rank ' + r.rank + ' of all games in ' + t + '; the table shows ' + (game.name || 'this name') +
                '\u2019s better game.');
      if ($('world-table').value === game.mode + '/' + game.skill) showTable();
    });
  }

  // --- is there a world table here? ---

  // Asked once as the page opens: a plain static server has no API, and the page then works as
  // it always did, saying so in one quiet line.
  var known = ask('api/tables/classic/easy?limit=1').then(function(response) {
    if (!response.ok) return null;
    return json(response).catch(function() { return null; });
  }, function() { return null; }).then(function(table) {
    here = !!(table && Array.isArray(table.entries));
    if (!here) {
      $('world-none').textContent = 'No world table here: this page is served without one, so your games stay in this browser.';
      $('world-none').hidden = false;
      return;
    }
    $('world').hidden = false;
    if (last) $('send').hidden = false;
    showTable();
  });

  $('world-table').addEventListener('change', showTable);
  $('world-refresh').addEventListener('click', showTable);
  $('send-button').addEventListener('click', send);

  // For the page and its own tests: following the game, links, and a replay file offered to send.
  return { follow: follow, openLink: openLink, offer: offer, here: function() { return here; },
           shown: function() { return shown; } };
})();

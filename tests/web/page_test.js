// The browser build in Debian's Chromium, headless, served from 127.0.0.1, tried as its players would:
//  - a game by keys to its table, still there after a reload; the replay recorded in the page;
//  - every finished game kept when the tab closes or reloads 0.5, 2 and 5 s after its end, on the
//    name page and after it;
//  - links: one character changed anywhere in one plays nothing; a link of the first form plays
//    and says it could not be checked; a replay carried in a link played to its end, a frame of it
//    beside the desktop's picture;
//  - the replay controls on a replay from a file and from a link; a file opened before the first key;
//  - touch alone at 390 x 844 and 844 x 390; a gamepad; the keyboard's focus rules, the accessibility
//    tree and axe-core; loading (a failed file, the music after the game, the favicon, no jump);
//    sharp pixels at device pixel ratios 1.25 and 1.5, and in full screen;
//  - the world table: from this plain static server none, said in one quiet line; served by a real
//    cliffhop-server (CLIFFHOP_SERVER, with CLIFFHOP_SERVER_DATA its game data), a game sent by the
//    desktop (CLIFFHOP_WORLD_GAME, a Classic Easy replay) is in the table, watched, raced and linked;
//    the race flown to its end, sent and ranked; a game of changed physics refused with the reason.
//
//   node page_test.js BUILD_WEB OUT_DIR [LINK FRAME_BMP FRAME]
//
// Writes screenshots and what the page recorded to OUT_DIR; prints one line per check (with the
// time each part took) and exits 1 on the first that fails. Every wait is for the game's own state
// or the page's, with a deadline, never for a time.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const crypto = require('crypto');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');

const [buildWeb, outDir, link, frameBmp, frameNumber] = process.argv.slice(2);
const SCREEN = { TITLE: 1, PLAYING: 2, GAME_OVER: 3, SHIP_LOST: 6, MAIN_MENU: 9, START_MENU: 10, NAME_ENTRY: 15,
                 HIGH_SCORES: 16 };

function fail(why) {
  console.log('FAIL ' + why);
  process.exit(1);
}
function ok(what) {
  console.log('ok   ' + what);
}
let partStarted = Date.now();
function part(name) {
  const now = Date.now();
  console.log('---- ' + name + ' (the part before took ' + ((now - partStarted) / 1000).toFixed(1) + ' s)');
  partStarted = now;
}

// The build's files, as a static server sends them; the test can make one fail once or hold one
// back until it lets it go.
const served = { failOnce: new Set(), held: new Map(), requests: [] };
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
                  '.png': 'image/png' };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(req.url.split('?')[0].split('#')[0]);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    served.requests.push(name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const base = path.basename(file);
    if (served.failOnce.has(base)) {
      served.failOnce.delete(base);
      res.writeHead(503, 'Service Unavailable');
      res.end();
      return;
    }
    const send = () => {
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(res);
    };
    if (served.held.has(base)) served.held.get(base).push(send);
    else send();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
function hold(name) {
  served.held.set(name, []);
}
function release(name) {
  const waiting = served.held.get(name) || [];
  served.held.delete(name);
  waiting.forEach((send) => send());
}

async function status(page) {
  return page.evaluate(() => Cliffhop.status());
}

async function framesRun(page) {
  return page.evaluate(() => Module._web_frames_run());
}

// Waits (in game frames, not in time) until the game's state satisfies the test.
async function until(page, what, test, frames) {
  const limit = frames || 4000;
  const first = await framesRun(page);
  const started = Date.now();
  for (;;) {
    const s = await status(page);
    if (test(s)) return s;
    const ran = await framesRun(page);
    if (ran - first > limit || Date.now() - started > 300000) {
      const focus = await page.evaluate(() => (document.hasFocus() ? 'the page has the focus' : 'the page has no focus') +
                                        ', on ' + (document.activeElement.id || document.activeElement.tagName));
      fail(what + ': not within ' + limit + ' frames; the game is at ' + JSON.stringify(s) + '; ' + focus);
    }
    await new Promise((r) => setTimeout(r, 20));
  }
}

async function waitFrames(page, n) {
  const from = await framesRun(page);
  await page.waitForFunction((f, n) => Module._web_frames_run() >= f + n, { timeout: 60000 }, from, n);
}

// A key held for a few frames, as a player's finger holds it.
async function tap(page, key, frames) {
  await page.keyboard.down(key);
  await waitFrames(page, frames || 3);
  await page.keyboard.up(key);
  await waitFrames(page, 3);
}

// axe-core's findings on the page as it stands: the serious and critical ones, and the rest named.
async function axeFindings(page) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const all = await page.evaluate(async () => {
    const r = await axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.length }));
  });
  const grave = all.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  const rest = all.filter((v) => !grave.includes(v));
  return { grave, minor: rest.length ? ' (minor: ' + rest.map((v) => v.id).join(', ') + ')' : '' };
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(outDir, name + '.png') });
}

async function ready(page, url) {
  // A new document each time: an address that differs only after its '#' would not reload the page.
  await page.goto('about:blank');
  await page.goto(url);
  await page.waitForSelector('#start.ready', { timeout: 60000 });
}

async function start(page, url) {
  await ready(page, url);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => typeof Module._web_status === 'function' && Module.calledRun &&
                             Cliffhop.status().screenState > 0, { timeout: 20000 });
}

async function newPage(context, viewport) {
  const page = await context.newPage();
  page.on('pageerror', (e) => fail('the page threw: ' + e.message));
  await page.setViewport(viewport || { width: 1024, height: 900 });
  return page;
}

// From the main menu, by keys: Start Game, then the mode (its place in the start menu, 0 Classic).
async function startGameByKeys(page, mode) {
  await until(page, 'the main menu', (s) => s.screenState === SCREEN.MAIN_MENU);
  await tap(page, 'x');
  await until(page, 'the start menu', (s) => s.screenState === SCREEN.START_MENU);
  for (let i = 0; i < (mode || 0); i++) await tap(page, 'ArrowDown');
  await tap(page, 'x');
  return until(page, 'play', (s) => s.screenState === SCREEN.PLAYING);
}

// Full thrust until the rock stops the ship: a Classic game that scored ends on its table's name
// page. Rock hanging low over the start can end a game before it scores, and a game of no score
// earns no place: then another Classic game, a few times at most.
async function flyToTheEnd(page) {
  for (let attempt = 1; ; attempt++) {
    await page.keyboard.down('x');
    const end = await until(page, 'the game over and the name asked for its table place',
                            (s) => s.screenState === SCREEN.NAME_ENTRY || s.screenState === SCREEN.GAME_OVER, 6000);
    await page.keyboard.up('x');
    if (end.screenState === SCREEN.NAME_ENTRY) return end;
    if (end.score !== 0 || attempt === 4) fail('the game over asked no name for the table (score ' + end.score + ')');
    // Thrust was held into the game over: a key pressed in the frame it is let go is not taken.
    await waitFrames(page, 5);
    await tap(page, 'Escape');
    await until(page, 'the start menu after a game of no score', (s) => s.screenState === SCREEN.START_MENU, 40);
    await tap(page, 'x');   // the mode played last, where the cursor stands
    await until(page, 'another game', (s) => s.screenState === SCREEN.PLAYING);
  }
}

async function filesOf(page) {
  return page.evaluate(() => {
    const out = {};
    Cliffhop.replays().forEach((r) => { out[r.path] = Array.from(FS.readFile(r.path)).join(','); });
    return out;
  });
}

// A PNG screenshot's pixels (8-bit RGB or RGBA, not interlaced): all Chromium writes.
function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const size = buffer.readUInt32BE(at), type = buffer.toString('ascii', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + size);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('a PNG this test does not read');
      channels = { 2: 3, 6: 4 }[body[9]];
    } else if (type === 'IDAT') data.push(body);
    at += 12 + size;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (v + p) & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

// The screenshot against the canvas's own pixels: each game pixel must be the same k x k square of
// device pixels. Returns what it found.
async function checkSharp(page, name) {
  // The game stands still meanwhile: its menu's ripples move every pixel of the picture.
  await page.evaluate(() => Cliffhop.stopAtFrame(0));
  // Two repaints: the last frame drawn is on the screen.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, ratio: window.devicePixelRatio,
             pixels: Array.from(c.getContext('2d').getImageData(0, 0, 320, 240).data) };
  });
  const png = decodePng(await page.screenshot({ type: 'png', captureBeyondViewport: false }));
  fs.writeFileSync(path.join(outDir, name + '.png'), await page.screenshot({ type: 'png' }));
  // Layout counts in 64ths of a CSS pixel: what is within that of a whole device pixel is one.
  const near = (v) => Math.abs(v - Math.round(v)) < 0.05;
  const wide = canvas.width * canvas.ratio / 320;
  if (!near(wide)) fail(name + ': a game pixel is ' + wide + ' device pixels wide, not a whole number');
  const k = Math.round(wide);
  const x0 = Math.round(canvas.left * canvas.ratio), y0 = Math.round(canvas.top * canvas.ratio);
  if (!near(canvas.left * canvas.ratio) || !near(canvas.top * canvas.ratio))
    fail(name + ': the picture starts between device pixels, at ' + canvas.left * canvas.ratio + ', ' + canvas.top * canvas.ratio);
  let differ = 0;
  for (let y = 0; y < 240 * k; y++)
    for (let x = 0; x < 320 * k; x++) {
      const sx = x0 + x, sy = y0 + y;
      const s = (sy * png.width + sx) * png.channels, p = (Math.floor(y / k) * 320 + Math.floor(x / k)) * 4;
      if (png.pixels[s] !== canvas.pixels[p] || png.pixels[s + 1] !== canvas.pixels[p + 1] || png.pixels[s + 2] !== canvas.pixels[p + 2])
        differ++;
    }
  if (differ !== 0) fail(name + ': ' + differ + ' device pixels differ from the game pixel they show (' + k + 'x)');
  await page.evaluate(() => Cliffhop.stopAtFrame(-1));
  return { k, x0, y0, screenWidth: png.width, screenHeight: png.height };
}

// --- the world table: a real cliffhop-server on 127.0.0.1, a fresh SQLite table in a temporary folder ---

let worldServer = null;
// Stopped whatever happens: a failed check ends the test at once.
process.on('exit', () => { if (worldServer && worldServer.exitCode === null) worldServer.kill('SIGKILL'); });

function startWorldServer(root, folder) {
  const args = ['--listen', '127.0.0.1:0', '--database', path.join(folder, 'world.sqlite'), '--web', root, '--workers', '1'];
  if (process.env.CLIFFHOP_SERVER_DATA) args.push('--data', process.env.CLIFFHOP_SERVER_DATA);
  const child = spawn(process.env.CLIFFHOP_SERVER, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  worldServer = child;
  let log = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('cliffhop-server did not listen within 30 s: ' + log)), 30000);
    child.stderr.on('data', (d) => {
      if (log.length < 100000) log += d;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(log);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    child.on('exit', (code, signal) => { clearTimeout(timer); reject(new Error('cliffhop-server ended (' + (signal || code) + '): ' + log)); });
  });
}

async function stopWorldServer() {
  const child = worldServer;
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  const late = setTimeout(() => child.kill('SIGKILL'), 10000);
  await gone;
  clearTimeout(late);
}

// One request to the server, answered within 15 s.
function request(port, method, url, body) {
  return new Promise((resolve, reject) => {
    const headers = body ? { 'Content-Type': 'application/x-cliffhop-replay', 'Content-Length': body.length } : {};
    const req = http.request({ host: '127.0.0.1', port, method, path: url, headers, timeout: 15000 }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(parts).toString() }));
    });
    req.on('timeout', () => req.destroy(new Error('no answer within 15 s to ' + method + ' ' + url)));
    req.on('error', reject);
    req.end(body);
  });
}

// A game sent as the desktop's tools send one, and what the server made of it once it has played it.
async function sendAsTheDesktop(port, bytes) {
  const sent = await request(port, 'POST', '/api/games', bytes);
  if (sent.status !== 202 && sent.status !== 200) fail('POST /api/games answered ' + sent.status + ': ' + sent.text);
  const id = JSON.parse(sent.text).id;
  const started = Date.now();
  for (;;) {
    const got = await request(port, 'GET', '/api/games/' + id);
    const game = JSON.parse(got.text);
    if (game.state !== 'pending') return game;
    if (Date.now() - started > 60000) fail('the server did not play game ' + id + ' within 60 s: ' + got.text);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The page's words for the game sent, every one it showed, until one says it is settled.
async function sendFromThePage(page, settled) {
  await page.evaluate(() => {
    window.sendSaid = [];
    new MutationObserver(() => sendSaid.push(document.getElementById('send-state').textContent))
      .observe(document.getElementById('send-state'), { childList: true, characterData: true, subtree: true });
  });
  await page.click('#send-button');
  await page.waitForFunction((re) => new RegExp(re).test(document.getElementById('send-state').textContent),
                             { timeout: 120000 }, settled.source)
    .catch(async () => fail('the page never said ' + settled + ': it said ' + JSON.stringify(await page.evaluate(() => sendSaid))));
  return page.evaluate(() => sendSaid);
}

async function worldTable(browser, root) {
  part('the world table, served by cliffhop-server');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'cliffhop-world-'));
  try {
    const port = await startWorldServer(root, folder);
    const base = 'http://127.0.0.1:' + port + '/';
    ok('cliffhop-server listens on ' + base + ' with a fresh table in ' + folder);

    // The desktop's game, under a name the table shows.
    const desk = Buffer.from(fs.readFileSync(process.env.CLIFFHOP_WORLD_GAME));
    if (!/[!-~]/.test(desk.toString('latin1', 16, 24))) Buffer.from('DESK\0\0\0\0').copy(desk, 16);
    const game = await sendAsTheDesktop(port, desk);
    if (game.state !== 'verified' || game.mode !== 'classic' || game.skill !== 'easy')
      fail('the desktop\'s game is not a verified Classic Easy game: ' + JSON.stringify(game));
    ok('a game sent as the desktop sends one is verified: ' + game.name + ', score ' + game.score + ', height ' + game.height);

    const own = await browser.createBrowserContext();
    const page = await newPage(own);
    await start(page, base);
    await page.waitForSelector('#world:not([hidden]) #world-entries tbody tr[data-id="' + game.id + '"]', { timeout: 30000 });
    if (!(await page.$eval('#world-none', (n) => n.hidden))) fail('the page says there is no world table, and shows one');
    // All six tables, one at a time; the desktop's game in its own.
    const tables = await page.$$eval('#world-table option', (o) => o.map((x) => x.value));
    if (tables.join(' ') !== 'classic/easy classic/hard arcade/easy arcade/hard adrenaline/easy adrenaline/hard')
      fail('the tables to choose are ' + tables.join(' '));
    await page.select('#world-table', 'arcade/hard');
    await page.waitForFunction(() => /No game in the Arcade Hard table yet/.test(document.getElementById('world-state').textContent),
                               { timeout: 20000 });
    await page.select('#world-table', 'classic/easy');
    const row = '#world-entries tr[data-id="' + game.id + '"]';
    await page.waitForSelector(row, { timeout: 20000 });
    const cells = await page.$$eval(row + ' td', (t) => t.map((c) => c.textContent));
    const year = new Date(game.submitted).getFullYear();
    if (cells[0] !== '1' || cells[1] !== game.name || cells[2] !== String(game.score) || cells[3] !== String(game.height) ||
        !cells[4].includes(String(year)))
      fail('the row does not say rank, name, score, height and date: ' + JSON.stringify(cells) + ' for ' + JSON.stringify(game));
    const who = 'rank 1, ' + game.name + ', Classic Easy';
    for (const name of ['Watch ' + who, 'Race ' + who, 'Copy a link to ' + who])
      if (!(await page.$(row + ' button[aria-label="' + name + '"]'))) fail('the row has no button named "' + name + '"');
    const world = await page.$('#world');
    await world.screenshot({ path: path.join(outDir, '17-world.png') });
    ok('the World part: six tables to choose, the desktop\'s game in Classic Easy as ' + JSON.stringify(cells.slice(0, 5)) +
       ', its buttons named "Watch/Race/Copy a link to ' + who + '"');
    const axe = await axeFindings(page);
    if (axe.grave.length) fail('axe-core finds, with the World part: ' + JSON.stringify(axe.grave));
    ok('axe-core with the World part: no serious or critical findings' + axe.minor);

    // Watch: the entry's replay, with the replay controls.
    await page.click(row + ' .watch');
    await until(page, 'the world entry played', (s) => s.watching === 1 && s.playMode === 2);
    await tap(page, 'ArrowUp');
    await until(page, 'the world entry faster', (s) => s.watchSpeed === 3 && s.watchBar > 0);
    await shot(page, '18-world-watch');
    const watching = await page.$eval('#message', (m) => m.textContent);
    if (!/from the world table/.test(watching)) fail('Watch says "' + watching + '"');
    ok('Watch plays the entry with the replay controls: "' + watching + '"');

    // Race: a new Classic Easy game, the entry beside it as the ghost.
    await page.click(row + ' .race');
    const racing = await until(page, 'the race', (s) => s.screenState === SCREEN.PLAYING && s.playMode === 1 && s.ghost === 1);
    if (racing.mode !== 1 || racing.skill !== 0) fail('the race is not a Classic Easy game: ' + JSON.stringify(racing));
    await waitFrames(page, 60);
    await shot(page, '19-world-race');
    ok('Race starts a Classic Easy game with the entry as its ghost: "' + (await page.$eval('#message', (m) => m.textContent)) + '"');

    // The race flown to its end (or, when the rock ends it before it scores, a game after it), named,
    // sent, ranked: the server plays it again without the ghost to the same end.
    const end = await flyToTheEnd(page);
    for (const c of ['W', 'e', 'b']) await tap(page, c);
    await tap(page, 'Enter');
    await until(page, 'the table after the race', (s) => s.screenState === SCREEN.HIGH_SCORES);
    await page.waitForSelector('#send:not([hidden]) #send-button:not([disabled])', { timeout: 20000 });
    const offered = await page.$eval('#send-game', (n) => n.textContent);
    const said = await sendFromThePage(page, /rank \d+|Refused|Not sent/);
    const final = said[said.length - 1];
    if (!/pending/.test(said.join(' | ')) || !/^Verified: rank \d+ in the Classic Easy table\.$/.test(final))
      fail('sending the page\'s game said ' + JSON.stringify(said));
    await world.screenshot({ path: path.join(outDir, '20-world-sent.png') });
    ok('"' + offered + '" sent: the page said ' + said.map((t) => '"' + t + '"').join(', then '));
    const rank = Number(/rank (\d+)/.exec(final)[1]);
    const listed = JSON.parse((await request(port, 'GET', '/api/tables/classic/easy')).text).entries;
    const mine = listed.find((e) => e.name === 'Web');
    if (!mine || mine.rank !== rank || mine.score !== end.score) fail('the table has ' + JSON.stringify(listed) + ', the page said rank ' + rank);
    ok('the server\'s table has the page\'s game at rank ' + rank + ', score ' + end.score);

    // Copy link, and the link opened in a page of its own.
    await page.click(row + ' .copy-link');
    const link = await page.$eval('#link', (l) => l.value);
    if (link !== base + '#world=' + game.id) fail('Copy link gave "' + link + '"');
    const linked = await newPage(own);
    await ready(linked, link);
    await linked.keyboard.press('Enter');
    await linked.waitForFunction(() => Module.calledRun && Cliffhop.status().watching === 1, { timeout: 30000 });
    const linkSaid = await linked.$eval('#message', (m) => m.textContent);
    ok('Copy link gives ' + link + ', and the link opened plays the entry: "' + linkSaid + '"');
    await linked.close();

    // A game of changed physics, offered as the page's last game: refused, with the server's reason.
    const heavier = Buffer.from(desk);
    heavier.writeInt32LE(heavier.readInt32LE(44) + 1, 44);
    await page.evaluate((bytes) => {
      FS.writeFile('/tmp/heavier', new Uint8Array(bytes));
      CliffhopWorld.offer('/tmp/heavier');
    }, Array.from(heavier));
    const refused = await sendFromThePage(page, /Refused|Not sent|rank \d+/);
    const id = crypto.createHash('sha256').update(heavier).digest('hex');
    const reason = JSON.parse((await request(port, 'GET', '/api/games/' + id)).text).reason;
    if (!reason || refused[refused.length - 1] !== 'Refused by the world table: ' + reason + '.')
      fail('a game of changed physics: the page said ' + JSON.stringify(refused) + ', the server\'s reason is "' + reason + '"');
    await world.screenshot({ path: path.join(outDir, '21-world-refused.png') });
    ok('a game of changed physics is refused with the server\'s reason: "' + refused[refused.length - 1] + '"');
    await page.close();
    await own.close();
  } finally {
    await stopWorldServer();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const root = path.resolve(buildWeb);
  const server = await serve(root);
  const base = 'http://127.0.0.1:' + server.address().port + '/';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cliffhop-chromium-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'cliffhop-downloads-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
  });
  try {
    const context = browser.defaultBrowserContext();
    const page = await newPage(context);
    const consoleErrors = [];
    // The page asks once whether its server keeps a world table; a static server's 404 to that is
    // the answer "no", which the browser logs as it logs any 404.
    page.on('console', (m) => {
      if (m.type() === 'error' && !/\/api\/tables\/classic\/easy\?limit=1$/.test(m.location().url || ''))
        consoleErrors.push(m.text() + ' (' + (m.location().url || 'no address') + ')');
    });

    // --- loading: the favicon, no jump when loading ends, a game started before the music ---
    part('loading');
    served.requests.length = 0;
    hold('music.data');
    await page.goto(base);
    const panelBefore = await page.$eval('#panel', (p) => p.getBoundingClientRect().top);
    await page.waitForSelector('#start.ready', { timeout: 60000 });
    const panelAfter = await page.$eval('#panel', (p) => p.getBoundingClientRect().top);
    if (panelBefore !== panelAfter) fail('the page jumped by ' + (panelAfter - panelBefore) + ' px when loading ended');
    ok('nothing on the page moves when loading ends (the panel stays at ' + panelAfter + ' px)');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => Module.calledRun && Cliffhop.status().screenState > 0, { timeout: 20000 });
    const title = await status(page);
    if (title.screenState !== SCREEN.TITLE) fail('the game did not start on its title: ' + JSON.stringify(title));
    await page.keyboard.press('x');
    await until(page, 'the main menu at once, the title skipped by a key', (s) => s.screenState === SCREEN.MAIN_MENU, 20);
    ok('a key skips the title');
    await page.waitForFunction(() => !document.getElementById('world-none').hidden, { timeout: 20000 });
    const noWorld = await page.evaluate(() => ({ world: document.getElementById('world').hidden,
                                                 said: document.getElementById('world-none').textContent,
                                                 message: document.getElementById('message').textContent }));
    if (!noWorld.world || !/No world table here/.test(noWorld.said) || /world/i.test(noWorld.message))
      fail('a plain static server shows a world part, or says so loudly: ' + JSON.stringify(noWorld));
    ok('from a plain static server: no world part, one quiet line ("' + noWorld.said + '")');
    const scale = await page.evaluate(() => {
      const c = document.getElementById('screen').getBoundingClientRect();
      return { w: c.width, h: c.height };
    });
    if (scale.w !== 960 || scale.h !== 720) fail('the picture is ' + scale.w + ' x ' + scale.h + ', not 3 x 320 x 240');
    await shot(page, '01-main-menu');
    ok('main menu, shown at 3x (960 x 720)');
    await startGameByKeys(page, 0);
    const early = await status(page);
    if (early.musicTracks !== 0) fail('the music arrived though it was held back: ' + JSON.stringify(early));
    ok('a game started before the music arrived');
    release('music.data');
    await until(page, 'the music once its package is here', (s) => s.musicTracks > 0, 2000);
    ok('the music is there once its package arrives');
    for (const icon of ['favicon.svg'])
      if (!served.requests.includes('/' + icon)) fail('the page asked for no ' + icon + ': ' + served.requests.join(' '));
    if (consoleErrors.length) fail('the console has errors: ' + consoleErrors.join(' | '));
    ok('the favicon is the game\'s icon, and the console has no errors');

    // "Exit" has no program to end in a page: the main menu comes back and the game goes on.
    await tap(page, 'Space');
    const paused = await until(page, 'the pause', (s) => s.paused === 1);
    await shot(page, '02-paused');
    await waitFrames(page, 40);
    const still = await status(page);
    if (still.screenState !== SCREEN.PLAYING || still.paused !== 1 || still.height !== paused.height)
      fail('the game went on in the pause: ' + JSON.stringify(still));
    await tap(page, 'Space');
    await until(page, 'the end of the pause', (s) => s.paused === 0);
    ok('a game started with keys, paused and resumed');

    // A second page of the game beside the first keeps nothing: its files are as they were when it
    // opened, and saving them would take away what the first one keeps.
    const second = await newPage(context);
    await start(second, base);
    await second.waitForFunction(() => /another tab/.test(document.getElementById('message').textContent),
                                 { timeout: 10000 });
    ok('a second page says the game is open in another tab');
    await page.bringToFront();   // a page in the background gets no repaints, so no frames

    await flyToTheEnd(page);
    const asked = await status(page);
    if (asked.name !== '') fail('a page that was never given a name offers "' + asked.name + '" for the table');
    ok('the name page offers no name the player did not type');
    for (const c of ['W', 'e', 'b']) await tap(page, c);
    await shot(page, '03-name');
    await tap(page, 'Enter');
    const end = await until(page, 'the table', (s) => s.screenState === SCREEN.HIGH_SCORES);
    await shot(page, '04-table');
    await page.evaluate(() => Cliffhop.persist());
    // The second page, opened before this game, saves now: the entry must survive it.
    await second.evaluate(() => Cliffhop.persist());
    await second.close();
    const entries = await page.evaluate(() => Cliffhop.replays().map((r) => r.path));
    const entry = entries.find((p) => /HiScore\/cle01$/.test(p));
    if (!entry) fail('no table entry among the replays: ' + entries.join(' '));
    const recorded = await page.evaluate((p) => Array.from(FS.readFile(p)), entry);
    fs.writeFileSync(path.join(outDir, 'page-cle01'), Buffer.from(recorded));
    ok('game over with score ' + end.score + ', in the table as ' + entry);

    // --- the table after a reload, by an address whose link holds no replay: a long one, longer
    // than the game's stack, which must not reach the game that way ---
    part('links');
    await start(page, base + '#rc=' + 'A'.repeat(1600000));
    const said = await page.$eval('#message', (m) => m.textContent);
    if (!/holds no replay/.test(said)) fail('a link without a replay got no clear message: "' + said + '"');
    const again = await page.evaluate(() => Cliffhop.replays().map((r) => r.path));
    if (!again.includes(entry)) fail('after a reload the table entry is gone: ' + again.join(' '));
    const kept = await page.evaluate((p) => Array.from(FS.readFile(p)), entry);
    if (Buffer.compare(Buffer.from(kept), Buffer.from(recorded)) !== 0) fail('after a reload the entry differs');
    const row = await page.$eval('#files .file[data-path="' + entry + '"]', (r) => r.textContent);
    if (!/Classic Easy, place 1/.test(row) || !/Classic Easy/.test(row) || !new RegExp('score ' + end.score).test(row) ||
        !/Web/.test(row) || !/20\d\d/.test(row))
      fail('the list row does not tell mode, skill, score, name and date: "' + row + '"');
    ok('the list row says "' + row.replace(/WatchDownloadCopy a link$/, '') + '"');
    await page.click('#files .file[data-path="' + entry + '"] .copy-link');
    const pageLink = await page.$eval('#link', (l) => l.value);
    if (!pageLink.startsWith(base + '#rc=')) fail('"Copy a link" gave "' + pageLink + '"');
    fs.writeFileSync(path.join(outDir, 'page-link.txt'), pageLink + '\n');
    fs.writeFileSync(path.join(outDir, 'page-base.txt'), base + '\n');
    await shot(page, '05-reloaded');
    ok('after a reload (by a link without a replay: "' + said + '") the table entry is still there and listed');

    // One character changed anywhere after the '#': nothing plays, the message says so, the
    // player's files stay as they were. The page's own link (a short game) and the long one given.
    const before = await filesOf(page);
    for (const whole of [pageLink].concat(link ? [base + link.slice(link.indexOf('#'))] : [])) {
      const damaged = await page.evaluate((link) => {
        const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
        const out = { tried: 0, played: [] };
        for (let at = link.indexOf('#'); at < link.length; at++) {
          const i = alphabet.indexOf(link[at]);
          const c = i < 0 ? 'A' : alphabet[(i + 1 + at % 63) % 64];
          const changed = link.slice(0, at) + c + link.slice(at + 1);
          out.tried++;
          if (Cliffhop.playLink(changed) !== '' || Cliffhop.status().playMode === 2) out.played.push(at);
          if (!/holds no replay/.test(document.getElementById('message').textContent)) out.played.push('no message at ' + at);
        }
        return out;
      }, whole);
      if (damaged.played.length) fail('links with one character changed played: positions ' + damaged.played.join(' '));
      ok(damaged.tried + ' one-character changes of a ' + whole.length + '-character link: none played');
    }
    const after = await filesOf(page);
    if (JSON.stringify(before) !== JSON.stringify(after)) fail('a damaged link changed the player\'s files');
    ok('the damaged links left the player\'s files as they were');

    // The first form of links (no check) still plays, and says it could not be checked.
    const firstForm = pageLink.replace(/#rc=[A-Za-z0-9_-]{6}/, '#r=');
    const read = await page.evaluate((l) => Cliffhop.playLink(l), firstForm);
    const firstSaid = await page.$eval('#message', (m) => m.textContent);
    if (read !== 'unchecked' || !/could not be checked/.test(firstSaid))
      fail('a link of the first form gave "' + read + '", saying "' + firstSaid + '"');
    ok('a link of the first form plays and says: "' + firstSaid + '"');

    // The replay controls on a replay from a link, as on one from the menu.
    await page.evaluate(() => { location.hash = ''; });
    await page.evaluate((l) => { location.hash = l.slice(l.indexOf('#')); }, pageLink);
    await until(page, 'the link\'s replay', (s) => s.watching === 1 && s.playMode === 2);
    await tap(page, 'ArrowUp');
    await until(page, 'the link\'s replay faster', (s) => s.watchSpeed === 3 && s.watchBar > 0);
    await tap(page, 'p');
    await until(page, 'the link\'s replay paused by its controls', (s) => s.watchHeld === 1);
    await tap(page, 'End');
    const atEnd = await until(page, 'the end of the link\'s replay', (s) => s.watchEnd > 0 && s.watchFrame === s.watchEnd);
    await shot(page, '06-link-replay-controls');
    await tap(page, 'Home');
    await until(page, 'the start of the link\'s replay', (s) => s.watchFrame === 0);
    ok('a link\'s replay has the replay controls and bar: faster, paused, to its end (frame ' + atEnd.watchEnd + ') and back');
    await tap(page, 'Escape');
    await until(page, 'the main menu after the replay', (s) => s.playMode === 1 && s.watching === 0);

    // --- every finished game kept: the tab closed and opened again 0.5, 2 and 5 s after the end,
    // on the name page and after the name is given ---
    part('games kept when the tab closes');
    for (const named of [false, true])
      for (const wait of [500, 2000, 5000]) {
        const own = await browser.createBrowserContext();
        const p = await newPage(own);
        await start(p, base);
        await startGameByKeys(p, 0);
        await flyToTheEnd(p);
        const typed = named ? 'Kept' : 'Ki';
        for (const c of typed) await tap(p, c);
        if (named) {
          await tap(p, 'Enter');
          await until(p, 'the table', (s) => s.screenState === SCREEN.HIGH_SCORES);
        }
        const at = Date.now();
        const slot = await p.evaluate(() => Cliffhop.replays().filter((r) => /replay\d$/.test(r.path)).map((r) => r.path));
        await new Promise((r) => setTimeout(r, Math.max(0, wait - (Date.now() - at))));
        await p.close();
        const q = await newPage(own);
        await start(q, base);
        const back = await q.evaluate(() => Cliffhop.replays().map((r) => r.path));
        const cle = back.find((x) => /HiScore\/cle01$/.test(x));
        if (!cle || !slot.every((x) => back.includes(x)))
          fail('closed ' + wait + ' ms after the end ' + (named ? 'after the name' : 'on the name page') +
               ': after opening again the files are ' + back.join(' ') + ' (the slot was ' + slot.join(' ') + ')');
        const info = await q.evaluate((x) => Cliffhop.infoOf(x), cle);
        if (info.name !== (named ? typed : '')) fail('the entry kept is under "' + info.name + '"');
        await q.waitForFunction(() => localStorage.getItem('cliffhop-unsaved-files') === null, { timeout: 10000 });
        await q.close();
        await own.close();
        ok('closed ' + wait + ' ms after the game\'s end ' + (named ? 'after the name was given' : 'on the name page') +
           ': the slot and the table entry ("' + info.name + '") are there after opening again, and saved');
      }

    // --- the keyboard: focus, Tab, Escape, buttons named with their replay; axe-core ---
    part('keyboard and assistive technology');
    await page.bringToFront();
    await start(page, base);
    await until(page, 'the main menu', (s) => s.screenState === SCREEN.MAIN_MENU);
    const focusedAtStart = await page.evaluate(() => document.activeElement.id);
    if (focusedAtStart !== 'screen') fail('the game has no focus at start: ' + focusedAtStart);
    const order = [];
    for (let i = 0; i < 7; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.getAttribute('aria-label') || document.activeElement.textContent));
    }
    const wanted = ['Open a replay file\u2026', 'Refresh the list', 'Full screen', 'Watch Replay slot 0', 'Download Replay slot 0'];
    if (JSON.stringify(order.slice(0, 5)) !== JSON.stringify(wanted)) fail('Tab goes through ' + JSON.stringify(order));
    ok('Tab leaves the game for the page: ' + order.join(' | '));
    const menuBefore = await status(page);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.focus('#files .file[data-path="' + entry + '"] .download');
    await page.keyboard.press('Enter');
    const wantFile = path.join(downloads, 'classic-easy-1.cliffhop-replay');
    const deadline = Date.now() + 10000;
    while (!fs.existsSync(wantFile)) {
      if (Date.now() > deadline) fail('Enter on a Download saved no classic-easy-1.cliffhop-replay: ' + fs.readdirSync(downloads).join(' '));
      await new Promise((r) => setTimeout(r, 50));
    }
    await page.focus('#files .file .download');
    await page.keyboard.press('Space');
    const slotFile = path.join(downloads, 'replay0.cliffhop-replay');
    while (!fs.existsSync(slotFile)) {
      if (Date.now() > deadline + 5000) fail('Space on a Download saved no replay0.cliffhop-replay: ' + fs.readdirSync(downloads).join(' '));
      await new Promise((r) => setTimeout(r, 50));
    }
    const menuAfter = await status(page);
    if (menuAfter.screenState !== menuBefore.screenState) fail('keys on the page\'s buttons reached the game: ' + JSON.stringify(menuAfter));
    ok('Enter and Space on a focused Download save classic-easy-1.cliffhop-replay and replay0.cliffhop-replay; the game takes neither');
    await page.keyboard.press('Escape');
    if ((await page.evaluate(() => document.activeElement.id)) !== 'screen') fail('Escape does not give the game the focus back');
    await tap(page, 'ArrowDown');
    const moved = await status(page);
    ok('Escape gives the game the focus back, and it takes keys again (' + JSON.stringify({ screen: moved.screenState }) + ')');
    const tree = await page.accessibility.snapshot({ interestingOnly: true });
    const names = [];
    (function walk(n) { if (n) { names.push(n.role + ':' + (n.name || '')); (n.children || []).forEach(walk); } })(tree);
    if (!(await page.$('#message[role="status"][aria-live="polite"]'))) fail('the page\'s messages are in no live region');
    for (const want of ['application:Cliffhop, the game', 'heading:Cliffhop', 'heading:Your replays',
                        'button:Download Classic Easy, place 1', 'button:Copy a link to Classic Easy, place 1'])
      if (!names.some((n) => n.startsWith(want))) fail('the accessibility tree has no ' + want + ': ' + names.join(' | '));
    ok('the accessibility tree names the game, the headings, the live region and each replay\'s buttons');
    const axe = await axeFindings(page);
    if (axe.grave.length) fail('axe-core finds: ' + JSON.stringify(axe.grave));
    ok('axe-core: no serious or critical findings' + axe.minor);

    // --- one way to watch: a file opened before the first key plays after it, with the controls ---
    part('replays from files');
    await page.bringToFront();
    await ready(page, base);
    const input = await page.$('#open');
    await input.uploadFile(path.join(outDir, 'page-cle01'));
    await page.waitForFunction(() => /page-cle01/.test(document.getElementById('start-text').textContent), { timeout: 10000 });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => Module.calledRun && Cliffhop.status().watching === 1, { timeout: 20000 });
    await tap(page, 'p');
    await until(page, 'the file\'s replay paused by its controls', (s) => s.watchHeld === 1 && s.watchBar >= 0);
    const heldAt = (await status(page)).watchFrame;
    // A press the loaded machine lost (a focus change mid-press lets every key go) is pressed again;
    // each press is one frame, never more.
    for (let i = 0; i < 3 && (await status(page)).watchFrame === heldAt; i++) await tap(page, 'Period');
    await until(page, 'one frame on', (s) => s.watchFrame === heldAt + 1);
    await tap(page, 'ArrowDown');
    await until(page, 'the file\'s replay slower', (s) => s.watchSpeed === 1);
    await shot(page, '07-file-replay-controls');
    ok('a file opened before the first key plays after it, with the replay controls (paused, a frame on, slower)');

    // --- sharp at any device pixel ratio, and in full screen ---
    part('sharp pixels');
    for (const ratio of [1.25, 1.5]) {
      const p = await newPage(context, { width: 1024, height: 900, deviceScaleFactor: ratio });
      await start(p, base);
      await until(p, 'the main menu', (s) => s.screenState === SCREEN.MAIN_MENU);
      const sharp = await checkSharp(p, '08-ratio-' + ratio);
      ok('device pixel ratio ' + ratio + ': every game pixel is ' + sharp.k + ' x ' + sharp.k + ' device pixels, from ' +
         sharp.x0 + ', ' + sharp.y0);
      await p.close();
    }
    const wide = await newPage(context, { width: 1280, height: 720 });
    await start(wide, base);
    await until(wide, 'the main menu', (s) => s.screenState === SCREEN.MAIN_MENU);
    await wide.keyboard.press('F11');
    await wide.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'stage', { timeout: 10000 });
    await waitFrames(wide, 5);
    const full = await checkSharp(wide, '09-full-screen');
    const box = await wide.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { left: r.left, top: r.top, right: innerWidth - r.right, bottom: innerHeight - r.bottom };
    });
    if (Math.abs(box.left - box.right) > 1 || Math.abs(box.top - box.bottom) > 1)
      fail('in full screen the picture is not centred: ' + JSON.stringify(box));
    await wide.keyboard.down('Alt');
    await wide.keyboard.press('Enter');
    await wide.keyboard.up('Alt');
    await wide.waitForFunction(() => !document.fullscreenElement, { timeout: 10000 });
    ok('F11 gives the page\'s full screen: ' + full.k + 'x, centred (' + JSON.stringify(box) + '); Alt+Enter leaves it');
    await wide.close();

    // --- a gamepad (navigator.getGamepads stubbed with a virtual pad of the standard mapping) ---
    part('a gamepad');
    {
      const own = await browser.createBrowserContext();
      const p = await newPage(own);
      await p.evaluateOnNewDocument(() => {
        const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
        window.virtualPad = { id: 'Virtual pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                              timestamp: 0, buttons, axes: [0, 0, 0, 0] };
        navigator.getGamepads = () => [window.virtualPad, null, null, null];
      });
      await start(p, base);
      const set = (n, down) => p.evaluate((n, d) => { virtualPad.buttons[n].pressed = d; virtualPad.buttons[n].value = d ? 1 : 0; }, n, down);
      const hold = async (n, frames) => { await set(n, true); await waitFrames(p, frames || 3); await set(n, false); await waitFrames(p, 3); };
      // The standard mapping's button that reads as the pad button the game's thrust is bound to.
      const STANDARD = [0, 1, 2, 3, 9, 10, -1, -1, 4, 6, 7, 8, 11, 12, 13, 14, 5];
      const first = await status(p);
      // One off the d-pad, when there is one: the d-pad turns too.
      const mapped = first.padThrust.map((id) => STANDARD.indexOf(id)).filter((i) => i >= 0);
      const thrust = mapped.filter((i) => i < 12 || i > 15).concat(mapped)[0];
      if (first.pad !== 1 || thrust === undefined) fail('the game sees no pad, or no thrust button on it: ' + JSON.stringify(first));
      await hold(thrust);   // skips the title
      await until(p, 'the main menu by the pad', (s) => s.screenState === SCREEN.MAIN_MENU, 60);
      await hold(thrust);
      await until(p, 'the start menu by the pad', (s) => s.screenState === SCREEN.START_MENU);
      await hold(thrust);
      await until(p, 'play by the pad', (s) => s.screenState === SCREEN.PLAYING);
      await p.evaluate(() => { virtualPad.axes[0] = 1; });
      await waitFrames(p, 8);
      await p.evaluate(() => { virtualPad.axes[0] = 0; });
      await set(thrust, true);
      const end = await until(p, 'the game\'s end, flown by the pad', (s) => s.screenState === SCREEN.NAME_ENTRY || s.screenState === SCREEN.GAME_OVER, 6000);
      await set(thrust, false);
      await shot(p, '10-pad-end');
      ok('a virtual gamepad (standard button ' + thrust + ' for the game\'s pad button ' + first.padThrust.join('/') +
         ') starts and flies a game to its end: score ' + end.score);
      await p.close();
      await own.close();
    }

    // --- touch alone, in portrait and in landscape ---
    part('touch');
    for (const [w, h, name] of [[390, 844, 'portrait'], [844, 390, 'landscape']]) {
      const own = await browser.createBrowserContext();
      const p = await newPage(own, { width: w, height: h, isMobile: true, hasTouch: true, deviceScaleFactor: 1 });
      await p.goto(base);
      await p.waitForSelector('#start.ready', { timeout: 60000 });
      const centre = async (selector) => p.$eval(selector, (b) => {
        const r = b.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2, r: { left: r.left, top: r.top, right: r.right, bottom: r.bottom } };
      });
      const touchTap = async (selector) => {
        const c = await centre(selector);
        await p.touchscreen.tap(c.x, c.y);
      };
      const touchHold = async (selector, frames) => {
        const c = await centre(selector);
        const handle = await p.touchscreen.touchStart(c.x, c.y);
        await waitFrames(p, frames || 3);
        await handle.end();
        await waitFrames(p, 3);
      };
      await touchTap('#start');
      await p.waitForFunction(() => Module.calledRun && Cliffhop.touchOn(), { timeout: 20000 });
      const hint = await p.$eval('#message', (m) => m.textContent);
      if (!/buttons/.test(hint)) fail(name + ': the page does not say what the touch buttons are: "' + hint + '"');
      await touchTap('[data-touch="thrust"]');   // skips the title
      await until(p, 'the main menu', (s) => s.screenState === SCREEN.MAIN_MENU);
      await shot(p, '10-touch-' + name + '-menu');
      const covers = await p.evaluate(() => {
        const c = document.getElementById('screen').getBoundingClientRect();
        return Array.from(document.querySelectorAll('#touch button')).filter((b) => !b.hidden).filter((b) => {
          const r = b.getBoundingClientRect();
          return r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top;
        }).map((b) => b.dataset.touch);
      });
      if (covers.length) fail(name + ': the touch buttons cover the picture: ' + covers.join(' '));
      await touchHold('[data-touch="thrust"]');
      await until(p, 'the start menu', (s) => s.screenState === SCREEN.START_MENU);
      await touchHold('[data-touch="thrust"]');
      await until(p, 'play', (s) => s.screenState === SCREEN.PLAYING);
      await touchHold('[data-touch="left"]', 2);
      await touchHold('[data-touch="right"]', 2);
      await touchHold('[data-touch="pause"]');
      await until(p, 'the pause', (s) => s.paused === 1);
      await shot(p, '11-touch-' + name + '-paused');
      await touchHold('[data-touch="pause"]');   // Back: resumes
      await until(p, 'the end of the pause', (s) => s.paused === 0);
      // Thrust held to the game's end; a game that ended before it scored earns no place, so
      // another is started by touch (the game over's Select, then Classic) and flown the same way.
      for (let attempt = 1; ; attempt++) {
        const c = await centre('[data-touch="thrust"]');
        const handle = await p.touchscreen.touchStart(c.x, c.y);
        const end = await until(p, 'the name page after flying by touch',
                                (s) => s.screenState === SCREEN.NAME_ENTRY || s.screenState === SCREEN.GAME_OVER, 6000);
        await handle.end();
        if (end.screenState === SCREEN.NAME_ENTRY) break;
        if (end.score !== 0 || attempt === 4) fail(name + ': the game over by touch asked no name (score ' + end.score + ')');
        await waitFrames(p, 5);   // a press in the frame thrust is let go is not taken
        await touchHold('[data-touch="thrust"]');
        await until(p, 'the start menu after a game of no score', (s) => s.screenState === SCREEN.START_MENU, 40);
        await touchHold('[data-touch="thrust"]');
        await until(p, 'another game by touch', (s) => s.screenState === SCREEN.PLAYING);
      }
      await p.waitForSelector('#name-box:not([hidden])', { timeout: 10000 });
      await p.focus('#name-input');
      await p.keyboard.type('Tap');   // the phone's own keyboard types into the box
      await until(p, 'the name typed', (s) => s.name === 'Tap');
      await shot(p, '12-touch-' + name + '-name');
      await p.keyboard.press('Enter');
      await until(p, 'the table after a game by touch', (s) => s.screenState === SCREEN.HIGH_SCORES);
      const info = await p.evaluate(() => Cliffhop.infoOf(Cliffhop.replays().find((r) => /cle01$/.test(r.path)).path));
      if (info.name !== 'Tap') fail(name + ': the entry is under "' + info.name + '"');
      await shot(p, '13-touch-' + name + '-table');
      ok(name + ' ' + w + ' x ' + h + ': started, flown, paused and finished by touch alone, the name typed on the phone\'s keyboard ("' +
         info.name + '", score ' + info.score + ')');
      await p.close();
      await own.close();
    }

    // --- a failed file: a message and a retry ---
    part('a file that fails to load');
    await page.bringToFront();
    served.failOnce.add('cliffhop.data');
    await page.goto('about:blank');
    await page.goto(base);
    await page.waitForSelector('#retry:not([hidden])', { timeout: 30000 });
    const failSaid = await page.$eval('#start-text', (m) => m.textContent);
    if (!/cliffhop\.data/.test(failSaid)) fail('a failed file says "' + failSaid + '"');
    await shot(page, '14-load-failed');
    await page.click('#retry');
    await page.waitForSelector('#start.ready', { timeout: 60000 });
    ok('a file that fails says so ("' + failSaid + '") and "Try again" loads the game');

    // --- a replay carried in a link, played to its end ---
    part('a link played to its end');
    if (link) {
      const fragment = link.slice(link.indexOf('#'));
      const page2 = await newPage(context);
      const stopAt = frameNumber ? Number(frameNumber) : -1;
      await page2.goto(base + fragment);
      await page2.waitForSelector('#start.ready', { timeout: 60000 });
      if (stopAt >= 0) await page2.evaluate((n) => Cliffhop.stopAtFrame(n), stopAt);
      await page2.keyboard.press('Enter');
      if (stopAt >= 0) {
        await page2.waitForFunction((n) => Cliffhop.status().frames >= n, { timeout: 120000 }, stopAt);
        const pixels = await page2.evaluate(() => {
          const c = document.getElementById('screen');
          return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
        });
        const bmp = fs.readFileSync(frameBmp);
        const offset = bmp.readUInt32LE(10);
        let differ = 0;
        for (let y = 0; y < 240; y++)
          for (let x = 0; x < 320; x++) {
            const b = offset + (239 - y) * 960 + x * 3, p = (y * 320 + x) * 4;
            if (bmp[b + 2] !== pixels[p] || bmp[b + 1] !== pixels[p + 1] || bmp[b] !== pixels[p + 2]) differ++;
          }
        await shot(page2, '15-link-frame-' + stopAt);
        if (differ !== 0) fail(differ + ' pixels of frame ' + stopAt + ' differ from the desktop\'s picture');
        ok('frame ' + stopAt + ' of the link\'s replay equals the desktop\'s picture, pixel for pixel');
        await page2.evaluate(() => Cliffhop.stopAtFrame(-1));
      }
      const over = await page2.waitForFunction(() => {
        const s = Cliffhop.status();
        return s.playMode === 1 && s.screenState !== 2 && s.screenState !== 6 ? s : null;
      }, { timeout: 240000, polling: 50 });
      const result = await over.jsonValue();
      await shot(page2, '16-link-end');
      fs.writeFileSync(path.join(outDir, 'link-end.json'), JSON.stringify(result) + '\n');
      ok('the link\'s replay played to its end: score ' + result.score + ', height ' + result.height);
      await page2.close();
    }
    if (process.env.CLIFFHOP_SERVER) await worldTable(browser, root);
    part('done');
  } finally {
    await browser.close();
    server.close();
    await stopWorldServer();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  process.exit(0);
})().catch((e) => fail(e.stack || String(e)));

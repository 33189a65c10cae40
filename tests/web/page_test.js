// The browser build in Debian's Chromium, headless, served from 127.0.0.1: a game started with keys,
// played, paused, lost and entered in its table, which is still there after a reload; the replay
// recorded in the page; a replay carried in a link played to its end; a frame of it beside the
// desktop's picture of that frame.
//
//   node page_test.js BUILD_WEB OUT_DIR [LINK FRAME_BMP FRAME]
//
// Writes screenshots and what the page recorded to OUT_DIR; prints one line per check and exits
// 1 on the first that fails. Every wait is for the game's own state, never for a time.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [buildWeb, outDir, link, frameBmp, frameNumber] = process.argv.slice(2);
const SCREEN_MAIN_MENU = 9, SCREEN_PLAYING = 2, SCREEN_HIGH_SCORES = 16, SCREEN_GAME_OVER = 3, SCREEN_NAME_ENTRY = 15;

function fail(why) {
  console.log('FAIL ' + why);
  process.exit(1);
}
function ok(what) {
  console.log('ok   ' + what);
}

function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(req.url.split('?')[0].split('#')[0]);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function status(page) {
  return page.evaluate(() => Cliffhop.status());
}

// Waits (in game frames, not in time) until the game's state satisfies the test.
async function until(page, what, test, frames) {
  const limit = frames || 4000;
  const first = await page.evaluate(() => Module._web_frames_run());
  for (;;) {
    const s = await status(page);
    if (test(s)) return s;
    const ran = await page.evaluate(() => Module._web_frames_run());
    if (ran - first > limit) fail(what + ': not within ' + limit + ' frames; the game is at ' + JSON.stringify(s));
    await new Promise((r) => setTimeout(r, 20));
  }
}

// A key held for a few frames, as a player's finger holds it.
async function tap(page, key, frames) {
  await page.keyboard.down(key);
  const from = await page.evaluate(() => Module._web_frames_run());
  while ((await page.evaluate(() => Module._web_frames_run())) < from + (frames || 3))
    await new Promise((r) => setTimeout(r, 10));
  await page.keyboard.up(key);
  const after = await page.evaluate(() => Module._web_frames_run());
  while ((await page.evaluate(() => Module._web_frames_run())) < after + 3)
    await new Promise((r) => setTimeout(r, 10));
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(outDir, name + '.png') });
}

async function start(page, url) {
  // A new document each time: an address that differs only after its '#' would not reload the page.
  await page.goto('about:blank');
  await page.goto(url);
  await page.waitForSelector('#start.ready', { timeout: 60000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => typeof Module._web_status === 'function' && Module.calledRun);
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const root = path.resolve(buildWeb);
  const server = await serve(root);
  const base = 'http://127.0.0.1:' + server.address().port + '/';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cliffhop-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
  });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => fail('the page threw: ' + e.message));
    await page.setViewport({ width: 1024, height: 900 });

    // --- a game: the menus by keys, a climb, a pause, the end and the table ---
    await start(page, base);
    await until(page, 'the main menu', (s) => s.screenState === SCREEN_MAIN_MENU);
    const scale = await page.evaluate(() => {
      const c = document.getElementById('screen').getBoundingClientRect();
      return { w: c.width, h: c.height };
    });
    if (scale.w !== 960 || scale.h !== 720) fail('the picture is ' + scale.w + ' x ' + scale.h + ', not 3 x 320 x 240');
    await shot(page, '1-main-menu');
    ok('main menu, shown at 3x (960 x 720)');

    // "Exit" has no program to end in a page: the main menu comes back and the game goes on.
    await tap(page, 'ArrowUp');        // round to "Exit"
    await tap(page, 'x');
    const afterExit = await until(page, 'the main menu after "Exit"', (s) => s.screenState === SCREEN_MAIN_MENU && s.paused === 0);
    const runFrom = await page.evaluate(() => Module._web_frames_run());
    await page.waitForFunction((f) => Module._web_frames_run() > f + 10, { timeout: 10000 }, runFrom);
    ok('"Exit" goes back to the main menu and the page plays on (' + JSON.stringify(afterExit) + ')');

    // A second page of the game beside the first keeps nothing: its files are as they were when it
    // opened, and saving them would take away what the first one keeps.
    const second = await browser.newPage();
    second.on('pageerror', (e) => fail('the second page threw: ' + e.message));
    await start(second, base);
    await second.waitForFunction(() => /another tab/.test(document.getElementById('message').textContent),
                                 { timeout: 10000 });
    ok('a second page says the game is open in another tab');
    await page.bringToFront();   // a page in the background gets no repaints, so no frames

    await tap(page, 'x');              // "Start Game"
    await tap(page, 'x');              // "Classic": one life
    await until(page, 'play', (s) => s.screenState === SCREEN_PLAYING);
    await tap(page, 'Space');
    const paused = await until(page, 'the pause', (s) => s.paused === 1);
    await shot(page, '2-paused');
    const from = await page.evaluate(() => Module._web_frames_run());
    await page.waitForFunction((f) => Module._web_frames_run() > f + 40, {}, from);
    const still = await status(page);
    if (still.screenState !== SCREEN_PLAYING || still.paused !== 1 || still.height !== paused.height)
      fail('the game went on in the pause: ' + JSON.stringify(still));
    await tap(page, 'Space');
    await until(page, 'the end of the pause', (s) => s.paused === 0);
    ok('a game started with keys, paused and resumed');

    await page.keyboard.down('x');     // full thrust until the rock stops the ship
    const lost = await until(page, 'the game over and the name asked for its table place',
                             (s) => s.screenState === SCREEN_NAME_ENTRY || s.screenState === SCREEN_GAME_OVER, 6000);
    await page.keyboard.up('x');
    if (lost.screenState !== SCREEN_NAME_ENTRY) fail('the game over asked no name for the table (score ' + lost.score + ')');
    // The name typed on the page's keyboard: the old one taken back, a new one typed, Enter gives it.
    for (let i = 0; i < 8; i++) await tap(page, 'Backspace');
    for (const c of ['W', 'e', 'b']) await tap(page, c);
    await shot(page, '3-name');
    await tap(page, 'Enter');
    const end = await until(page, 'the table', (s) => s.screenState === SCREEN_HIGH_SCORES);
    await shot(page, '4-table');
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
    await start(page, base + '#r=' + 'A'.repeat(1600000));
    const said = await page.$eval('#message', (m) => m.textContent);
    if (!/holds no replay/.test(said)) fail('a link without a replay got no clear message: "' + said + '"');
    const again = await page.evaluate(() => Cliffhop.replays().map((r) => r.path));
    if (!again.includes(entry)) fail('after a reload the table entry is gone: ' + again.join(' '));
    const kept = await page.evaluate((p) => Array.from(FS.readFile(p)), entry);
    if (Buffer.compare(Buffer.from(kept), Buffer.from(recorded)) !== 0) fail('after a reload the entry differs');
    const links = await page.$$eval('#files .file', (rows) => rows.map((r) => r.dataset.path));
    if (!links.includes(entry))
      fail('the page does not list the entry for download: ' + (await page.$eval('#files', (f) => f.textContent)));
    await page.click('#files .file[data-path="' + entry + '"] .copy-link');
    const pageLink = await page.$eval('#link', (l) => l.value);
    if (!pageLink.startsWith(base + '#r=')) fail('"Copy a link to this replay" gave "' + pageLink + '"');
    fs.writeFileSync(path.join(outDir, 'page-link.txt'), pageLink + '\n');
    fs.writeFileSync(path.join(outDir, 'page-base.txt'), base + '\n');
    await shot(page, '5-reloaded');
    ok('after a reload (by a link without a replay: "' + said + '") the table entry is still there and listed');

    // --- a replay carried in a link, played to its end ---
    if (link) {
      const fragment = link.slice(link.indexOf('#'));
      const page2 = await browser.newPage();
      page2.on('pageerror', (e) => fail('the page threw: ' + e.message));
      await page2.setViewport({ width: 1024, height: 900 });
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
        await shot(page2, '6-link-frame-' + stopAt);
        if (differ !== 0) fail(differ + ' pixels of frame ' + stopAt + ' differ from the desktop\'s picture');
        ok('frame ' + stopAt + ' of the link\'s replay equals the desktop\'s picture, pixel for pixel');
        await page2.evaluate(() => Cliffhop.stopAtFrame(-1));
      }
      const over = await page2.waitForFunction(() => {
        const s = Cliffhop.status();
        return s.playMode === 1 && s.screenState !== 2 && s.screenState !== 6 ? s : null;
      }, { timeout: 240000, polling: 50 });
      const result = await over.jsonValue();
      await shot(page2, '7-link-end');
      fs.writeFileSync(path.join(outDir, 'link-end.json'), JSON.stringify(result) + '\n');
      ok('the link\'s replay played to its end: score ' + result.score + ', height ' + result.height);
      await page2.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(0);
})().catch((e) => fail(e.stack || String(e)));

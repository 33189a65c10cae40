// The page's figures in Debian's headless Chromium (a benchmark, not a test):
//  - loading on an emulated 1.6 Mbit/s link (40 ms each way): the time until the page can be played
//    (a key starts the game) and until a game's first frame, and the bytes moved, each build served
//    as a static server with gzip_static would (FILE.gz sent for FILE when there is one);
//  - frames per second over SECONDS of a replay played from a link.
//   node bench_page.js BUILD_WEB LINK [SECONDS [OTHER_BUILD_WEB...]]
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [buildWeb, link, seconds, ...others] = process.argv.slice(2);

function serve(root) {
  const server = http.createServer((req, res) => {
    const name = req.url.split('?')[0].split('#')[0];
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    const type = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' }[path.extname(file)];
    const headers = { 'Content-Type': type || 'application/octet-stream' };
    let body = file;
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz')) {
      body = file + '.gz';
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = fs.statSync(body).size;
    res.writeHead(200, headers);
    fs.createReadStream(body).pipe(res);
  });
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r(server)));
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cliffhop-bench-'));
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    userDataDir: profile, args: ['--no-sandbox', '--mute-audio', '--autoplay-policy=no-user-gesture-required'] });
  return { browser, done: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

// Loading on a slow link: until "press a key", and until the game shows its first frame after it.
async function load(dir) {
  const server = await serve(path.resolve(dir));
  const { browser, done } = await launch();
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 900 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
    downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
  let bytes = 0, beforePlayable = 0, playable = false;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; if (!playable) beforePlayable += e.encodedDataLength; });
  const t0 = Date.now();
  await page.goto('http://127.0.0.1:' + server.address().port + '/');
  await page.waitForFunction(() => {
    const s = document.getElementById('start');
    return s && (s.classList.contains('ready') || /start/i.test(s.textContent));
  }, { timeout: 300000, polling: 20 });
  const ready = Date.now() - t0;
  playable = true;
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module._web_frames_run && Module._web_frames_run() > 0,
                             { timeout: 300000, polling: 20 });
  const firstFrame = Date.now() - t0;
  // The rest (the music) as it comes, for the bytes of the whole page.
  await page.waitForFunction(() => performance.getEntriesByType('resource').some((r) => /music\.data/.test(r.name)),
                             { timeout: 300000, polling: 100 });
  await new Promise((r) => setTimeout(r, 500));
  await done();
  server.close();
  console.log(dir + ': playable after ' + (ready / 1000).toFixed(1) + ' s (' + (beforePlayable / 1e6).toFixed(2) +
              ' MB moved), first frame after ' + (firstFrame / 1000).toFixed(1) + ' s, ' + (bytes / 1e6).toFixed(2) +
              ' MB with the music, on an emulated 1.6 Mbit/s link');
}

async function fps(dir) {
  const server = await serve(path.resolve(dir));
  const { browser, done } = await launch();
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 900 });
  const url = 'http://127.0.0.1:' + server.address().port + '/' + link.slice(link.indexOf('#'));
  await page.goto(url);
  await page.waitForSelector('#start.ready', { timeout: 60000 });
  await page.keyboard.press('Enter');
  const span = Number(seconds || 30);
  // Every frame's start on the page's clock; the gaps between them are what a player sees.
  const result = await page.evaluate((span) => new Promise((resolve) => {
    const times = [];
    let last = Module._web_frames_run();
    const t0 = performance.now();
    (function poll() {
      const now = performance.now();
      const ran = Module._web_frames_run();
      for (; last < ran; last++) times.push(now);
      if (now - t0 < span * 1000) requestAnimationFrame(poll);
      else resolve({ frames: times.length, ms: now - t0 });
    })();
  }), span);
  const rate = result.frames / (result.ms / 1000);
  console.log(dir + ': page frames in ' + (result.ms / 1000).toFixed(1) + ' s: ' + result.frames + ' (' + rate.toFixed(2) +
              ' per second; the game runs at 40)');
  await done();
  server.close();
}

(async () => {
  for (const dir of others) await load(dir);
  await load(buildWeb);
  await fps(buildWeb);
})().catch((e) => { console.error(e); process.exit(1); });

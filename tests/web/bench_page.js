// Frames per second of the page in Debian's headless Chromium over 30 s of a replay played from a
// link (a benchmark, not a test): node bench_page.js BUILD_WEB LINK [SECONDS]
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [buildWeb, link, seconds] = process.argv.slice(2);
const root = path.resolve(buildWeb);
const server = http.createServer((req, res) => {
  const name = req.url.split('?')[0].split('#')[0];
  const file = path.join(root, name === '/' ? 'index.html' : name);
  if (!file.startsWith(root) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  const type = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' }[path.extname(file)];
  res.writeHead(200, { 'Content-Type': type || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});

(async () => {
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cliffhop-bench-'));
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    userDataDir: profile, args: ['--no-sandbox', '--mute-audio', '--autoplay-policy=no-user-gesture-required'] });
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
  const fps = result.frames / (result.ms / 1000);
  console.log('page frames in ' + (result.ms / 1000).toFixed(1) + ' s: ' + result.frames + ' (' + fps.toFixed(2) + ' per second; the game runs at 40)');
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
})().catch((e) => { console.error(e); process.exit(1); });

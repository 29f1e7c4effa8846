// measure.mjs: the browser build's figures, in the system's Chromium on this machine:
//   first frame    page load (navigation start) to the first frame the game drew, median of 5
//                  fresh loads from the local server (goal: under 1 s)
//   download       what the page transfers from the server, as it sends it (gzip), and the gzip
//                  size of the program and the asset pack on their own (goal: under 3 MB)
//   dragging       the time each frame takes to step and draw while a piece is dragged to and
//                  fro over the largest level's board, one move per frame, and the interval
//                  between the browser's animation frames meanwhile (goal: the display's rate)
// Run by bench/web/measure.sh, which builds the page first.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import * as h from '../../tests/web/harness.mjs';

const site = process.argv[2] || path.join(h.root, 'build-web/site-test'); // the test build: it has the probe
const server = await h.serve(site);
const chrome = await h.browser();
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';

try {
    // --- first frame and download ---
    const firsts = [];
    let transferred = 0;
    for (let run = 0; run < 5; run++) {
        const context = await chrome.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport(h.phone);
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        let bytes = 0;
        cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
        await page.goto(server.url, { waitUntil: 'load' });
        await h.started(page);
        firsts.push(await page.evaluate(() => window.gameFirstFrameMs));
        await h.atMenu(page);
        transferred = bytes;
        await context.close();
    }
    const gz = (name) => zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
    console.log(`first frame:   ${median(firsts).toFixed(0)} ms after navigation start (median of ` +
                `${firsts.map((v) => v.toFixed(0)).join(', ')}; goal 1000)`);
    console.log(`download:      ${mb(transferred)} transferred for the whole page (goal 3 MB); gzip -9: ` +
                `game.wasm ${mb(gz('game.wasm'))}, game.data ${mb(gz('game.data'))}, game.js ${mb(gz('game.js'))}`);

    // --- dragging on the largest level ---
    const context = await chrome.createBrowserContext();
    const { page } = await h.open(context, server.url);
    await h.atMenu(page);
    const level = await h.probe(page, 'open-largest');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await h.frames(page, 30);
    const board = await h.probe(page, 'node:Canvas/GameView');
    const slot = (await h.probe(page, 'board')).slots.find((s) => s.piece);
    const lift = h.css(page, slot.at);
    await page.touchscreen.touchStart(lift.x, lift.y);
    await h.frames(page, 2);
    const over = h.css(page, [board.rect[0] + board.rect[2] / 2, board.rect[1] + board.rect[3] * 0.45]);
    await h.probe(page, 'frames'); // from here on
    const startFrame = (await h.probe(page, 'scene')).frame, startTime = Date.now();
    // About one move per display frame, as a finger sends them.
    for (let i = 0; i < 300; i++) {
        await page.touchscreen.touchMove(over.x + (i % 2 ? 12 : -12), over.y + ((i >> 1) % 2 ? 8 : -8));
        await new Promise((r) => setTimeout(r, 16));
    }
    const held = (await h.probe(page, 'board')).lifted !== undefined;
    const frames = await h.probe(page, 'frames');
    const rate = ((await h.probe(page, 'scene')).frame - startFrame) / ((Date.now() - startTime) / 1000);
    await page.touchscreen.touchEnd();
    console.log(`dragging:      ${level.stage} level index ${level.level}, ${held ? 'piece held' : 'NO PIECE HELD'}: ` +
                `frame ${frames.meanMs.toFixed(2)} ms mean, ${frames.p95Ms.toFixed(2)} ms p95, ` +
                `${frames.maxMs.toFixed(2)} ms max over ${frames.count} frames, ${rate.toFixed(1)} frames a second`);
    await context.close();
} finally {
    await chrome.close();
    server.close();
}

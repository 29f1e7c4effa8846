// memory.mjs: the renderer process's private memory (Private_Clean + Private_Dirty of its
// smaps_rollup) with the game's page at its still main menu, against a blank page with one canvas
// of the same size drawn once, each in a fresh Chromium on the same phone-sized screen.
//   node bench/web/memory.mjs [SITE_FOLDER]     (the shipped page: build-web/site)
// Goal: the game's renderer at most twice the blank page's.
import fs from 'node:fs';
import path from 'node:path';
import * as h from '../../tests/web/harness.mjs';

const site = process.argv[2] || path.join(h.root, 'build-web/site');
const server = await h.serve(site);
const blank = 'data:text/html,' + encodeURIComponent(
    '<!DOCTYPE html><meta name="viewport" content="width=device-width"><body style="margin:0">' +
    '<canvas id="c" style="width:100vw;height:100vh;display:block"></canvas><script>' +
    'const c = document.getElementById("c"); c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;' +
    'const g = c.getContext("2d", { alpha: false }); g.fillStyle = "#f4ecdc"; g.fillRect(0, 0, c.width, c.height);' +
    'window.drawn = true;</script>');

function privateKb(pid) {
    const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    let kb = 0;
    for (const m of text.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm))
        kb += Number(m[1]);
    return kb;
}

// The renderers' private memory, in MB, once `ready` holds on the page and a few seconds passed.
async function measure(url, ready) {
    const chrome = await h.browser();
    try {
        const page = await chrome.newPage();
        await page.setViewport(h.phone);
        await page.goto(url, { waitUntil: 'load' });
        await page.waitForFunction(ready, { timeout: 120000, polling: 100 });
        await new Promise((r) => setTimeout(r, 4000));
        const cdp = await chrome.target().createCDPSession();
        const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
        let kb = 0;
        for (const p of processInfo)
            if (p.type === 'renderer')
                kb += privateKb(p.id);
        return kb / 1024;
    } finally {
        await chrome.close();
    }
}

try {
    const runs = 3;
    const game = [], empty = [];
    for (let i = 0; i < runs; i++) {
        game.push(await measure(server.url, () => window.gameFirstFrameMs !== undefined &&
                                                performance.now() - window.gameFirstFrameMs > 3000));
        empty.push(await measure(blank, () => window.drawn === true));
    }
    const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
    const g = median(game), b = median(empty);
    console.log(`renderer private memory: game ${g.toFixed(1)} MB, blank canvas page ${b.toFixed(1)} MB, ` +
                `ratio ${(g / b).toFixed(2)} (goal <= 2; medians of ${runs})`);
} finally {
    server.close();
}

// The page as a phone's home-screen game: installable, playable with no network after one visit,
// and updated only when the game starts again.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import * as h from './harness.mjs';

const site = process.env.GAME_SITE || path.join(h.root, 'build-web/site-test');

// A copy of the site in a temporary folder, served on its own port, that a test may change.
async function siteCopy() {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'game-site-'));
    fs.cpSync(site, folder, { recursive: true });
    return { folder, server: await h.serve(folder) };
}

// Until the service worker has the whole version and serves the page.
async function kept(page) {
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
}

async function playFirstLevel(page) {
    await h.atMenu(page);
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await h.solveLevel(page, 'touch');
    await h.waitFor(page, () => window.game.probe('node:Canvas/DashboardView').shown, undefined, 60000);
}

test('Chromium finds the page installable: a manifest with its icons and a service worker', async () => {
    const chrome = await h.browser();
    const server = await h.serve(site);
    try {
        const { page } = await h.open(chrome, server.url);
        await h.atMenu(page);
        await kept(page);
        const cdp = await page.createCDPSession();
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, []);
        const m = JSON.parse(manifest.data);
        assert.equal(m.display, 'standalone');
        assert.equal(m.orientation, 'portrait');
        const icons = m.icons.map((i) => i.sizes + ' ' + (i.purpose || 'any'));
        assert.ok(icons.includes('192x192 any') && icons.includes('512x512 maskable'), icons.join(', '));
        // The icons are real pictures of their size.
        for (const icon of m.icons) {
            const png = fs.readFileSync(path.join(site, icon.src));
            assert.equal(png.subarray(1, 4).toString(), 'PNG');
            assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes);
        }
        assert.equal(await page.$eval('link[rel="apple-touch-icon"]', (l) => l.href), server.url + 'apple-touch-icon.png');
    } finally {
        await chrome.close();
        server.close();
    }
});

test('after one visit the game starts and level 1 is won with no network', async () => {
    const chrome = await h.browser();
    const { server } = await siteCopy();
    try {
        const { page, lines } = await h.open(chrome, server.url);
        await h.atMenu(page);
        await kept(page);
        // No server at all, and the browser told it is offline.
        server.close();
        await page.setOfflineMode(true);
        await page.reload({ waitUntil: 'load' });
        await playFirstLevel(page);
        assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
        assert.deepEqual(h.errors(lines), []);
    } finally {
        await chrome.close();
    }
});

// The copy's build with one byte of its page changed: a new version, as a new build would make.
function newVersion(folder) {
    fs.appendFileSync(path.join(folder, 'index.html'), '<!-- the next version -->\n');
    fs.rmSync(path.join(folder, 'index.html.gz'));
    fs.copyFileSync(path.join(h.root, 'src/app/web/sw.js'), path.join(folder, 'sw.js'));
    fs.rmSync(path.join(folder, 'sw.js.gz'));
    const write = 'import importlib.util, sys; sys.path.insert(0, sys.argv[1]); ' +
                  'spec = importlib.util.spec_from_file_location("site_build", sys.argv[1] + "/site.py"); ' +
                  'm = importlib.util.module_from_spec(spec); spec.loader.exec_module(m); m.write_service_worker(sys.argv[2])';
    execFileSync('python3', ['-c', write, path.join(h.root, 'tools/web'), folder]);
}

test('a new version comes down during a level without ending it, and takes over at the next start', async () => {
    const chrome = await h.browser();
    const { folder, server } = await siteCopy();
    try {
        const context = await chrome.createBrowserContext();
        const { page, lines } = await h.open(context, server.url);
        await h.atMenu(page);
        await kept(page);
        const before = await page.evaluate(() => caches.keys());
        assert.equal(before.length, 1);
        // The second start runs from the kept version; a level is opened.
        await page.reload({ waitUntil: 'load' });
        await h.atMenu(page);
        await page.evaluate(() => { window.stillThisPage = true; });
        await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
        await h.waitFor(page, () => window.game.probe('board').state === 1);

        newVersion(folder);
        const waiting = await page.evaluate(async () => {
            const r = await navigator.serviceWorker.getRegistration();
            await r.update();
            for (let i = 0; i < 600 && !r.waiting; i++)
                await new Promise((done) => setTimeout(done, 100));
            return r.waiting !== null;
        });
        assert.equal(waiting, true, 'the new version was downloaded');
        // The level goes on in the same page, and is won.
        await h.frames(page, 10);
        assert.equal(await page.evaluate(() => window.stillThisPage), true);
        assert.equal((await h.probe(page, 'board')).state, 1);
        await h.solveLevel(page, 'touch');
        await h.waitFor(page, () => window.game.probe('node:Canvas/DashboardView').shown, undefined, 60000);
        assert.equal(await page.evaluate(() => document.documentElement.outerHTML.includes('the next version')), false);
        await page.close();

        // The next start is the new version, with the old one's files gone and the win kept.
        const next = await h.open(context, server.url);
        await h.atMenu(next.page);
        assert.equal((await h.probe(next.page, 'node:Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt')).text, '2');
        const html = await next.page.evaluate(() => fetch('index.html').then((r) => r.text()));
        assert.match(html, /the next version/);
        const after = await next.page.evaluate(() => caches.keys());
        assert.equal(after.length, 1);
        assert.notEqual(after[0], before[0]);
        assert.deepEqual(h.errors(lines.concat(next.lines)), []);
    } finally {
        await chrome.close();
        server.close();
    }
});

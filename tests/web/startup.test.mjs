// The page loads on a phone-sized screen, fills it, and reaches the main menu without errors.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import * as h from './harness.mjs';

const s = h.session();

test('the page reaches the main menu and its canvas has every device pixel', async () => {
    const { page, lines } = await h.open(s.chrome, s.server.url);
    await h.started(page);
    await h.atMenu(page);
    const canvas = await page.evaluate(() => {
        const c = document.getElementById('game');
        return { width: c.width, height: c.height, cover: document.getElementById('cover').hidden,
                 scroll: document.scrollingElement.scrollHeight };
    });
    assert.deepEqual([canvas.width, canvas.height], [390 * 3, 844 * 3]);
    assert.equal(canvas.cover, true, 'the loading cover is gone');
    assert.ok(canvas.scroll <= 844, 'the page does not scroll');
    assert.equal((await h.probe(page, 'node:Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt')).text, '1');
    assert.deepEqual(h.errors(lines), []);
    await page.close();
});

test('a picture level\'s sheet is decoded only when the game asks for it and gives its pixels back when let go', async () => {
    const { page } = await h.open(s.chrome, s.server.url);
    await h.atMenu(page);
    const sheet = await page.evaluate(async () => {
        const bytes = Module.FS.readFile('/assets/GeniusImages/74-1.png');
        const made = Module.gameImages.create(bytes, false, 0, 0);
        for (let i = 0; i < 500 && !Module.gameImages.get(made.id).ready; i++)
            await new Promise((r) => setTimeout(r, 10));
        const source = Module.gameImages.get(made.id).source;
        const decoded = source ? [source.width, source.height] : null;
        Module.gameImages.release(made.id);
        return { decoded, size: [made.width, made.height], after: [source.width, source.height] };
    });
    assert.ok(sheet.size[0] > 0 && sheet.size[1] > 0);
    assert.deepEqual(sheet.decoded, sheet.size);
    // A closed bitmap has no size: its pixels went with the last picture that showed them.
    assert.deepEqual(sheet.after, [0, 0]);
    await page.close();
});

test('a picture about the screen\'s size is drawn from its vector source, with no copy of that size kept', async () => {
    const { page } = await h.open(s.chrome, s.server.url);
    await h.atMenu(page);
    await h.frames(page, 2);
    const kept = await page.evaluate(() => {
        const c = document.getElementById('game');
        let largest = 0;
        Module.gameImages.each((e) => e.rasters.forEach((r) => {
            largest = Math.max(largest, r.canvas.width * r.canvas.height);
        }));
        return { largest, screen: c.width * c.height };
    });
    // The menu stands on the table's background, drawn over the whole screen.
    assert.ok(kept.largest > 0, 'the menu keeps copies of its smaller pictures');
    assert.ok(kept.largest < kept.screen / 2, `a copy of ${kept.largest} pixels on a screen of ${kept.screen}`);
    await page.close();
});

test('every shape of the pack has the same size read off its root tag as from its whole document', async () => {
    const { page } = await h.open(s.chrome, s.server.url);
    await h.atMenu(page);
    const sizes = await page.evaluate(async () => {
        const files = [];
        const walk = (dir) => Module.FS.readdir(dir).filter((n) => n !== '.' && n !== '..').forEach((n) => {
            const full = dir + '/' + n;
            if (Module.FS.isDir(Module.FS.stat(full).mode))
                walk(full);
            else if (n.endsWith('.svg'))
                files.push(full);
        });
        walk('/assets');
        const out = [];
        for (const file of files) {
            const bytes = Module.FS.readFile(file);
            // Once the page has drawn a shape, its size comes from the root tag...
            let drawn;
            for (let i = 0; i < 500; i++) {
                drawn = Module.gameImages.create(bytes, true, 0, 0);
                const ready = Module.gameImages.get(drawn.id).ready;
                Module.gameImages.release(drawn.id);
                if (ready)
                    break;
                await new Promise((r) => setTimeout(r, 10));
            }
            // ...and the same bytes with a line more are new to it: read as a whole document.
            const longer = new Uint8Array(bytes.length + 1);
            longer.set(bytes);
            longer[bytes.length] = 10;
            const parsed = Module.gameImages.create(longer, true, 0, 0);
            Module.gameImages.release(parsed.id);
            out.push([file, drawn.width, drawn.height, parsed.width, parsed.height]);
        }
        return out;
    });
    assert.ok(sizes.length > 10, `${sizes.length} shapes`);
    for (const [file, w, hgt, pw, ph] of sizes)
        assert.deepEqual([w, hgt], [pw, ph], file);
    await page.close();
});

test('the canvas follows the page when it changes size', async () => {
    const { page } = await h.open(s.chrome, s.server.url);
    await h.atMenu(page);
    await page.setViewport({ ...h.phone, width: 430, height: 932, deviceScaleFactor: 2 });
    await h.waitFor(page, () => document.getElementById('game').width === 860);
    await h.frames(page, 2);
    const screen = await page.evaluate(() => {
        const r = window.game.probe('node:Canvas');
        return r.rect;
    });
    assert.deepEqual(screen.map(Math.round), [0, 0, 860, 1864]);
    await page.close();
});

test('a still menu asks for no frame and draws none, and a touch wakes it', async () => {
    const page = await s.chrome.newPage();
    await page.setViewport(h.phone);
    await h.countFrameRequests(page);
    await page.goto(s.server.url, { waitUntil: 'load' });
    await h.atMenu(page);
    // Let the menu's own animations settle, then watch.
    await new Promise((r) => setTimeout(r, 2000));
    const read = () => page.evaluate(() => ({ asked: window.framesAsked, ...window.game.probe('scene') }));
    const before = await read();
    await new Promise((r) => setTimeout(r, 1500));
    const later = await read();
    assert.equal(later.asked, before.asked, 'no animation frame is asked for');
    assert.equal(later.frame, before.frame, 'no frame is stepped');
    assert.equal(later.drawn, before.drawn, 'none is drawn');
    // A finger on the menu is taken in at once.
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await page.close();
});

test('the page that ships has no test probe: nothing steers the game or its upload from outside', async () => {
    const shipped = await h.serve(process.env.GAME_SHIPPED_SITE || path.join(h.root, 'build-web/site'));
    try {
        const { page, lines } = await h.open(s.chrome, shipped.url);
        await h.started(page);
        const found = await page.evaluate(() => ({
            probe: typeof window.game.probe,
            exported: Object.keys(Module).filter((k) => /probe/i.test(k)),
        }));
        assert.deepEqual(found, { probe: 'undefined', exported: [] });
        assert.deepEqual(h.errors(lines), []);
        await page.close();
    } finally {
        shipped.close();
    }
});

test('a browser without WebAssembly gets a clear message', async () => {
    const page = await s.chrome.newPage();
    await page.evaluateOnNewDocument(() => {
        delete window.WebAssembly;
    });
    await page.goto(s.server.url, { waitUntil: 'load' });
    const text = await page.$eval('#status', (e) => e.textContent);
    assert.match(text, /no WebAssembly/);
    await page.close();
});

test('a full storage is reported to the player and once in the log, and the game plays on', async () => {
    const page = await s.chrome.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.setViewport(h.phone);
    // The browser's storage takes nothing more from this page.
    await page.evaluateOnNewDocument(() => {
        Storage.prototype.setItem = function () {
            throw new DOMException('full', 'QuotaExceededError');
        };
    });
    await page.goto(s.server.url, { waitUntil: 'load' });
    await h.atMenu(page);
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    const notice = await page.$eval('#notice', (e) => ({ hidden: e.hidden, text: e.textContent }));
    assert.equal(notice.hidden, false);
    assert.match(notice.text, /storage for this page is full/);
    const refused = lines.filter((l) => l.includes('cannot write to the browser\'s storage'));
    assert.equal(refused.length, 1, 'reported once, not once a write: ' + lines.join('\n'));
    assert.equal((await h.probe(page, 'board')).state, 1, 'the level is being played');
    await page.close();
});

test('the back key twice ends the game, with a word on the page and a button that plays on', async () => {
    const { page } = await h.open(s.chrome, s.server.url);
    await h.atMenu(page);
    await page.keyboard.press('Escape');
    await h.frames(page, 3);
    assert.equal(await page.$eval('#cover', (e) => e.hidden), true, 'one press only warns');
    // The browser's back gesture is the same key.
    await page.goBack();
    await h.waitFor(page, () => !document.getElementById('cover').hidden);
    assert.match(await page.$eval('#status', (e) => e.textContent), /Thanks for playing/);
    // The card's button plays on in the same page, no reload: the menu takes a tap again.
    await page.evaluate(() => { window.samePage = true; });
    const frame = (await h.probe(page, 'scene')).frame;
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await h.probe(page, 'scene')).frame, frame, 'no frames while the card shows');
    await page.click('#again');
    await h.waitFor(page, () => document.getElementById('cover').hidden);
    await h.atMenu(page);
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    assert.equal(await page.evaluate(() => window.samePage), true);
    await page.close();
});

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

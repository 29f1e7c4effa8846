// The page on a phone's screen: clear of a notch and the home bar (emulated safe-area insets) in
// portrait and in landscape, the bars beside the game in the table's colour, zoom left to the
// browser, and nothing played or drawn while the page is hidden.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as h from './harness.mjs';

const s = h.session();

// A phone with a notch: portrait, and turned with the notch on the left.
const cases = [
    { name: 'portrait', viewport: h.phone, insets: { top: 47, bottom: 34, left: 0, right: 0 } },
    { name: 'landscape', viewport: { ...h.phone, width: 844, height: 390 }, insets: { top: 0, bottom: 21, left: 47, right: 47 } },
];

// The page's safe area in CSS pixels, and every button showing in CSS pixels.
async function layout(page) {
    return page.evaluate(() => {
        const c = document.getElementById('game').getBoundingClientRect();
        const scale = c.width / document.getElementById('game').width;
        const buttons = window.game.probe('buttons').map((b) => ({
            path: b.path,
            left: c.left + b.rect[0] * scale, top: c.top + b.rect[1] * scale,
            right: c.left + (b.rect[0] + b.rect[2]) * scale, bottom: c.top + (b.rect[1] + b.rect[3]) * scale,
        }));
        return { buttons, width: innerWidth, height: innerHeight };
    });
}

function assertInside(l, insets, where) {
    assert.ok(l.buttons.length >= 3, where + ': buttons are showing');
    for (const b of l.buttons) {
        const inside = b.left >= insets.left - 0.5 && b.top >= insets.top - 0.5 &&
                       b.right <= l.width - insets.right + 0.5 && b.bottom <= l.height - insets.bottom + 0.5;
        assert.ok(inside, `${where}: ${b.path} lies in an inset: ${JSON.stringify(b)}`);
    }
}

for (const c of cases) {
    test(`in ${c.name} no button and no notice lies inside the safe-area insets`, async () => {
        const page = await s.chrome.newPage();
        await page.setViewport(c.viewport);
        const cdp = await page.createCDPSession();
        const i = c.insets;
        await cdp.send('Emulation.setSafeAreaInsetsOverride', {
            insets: { top: i.top, topMax: i.top, bottom: i.bottom, bottomMax: i.bottom, left: i.left, leftMax: i.left,
                      right: i.right, rightMax: i.right },
        });
        await page.goto(s.server.url, { waitUntil: 'load' });
        await h.atMenu(page);
        await h.frames(page, 2);
        assertInside(await layout(page), i, 'the menu');
        await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
        await h.waitFor(page, () => window.game.probe('board').state === 1);
        assertInside(await layout(page), i, 'level 1');

        // The page's own notice keeps clear of the insets too.
        const notice = await page.evaluate(() => {
            Module.gameNotice('A word from the page');
            const r = document.getElementById('notice').getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        });
        assert.ok(notice.left >= i.left && notice.right <= c.viewport.width - i.right &&
                  notice.bottom <= c.viewport.height - i.bottom, JSON.stringify(notice));

        // The page keeps the browser's zoom; the canvas keeps its gestures for the game.
        const viewport = await page.$eval('meta[name="viewport"]', (m) => m.content);
        assert.doesNotMatch(viewport, /user-scalable\s*=\s*no|maximum-scale\s*=\s*1\b/);
        assert.equal(await page.$eval('#game', (e) => getComputedStyle(e).touchAction), 'none');
        await page.close();
    });
}

test('in landscape the bars beside the game show the table, not black', async () => {
    const page = await s.chrome.newPage();
    await page.setViewport({ ...h.phone, width: 844, height: 390 });
    await page.goto(s.server.url, { waitUntil: 'load' });
    await h.atMenu(page);
    await h.frames(page, 2);
    const bar = await page.evaluate(() => {
        const c = document.getElementById('game');
        const frame = window.game.probe('node:Canvas').rect;
        if (frame[0] < 4)
            return null; // no bar
        const p = c.getContext('2d').getImageData(2, Math.floor(c.height / 2), 1, 1).data;
        return [p[0], p[1], p[2]];
    });
    assert.notEqual(bar, null, 'a landscape screen has bars beside the game');
    assert.deepEqual(bar, [0xf4, 0xec, 0xdc]);
    await page.close();
});

test('a hidden page requests no frame and its sound stands still, and both go on when it is back', async () => {
    const context = await s.chrome.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(h.phone);
    await h.countFrameRequests(page);
    await page.goto(s.server.url, { waitUntil: 'load' });
    await h.atMenu(page);
    // A first touch lets the page play sound.
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await h.waitFor(page, () => Module.gameAudio.running());

    const other = await context.newPage();
    await other.bringToFront();
    await h.waitFor(page, () => document.hidden);
    await new Promise((r) => setTimeout(r, 200));
    const hidden = await page.evaluate(() => ({ asked: window.framesAsked, frame: window.game.probe('scene').frame,
                                                sound: Module.gameAudio.running() }));
    await new Promise((r) => setTimeout(r, 1500));
    const later = await page.evaluate(() => ({ asked: window.framesAsked, frame: window.game.probe('scene').frame }));
    assert.equal(hidden.sound, false, 'the sound stands still');
    assert.equal(later.asked, hidden.asked, 'no frame is asked for');
    assert.equal(later.frame, hidden.frame, 'no frame is stepped');

    await page.bringToFront();
    await h.waitFor(page, () => !document.hidden);
    await h.waitFor(page, () => Module.gameAudio.running());
    await h.frames(page, 3);
    assert.equal((await h.probe(page, 'board')).state, 1, 'the level goes on');
    await context.close();
});

// The progress in the browser's storage: one record that a refusing storage keeps whole, the
// values of older versions taken over, persistent storage asked for, and a second tab that can
// never take progress back.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as h from './harness.mjs';

const s = h.session();

const record = 'prefs:/data/prefs';

// A page of the game's own site that does not start the game, to reach its storage first.
async function siteStorage(context) {
    const page = await context.newPage();
    await page.goto(s.server.url + 'files.json', { waitUntil: 'load' });
    return page;
}

const coinText = async (page) => (await h.probe(page, 'node:Canvas/TopView/CoinBg/CoinTxt')).text;
const signViewShown = async (page) => (await h.probe(page, 'node:Canvas/SignView')).shown === true;

test('with storage refusing new keys, a reload offers no claimed reward again', async () => {
    const context = await s.chrome.createBrowserContext();
    // A player of an older version: one storage key a value, level 2 reached, 40 coins, never
    // signed in.
    const seed = await siteStorage(context);
    await seed.evaluate((r) => {
        localStorage.setItem(r + ':maxopen', 'i:1');
        localStorage.setItem(r + ':coins', 'i:40');
        localStorage.setItem(r + ':isGuided', 'i:1');
    }, record);
    await seed.close();

    const { page, lines } = await h.open(context, s.server.url);
    await h.atMenu(page);
    const taken = await page.evaluate((r) => ({
        record: localStorage.getItem(r),
        old: Object.keys(localStorage).filter((k) => k.startsWith(r + ':')),
    }), record);
    assert.deepEqual(taken.old, [], 'the old keys go once the record holds them');
    assert.equal(JSON.parse(taken.record).values.coins, 'i:40');
    assert.ok(await signViewShown(page), 'the day\'s sign-in is offered');
    assert.equal(await coinText(page), '40');
    await page.close();

    // From now on the browser rewrites what it holds but takes no new key.
    const again = await context.newPage();
    again.on('console', (m) => lines.push(m.text()));
    await again.evaluateOnNewDocument(() => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
            if (this.getItem(key) === null)
                throw new DOMException('full', 'QuotaExceededError');
            return setItem.call(this, key, value);
        };
        window.persistAsked = 0;
        if (navigator.storage) {
            navigator.storage.persisted = async () => false;
            navigator.storage.persist = async () => {
                window.persistAsked += 1;
                return true;
            };
        }
    });
    await again.setViewport(h.phone);
    await again.goto(s.server.url, { waitUntil: 'load' });
    await h.atMenu(again);
    assert.equal(await again.evaluate(() => window.persistAsked), 1, 'persistent storage is asked for once');
    await h.waitFor(again, () => window.game.probe('node:Canvas/SignView/btnGet').shown);
    const day1 = Number((await h.probe(again, 'node:Canvas/SignView/Panel/SignBoard/Day1/coin')).text);
    await h.tap(again, 'touch', 'Canvas/SignView/btnGet');
    await h.waitFor(again, () => !window.game.probe('node:Canvas/SignView').shown, undefined, 60000);
    assert.equal(await coinText(again), String(40 + day1));

    await again.reload({ waitUntil: 'load' });
    await h.atMenu(again);
    await h.frames(again, 30);
    assert.equal(await signViewShown(again), false, 'the claimed sign-in is not offered again');
    assert.equal(await coinText(again), String(40 + day1));
    assert.deepEqual(h.errors(lines), []);
    await context.close();
});

test('a second tab of the game: the first saves nothing more, says so, and no win goes back', async () => {
    const context = await s.chrome.createBrowserContext();
    const first = await h.open(context, s.server.url);
    await h.atMenu(first.page);
    const second = await h.open(context, s.server.url);
    await h.atMenu(second.page);

    // The second tab has saved (its menu stores the current level): the first one learns of it.
    await first.page.bringToFront();
    await h.waitFor(first.page, () => !document.getElementById('notice').hidden);
    const notice = await first.page.$eval('#notice', (e) => e.textContent);
    assert.match(notice, /open in another tab/);

    // A win in the second tab is saved.
    await second.page.bringToFront();
    await h.tap(second.page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(second.page, () => window.game.probe('board').state === 1);
    await h.solveLevel(second.page, 'touch');
    await h.waitFor(second.page, () => window.game.probe('node:Canvas/DashboardView').shown, undefined, 60000);
    const saved = await second.page.evaluate((r) => localStorage.getItem(r), record);
    assert.match(JSON.parse(saved).values.isEasyWin, /^s:True\|/);

    // The first tab plays on, and its older values never reach the storage.
    await first.page.bringToFront(); // a tab in the background draws no frame
    await h.tap(first.page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(first.page, () => window.game.probe('board').state === 1);
    await h.frames(first.page, 10);
    assert.equal(await first.page.evaluate((r) => localStorage.getItem(r), record), saved);

    // A reload of the first tab plays on from the newest save.
    await first.page.reload({ waitUntil: 'load' });
    await h.atMenu(first.page);
    assert.equal((await h.probe(first.page, 'node:Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt')).text, '2');
    await context.close();
});

// Level 1 played to its win by touch and by mouse, the progress kept across a reload and a closed
// tab, and the rewarded-video panel answering on a later frame.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as h from './harness.mjs';

const s = h.session();

// Plays the first level from the main menu with `kind` and waits for the win dial.
async function winFirstLevel(page, kind) {
    await h.atMenu(page);
    await h.tap(page, kind, 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await h.solveLevel(page, kind);
    await h.waitFor(page, () => window.game.probe('node:Canvas/DashboardView').shown, undefined, 60000);
}

for (const [kind, viewport] of [['touch', h.phone], ['mouse', { width: 800, height: 900, deviceScaleFactor: 1 }]]) {
    test(`level 1 is won by ${kind}, and the next level is kept across a reload and a closed tab`, async () => {
        const context = await s.chrome.createBrowserContext();
        const { page, lines } = await h.open(context, s.server.url, { viewport });
        await winFirstLevel(page, kind);
        assert.deepEqual(h.errors(lines), []);

        await page.reload({ waitUntil: 'load' });
        await h.atMenu(page);
        assert.equal((await h.probe(page, 'node:Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt')).text, '2');
        await page.close();

        const again = await h.open(context, s.server.url, { viewport });
        await h.atMenu(again.page);
        assert.equal((await h.probe(again.page, 'node:Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt')).text, '2');
        // The analytics went to the browser's storage and can be read back.
        const events = await again.page.evaluate(() => window.game.analytics());
        assert.match(events, /"method":"postMessage"/);
        await context.close();
    });
}

test('the rewarded-video panel answers on a later frame: the hint comes after the video', async () => {
    const context = await s.chrome.createBrowserContext();
    const { page } = await h.open(context, s.server.url, { query: '?video-seconds=1' });
    await h.atMenu(page);
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    const pieces = (await h.probe(page, 'board')).slots.filter((s) => s.piece).length;
    // No coins yet: the hint asks for a video.
    await h.tap(page, 'touch', 'Canvas/TopView/GameIcon/BtnHint');
    await h.waitFor(page, () => window.game.probe('node:DesktopHostOverlay/RewardedVideo').shown);
    assert.equal((await h.probe(page, 'board')).slots.filter((s) => s.piece).length, pieces,
                 'nothing is paid while the video plays');
    await h.waitFor(page, () => !window.game.probe('node:DesktopHostOverlay/RewardedVideo').shown, undefined, 60000);
    await h.waitFor(page, (n) => window.game.probe('board').slots.filter((s) => s.piece).length === n - 1, pieces);
    await context.close();
});

test('with no video to show, a hint says so in the host\'s toast and the board plays on', async () => {
    const context = await s.chrome.createBrowserContext();
    const { page } = await h.open(context, s.server.url, { query: '?video=fail' });
    await h.atMenu(page);
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await h.tap(page, 'touch', 'Canvas/TopView/GameIcon/BtnHint');
    await h.waitFor(page, () => window.game.probe('node:DesktopHostOverlay/Toast').shown);
    assert.equal((await h.probe(page, 'node:DesktopHostOverlay/Toast/Label')).text, 'No video available right now');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await context.close();
});

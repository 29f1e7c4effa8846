// What the browser host does with what a phone's browser offers: the won picture shared through the
// system's share sheet as a PNG file (here a stand-in navigator.share), or downloaded where the
// browser has no sheet that takes files.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as h from './harness.mjs';

const s = h.session();

async function playToTheShareView(page) {
    await h.atMenu(page);
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await h.solveLevel(page, 'touch');
    await h.waitFor(page, () => window.game.probe('node:Canvas/DashboardView/BtnSingle').shown, undefined, 60000);
    await h.tap(page, 'touch', 'Canvas/DashboardView/BtnSingle');
    // Level 2 is a picture: won, it opens the share view.
    await h.waitFor(page, () => {
        const b = window.game.probe('board');
        return b.state === 1 && b.placed === 0;
    }, undefined, 60000);
    await h.solveLevel(page, 'touch');
    await h.waitFor(page, () => window.game.probe('node:Canvas/RecordShareView/ViewM/BtnShare').shown, undefined, 60000);
}

test('the won picture goes to the share sheet as a PNG file', async () => {
    const context = await s.chrome.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(h.phone);
    await page.evaluateOnNewDocument(() => {
        window.shared = [];
        navigator.canShare = (data) => !!data && Array.isArray(data.files) && data.files.every((f) => f.type === 'image/png');
        navigator.share = async (data) => {
            for (const f of data.files) {
                const bytes = new Uint8Array(await f.arrayBuffer());
                window.shared.push({ name: f.name, type: f.type, size: f.size, head: Array.from(bytes.subarray(0, 8)),
                                     width: new DataView(bytes.buffer).getUint32(16), height: new DataView(bytes.buffer).getUint32(20) });
            }
        };
        window.downloads = 0;
        HTMLAnchorElement.prototype.click = function () { if (this.download) window.downloads++; };
    });
    await page.goto(s.server.url, { waitUntil: 'load' });
    await playToTheShareView(page);
    await h.tap(page, 'touch', 'Canvas/RecordShareView/ViewM/BtnShare');
    await h.waitFor(page, () => window.shared.length > 0);
    const [file] = await page.evaluate(() => window.shared);
    assert.equal(file.type, 'image/png');
    assert.match(file.name, /\.png$/);
    assert.deepEqual(file.head, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.ok(file.width > 100 && file.height > 100, JSON.stringify(file));
    assert.equal(await page.evaluate(() => window.downloads), 0, 'shared, not downloaded');
    await context.close();
});

test('where the browser cannot share files, the picture is downloaded', async () => {
    const page = await s.chrome.newPage();
    await page.evaluateOnNewDocument(() => {
        window.shares = 0;
        navigator.canShare = () => false;
        navigator.share = async () => { window.shares++; };
        window.downloaded = [];
        HTMLAnchorElement.prototype.click = function () { window.downloaded.push(this.download); };
    });
    await page.goto(s.server.url, { waitUntil: 'load' });
    await h.started(page);
    await page.evaluate(() => Module.gameImages.download(new Uint8Array(4 * 4 * 3).fill(200), 4, 4, 3, 'picture.png'));
    await h.waitFor(page, () => window.downloaded.length > 0);
    assert.deepEqual(await page.evaluate(() => window.downloaded), ['picture.png']);
    assert.equal(await page.evaluate(() => window.shares), 0);
    await page.close();
});

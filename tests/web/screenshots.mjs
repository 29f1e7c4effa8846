// screenshots.mjs: the pictures of the browser build in docs/: the main menu and level 1 as a
// phone shows them (390 x 844 CSS pixels at a device pixel ratio of 3).
//   node tests/web/screenshots.mjs [SITE_FOLDER]   (after ./web.sh --build-only)
import path from 'node:path';
import * as h from './harness.mjs';

const site = process.argv[2] || path.join(h.root, 'build-web/site');
const server = await h.serve(site);
const chrome = await h.browser();
try {
    const context = await chrome.createBrowserContext();
    const { page } = await h.open(context, server.url);
    await h.atMenu(page);
    // The menu's entrance animations are over within a second.
    await new Promise((r) => setTimeout(r, 1500));
    await page.screenshot({ path: path.join(h.root, 'docs/web-menu.png') });
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await new Promise((r) => setTimeout(r, 1500));
    await page.screenshot({ path: path.join(h.root, 'docs/web-level.png') });
    console.log('docs/web-menu.png and docs/web-level.png written');
} finally {
    await chrome.close();
    server.close();
}

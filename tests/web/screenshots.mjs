// screenshots.mjs: the pictures of the browser build in docs/: the main menu and level 1 as a
// phone's browser shows them (390 x 844 CSS pixels at a device pixel ratio of 3), and the game
// installed on the home screen: standalone, on a phone with a notch and a home bar (emulated
// safe-area insets; the notch itself is drawn over the picture, as the phone's glass would).
//   node tests/web/screenshots.mjs [SITE_FOLDER]   (after ./web.sh --build-only; the test build)
import path from 'node:path';
import * as h from './harness.mjs';

const site = process.argv[2] || path.join(h.root, 'build-web/site-test');
const server = await h.serve(site);
const chrome = await h.browser();
const settle = () => new Promise((r) => setTimeout(r, 1500)); // the entrance animations

async function menuAndLevel(page, menu, level) {
    await h.atMenu(page);
    await settle();
    await page.screenshot({ path: path.join(h.root, menu) });
    await h.tap(page, 'touch', 'Canvas/MainMenu/BtnPlay');
    await h.waitFor(page, () => window.game.probe('board').state === 1);
    await settle();
    await page.screenshot({ path: path.join(h.root, level) });
}

try {
    const context = await chrome.createBrowserContext();
    const { page } = await h.open(context, server.url);
    await menuAndLevel(page, 'docs/web-menu.png', 'docs/web-level.png');
    await page.close();

    // Installed: the page as the home screen opens it, with the insets of a notched phone.
    const installed = await context.newPage();
    await installed.setViewport(h.phone);
    const cdp = await installed.createCDPSession();
    await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'display-mode', value: 'standalone' }] });
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {
        insets: { top: 47, topMax: 47, bottom: 34, bottomMax: 34, left: 0, leftMax: 0, right: 0, rightMax: 0 },
    });
    await installed.evaluateOnNewDocument(() => {
        addEventListener('DOMContentLoaded', () => {
            const glass = document.createElement('div');
            glass.style.cssText = 'position:fixed;top:0;left:50%;transform:translateX(-50%);width:160px;height:34px;' +
                                  'background:#000;border-radius:0 0 20px 20px;z-index:10;pointer-events:none';
            const bar = document.createElement('div');
            bar.style.cssText = 'position:fixed;bottom:9px;left:50%;transform:translateX(-50%);width:134px;height:5px;' +
                                'background:#1b2733;border-radius:3px;z-index:10;pointer-events:none';
            document.body.append(glass, bar);
        });
    });
    await installed.goto(server.url, { waitUntil: 'load' });
    await menuAndLevel(installed, 'docs/web-installed-menu.png', 'docs/web-installed-level.png');
    console.log('docs/web-menu.png, docs/web-level.png, docs/web-installed-menu.png and docs/web-installed-level.png written');
} finally {
    await chrome.close();
    server.close();
}

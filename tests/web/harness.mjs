// harness.mjs: what every browser test shares: the page served on 127.0.0.1 by tools/web/serve.py,
// the system's Chromium driven by puppeteer-core, a phone-sized page, and the page's console.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');

// The phone the tests play on: 390 x 844 CSS pixels at three device pixels each.
export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export async function serve(site) {
    const server = spawn('python3', [path.join(root, 'tools/web/serve.py'), site, '0'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    for await (const chunk of server.stdout) {
        text += chunk;
        const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
        if (m)
            return { url: m[0], close: () => server.kill() };
    }
    throw new Error('the page server did not start');
}

export async function browser() {
    const args = ['--mute-audio', '--autoplay-policy=user-gesture-required'];
    // Chromium's sandbox cannot start as root (CI containers); anywhere else it stays on.
    if (process.getuid && process.getuid() === 0)
        args.push('--no-sandbox');
    return puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        args,
    });
}

// Opens the game on a fresh page; `lines` collects the page's console and errors.
export async function open(b, url, { viewport = phone, query = '' } = {}) {
    const page = await b.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
    await page.setViewport(viewport);
    await page.goto(url + query, { waitUntil: 'load' });
    return { page, lines };
}

export async function waitFor(page, fn, arg, timeout = 20000) {
    await page.waitForFunction(fn, { timeout, polling: 50 }, arg);
}

// Until the game has drawn its first frame.
export async function started(page) {
    await waitFor(page, () => window.gameFirstFrameMs !== undefined);
}

export async function probe(page, request) {
    return page.evaluate((r) => window.game.probe(r), request);
}

// Until the main menu is showing: the main scene is in and its menu is on screen.
export async function atMenu(page) {
    await waitFor(page, () => {
        try {
            return window.game.probe('scene').scene === 'MainScene' && window.game.probe('node:Canvas/MainMenuView').shown;
        } catch (e) {
            return false;
        }
    }, undefined, 30000);
}

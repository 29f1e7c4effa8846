// harness.mjs: what every browser test shares: the page served on 127.0.0.1 by tools/web/serve.py,
// the system's Chromium driven by puppeteer-core, a phone-sized page, and the page's console.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');

// The phone the tests play on: 390 x 844 CSS pixels at three device pixels each.
export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export async function serve(site) {
    const server = spawn('python3', [path.join(root, 'tools/web/serve.py'), site, '0'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    return new Promise((resolve, reject) => {
        let text = '', found = false;
        // The pipe stays read to its end, so the server never writes into a closed one.
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
            if (m && !found) {
                found = true;
                resolve({ url: m[0], close: () => server.kill() });
            }
        });
        server.on('exit', () => reject(new Error('the page server did not start')));
    });
}

// The page's server and a browser for the tests of one file: s.server.url, s.chrome.
export function session() {
    const s = {};
    before(async () => {
        s.server = await serve(process.env.GAME_SITE || path.join(root, 'build-web/site-test'));
        s.chrome = await browser();
    });
    after(async () => {
        await s.chrome?.close();
        s.server?.close();
    });
    return s;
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
        // A busy build machine can take its time to start a browser.
        timeout: 180000,
        protocolTimeout: 300000,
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

// From the next page load on, window.framesAsked counts the animation frames the page asks for.
export async function countFrameRequests(page) {
    await page.evaluateOnNewDocument(() => {
        window.framesAsked = 0;
        const ask = window.requestAnimationFrame.bind(window);
        window.requestAnimationFrame = (fn) => {
            window.framesAsked++;
            return ask(fn);
        };
    });
}

export async function waitFor(page, fn, arg, timeout = 60000) {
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
            return window.game.probe('scene').scene === 'MainScene' && window.game.probe('node:Canvas/MainMenu').shown;
        } catch (e) {
            return false;
        }
    }, undefined, 120000);
}

// --- the player ---

const ratio = (page) => page.viewport().deviceScaleFactor || 1;

// A point of the canvas (device pixels from the top left) in the page's CSS pixels.
export function css(page, at) {
    return { x: at[0] / ratio(page), y: at[1] / ratio(page) };
}

// Until the game has stepped `n` more frames. A still game sleeps: it is woken for them, as the
// display's frames would be asked for by anything that moves.
export async function frames(page, n = 1) {
    const start = (await probe(page, 'scene')).frame;
    await waitFor(page, (s) => {
        window.Module.gameLoop.wake();
        return window.game.probe('scene').frame >= s;
    }, start + n);
}

export async function nodeCentre(page, path) {
    const n = await probe(page, 'node:' + path);
    if (!n.shown)
        throw new Error(path + ' is not showing');
    return css(page, [n.rect[0] + n.rect[2] / 2, n.rect[1] + n.rect[3] / 2]);
}

// A finger (`touch`) or the mouse, as the player's hand.
export function hand(page, kind) {
    if (kind === 'touch')
        return {
            down: (p) => page.touchscreen.touchStart(p.x, p.y),
            move: (p) => page.touchscreen.touchMove(p.x, p.y),
            up: () => page.touchscreen.touchEnd(),
        };
    return {
        down: async (p) => {
            await page.mouse.move(p.x, p.y);
            await page.mouse.down();
        },
        move: (p) => page.mouse.move(p.x, p.y),
        up: () => page.mouse.up(),
    };
}

export async function tap(page, kind, path) {
    const p = await nodeCentre(page, path);
    const h = hand(page, kind);
    await h.down(p);
    await frames(page, 2);
    await h.up(p);
    await frames(page, 2);
}

// A tray slot once the tray has stopped moving (it slides when a piece leaves it) and the board
// takes the pointer.
async function settledSlot(page, k) {
    let last = null;
    for (let tries = 0; tries < 100; tries++) {
        const board = await probe(page, 'board');
        const at = JSON.stringify(board.slots[k]);
        if (board.state === 1 && at === last)
            return board.slots[k];
        last = at;
        await frames(page, 2);
    }
    throw new Error('the tray did not settle');
}

// Drops every tray piece on its solution cells as a player would: lifts it from its slot, reads
// where its first tile went under the finger, and carries that tile to its cell.
export async function solveLevel(page, kind) {
    const h = hand(page, kind);
    const start = await probe(page, 'board');
    const count = start.slots.length;
    let placed = start.placed;
    for (let k = 0; k < count; k++) {
        const slot = await settledSlot(page, k);
        if (!slot.piece)
            continue;
        const lift = css(page, slot.at);
        await h.down(lift);
        await frames(page, 2);
        let finger = { x: lift.x, y: lift.y - 10 };
        await h.move(finger);
        // A piece barely moved lifts once it has been held a moment.
        try {
            await waitFor(page, () => window.game.probe('board').lifted !== undefined, undefined, 30000);
        } catch (e) {
            throw new Error('slot ' + k + ' was not lifted');
        }
        // The piece leaves its slot in one frame and follows the finger from the next: read where
        // it is only once a frame has run since the lift was seen.
        await frames(page, 1);
        const lifted = (await probe(page, 'board')).lifted;
        const tile = css(page, lifted.tile), cell = css(page, lifted.cell);
        const target = { x: cell.x - (tile.x - finger.x), y: cell.y - (tile.y - finger.y) };
        for (let i = 1; i <= 4; i++) {
            finger = { x: lift.x + (target.x - lift.x) * i / 4, y: lift.y - 10 + (target.y - lift.y + 10) * i / 4 };
            await h.move(finger);
            await frames(page, 1);
        }
        await h.up(target);
        // A drop that missed sends the piece back, and in the guide no later slot would lift.
        try {
            await waitFor(page, (n) => {
                const b = window.game.probe('board');
                return !b.shown || b.placed > n; // the last one may end the level at once
            }, placed, 30000);
        } catch (e) {
            throw new Error('the piece of slot ' + k + ' did not land on its cells');
        }
        placed++;
    }
}

// Errors the game logged (its log lines start with their level).
export function errors(lines) {
    return lines.filter((l) => l.startsWith('[error]') || l.startsWith('pageerror'));
}

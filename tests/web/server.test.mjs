// The page's local server (tools/web/serve.py) against requests a browser would not send: paths
// with a NUL byte, links out of the site folder (for a file and for its .gz copy), a client that
// says nothing; and its validators, which make a repeat download nearly empty.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { root } from './harness.mjs';

let folder, outside, server, port;

function start(args) {
    const child = spawn('python3', [path.join(root, 'tools/web/serve.py'), ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    return new Promise((resolve, reject) => {
        let text = '';
        child.stdout.on('data', (chunk) => {
            text += chunk;
            const m = text.match(/127\.0\.0\.1:(\d+)\//);
            if (m)
                resolve({ child, port: Number(m[1]) });
        });
        child.on('exit', () => reject(new Error('serve.py did not start')));
    });
}

before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-site-'));
    outside = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-outside-'));
    fs.writeFileSync(path.join(folder, 'index.html'), '<p>the page</p>');
    fs.writeFileSync(path.join(folder, 'game.js'), 'the program');
    fs.writeFileSync(path.join(outside, 'secret'), 'not for the browser');
    // A .gz copy planted as a link out of the folder, and a file that is one.
    fs.symlinkSync(path.join(outside, 'secret'), path.join(folder, 'game.js.gz'));
    fs.symlinkSync(path.join(outside, 'secret'), path.join(folder, 'link.js'));
    // The silent-client time-out is shortened for the test; the server's own is 30 s.
    ({ child: server, port } = await start([folder, '0', '--idle-seconds', '1']));
});

after(() => server?.kill());

// One raw exchange: what the server sends back until it closes (or `wait` ms pass).
function raw(bytes, wait = 5000) {
    return new Promise((resolve) => {
        const socket = net.connect(port, '127.0.0.1');
        const parts = [];
        let closed = false;
        socket.on('connect', () => bytes !== null && socket.write(bytes));
        socket.on('data', (d) => parts.push(d));
        socket.on('error', () => {});
        socket.on('close', () => {
            closed = true;
            resolve({ text: Buffer.concat(parts).toString('latin1'), closed });
        });
        setTimeout(() => {
            socket.destroy();
            resolve({ text: Buffer.concat(parts).toString('latin1'), closed });
        }, wait);
    });
}

test('a path with a NUL byte is answered 400, as it is and percent-encoded', async () => {
    for (const p of ['/index.html\0', '/%00', '/index.html%00.png', '/a%2500']) {
        const r = await raw(`GET ${p} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);
        const expect = p === '/a%2500' ? 404 : 400; // "%2500" is the text "%00", no NUL
        assert.match(r.text, new RegExp(`^HTTP/1\\.[01] ${expect} `), JSON.stringify(p) + ': ' + r.text.slice(0, 80));
    }
});

test('nothing outside the folder is served: not a linked file, nor a linked .gz copy', async () => {
    const base = `http://127.0.0.1:${port}/`;
    const gz = await fetch(base + 'game.js', { headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(gz.status, 200);
    assert.equal(gz.headers.get('content-encoding'), null, 'the planted .gz copy is not sent');
    assert.equal(await gz.text(), 'the program');
    assert.equal((await fetch(base + 'link.js')).status, 404);
    assert.equal((await fetch(base + 'game.js.gz')).status, 404);
    assert.equal((await fetch(base + '../' + path.basename(outside) + '/secret')).status, 404);
});

test('a repeat request with the validator gets 304 and no body', async () => {
    const base = `http://127.0.0.1:${port}/`;
    const first = await fetch(base + 'index.html');
    const tag = first.headers.get('etag');
    assert.match(tag, /^"[0-9a-f]{32}"$/);
    assert.equal(await first.text(), '<p>the page</p>');
    const again = await fetch(base + 'index.html', { headers: { 'If-None-Match': tag } });
    assert.equal(again.status, 304);
    assert.equal(await again.text(), '');
    fs.writeFileSync(path.join(folder, 'index.html'), '<p>the next page</p>');
    const changed = await fetch(base + 'index.html', { headers: { 'If-None-Match': tag } });
    assert.equal(changed.status, 200);
    assert.notEqual(changed.headers.get('etag'), tag);
});

test('a client that sends nothing is disconnected, and one that talks is answered', async () => {
    const silent = await raw(null, 5000);
    assert.equal(silent.closed, true, 'the silent client was closed');
    assert.equal(silent.text, '');
    const slow = await raw('GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n');
    assert.match(slow.text, /^HTTP\/1\.[01] 200 /);
});

test('with no time-out given, a client that has only paused a few seconds is not cut off', async () => {
    const { child, port: other } = await start([folder, '0']);
    try {
        const r = await new Promise((resolve) => {
            const socket = net.connect(other, '127.0.0.1');
            let closed = false;
            socket.on('close', () => { closed = true; });
            socket.on('error', () => {});
            // Half a request, a pause, then the rest.
            socket.on('connect', () => socket.write('GET /index.html HTTP/1.1\r\n'));
            const parts = [];
            socket.on('data', (d) => parts.push(d));
            setTimeout(() => socket.write('Host: x\r\nConnection: close\r\n\r\n'), 3000);
            setTimeout(() => { socket.destroy(); resolve({ closed, text: Buffer.concat(parts).toString() }); }, 4500);
        });
        assert.match(r.text, /^HTTP\/1\.[01] 200 /);
    } finally {
        child.kill();
    }
});

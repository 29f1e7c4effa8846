// The event upload goes out through the browser's fetch: the lookup, then the upload with what
// the lookup answered, both as HTML forms, to a server on the loopback address.
import assert from 'node:assert/strict';
import http from 'node:http';
import { test } from 'node:test';
import * as h from './harness.mjs';

const s = h.session();

// Records every request; answers the lookup with an address and the upload with "ok". The page
// comes from another port, so the answers say any page may read them.
async function uploadServer() {
    const seen = [];
    const server = http.createServer((req, res) => {
        let body = '';
        req.on('data', (c) => (body += c));
        req.on('end', () => {
            seen.push({ method: req.method, url: req.url, type: req.headers['content-type'], body });
            res.setHeader('Access-Control-Allow-Origin', '*');
            res.setHeader('Content-Type', 'application/json');
            res.end(req.url.startsWith('/lookup') ? JSON.stringify({ ip: '203.0.113.7', city: 'Testby' }) : 'ok');
        });
    });
    server.listen(0, '127.0.0.1');
    await new Promise((r) => server.once('listening', r));
    return { seen, base: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

test('the lookup and the upload are posted as forms, the upload carrying the address it was given', async () => {
    const upload = await uploadServer();
    try {
        const { page, lines } = await h.open(s.chrome, s.server.url);
        await h.atMenu(page);
        assert.equal((await h.probe(page, 'upload:' + upload.base)).started, true);
        const until = Date.now() + 10000;
        while (upload.seen.length < 2 && Date.now() < until)
            await new Promise((r) => setTimeout(r, 50));
        assert.equal(upload.seen.length, 2, 'two requests: ' + JSON.stringify(upload.seen));
        const [lookup, sent] = upload.seen;
        assert.deepEqual([lookup.method, lookup.url, lookup.body], ['POST', '/lookup', 'ip=ddd']);
        assert.equal(lookup.type, 'application/x-www-form-urlencoded');
        assert.equal(sent.method, 'POST');
        assert.match(sent.url, /^\/openid\/transform\/uploadPlayerEventIos\?event_type=1&/);
        assert.match(sent.url, /&ip=203\.0\.113\.7&/);
        assert.deepEqual(h.errors(lines), []);
        await page.close();
    } finally {
        upload.close();
    }
});

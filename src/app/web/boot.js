// boot.js: starts the game in the page: checks for WebAssembly, downloads the program and the
// asset pack with a progress bar, unpacks the assets into /assets, decodes their pictures, fonts
// and sounds, reads back the data folder, and only then lets the program start.
(function () {
    'use strict';
    const cover = document.getElementById('cover');
    const status = document.getElementById('status');
    const bar = document.getElementById('bar');

    function fail(text) {
        status.textContent = text;
        document.getElementById('track').hidden = true;
        cover.hidden = false;
    }

    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
        fail('This browser cannot run the game: it has no WebAssembly. Please open the page in an up-to-date ' +
             'browser, or switch WebAssembly on.');
        return;
    }

    // The browser's IndexedDB, which keeps the data folder, takes a while to open the first time
    // in a page: it is woken up now, while the program downloads.
    try {
        const warm = indexedDB.open('game-warm-up');
        warm.onsuccess = () => warm.result.close();
    } catch (e) {
        // no IndexedDB: the data folder says so when it is mounted
    }

    // Downloading counts for most of the bar, decoding for the rest.
    const progress = { received: 0, total: 1, decoded: 0, toDecode: 1 };
    function show() {
        const f = 0.85 * Math.min(1, progress.received / progress.total) +
                  0.15 * Math.min(1, progress.decoded / progress.toDecode);
        bar.style.width = (100 * f).toFixed(1) + '%';
    }

    async function download(url) {
        const response = await fetch(url);
        if (!response.ok)
            throw new Error(url + ': HTTP ' + response.status);
        const reader = response.body.getReader();
        const parts = [];
        let size = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done)
                break;
            parts.push(value);
            size += value.length;
            progress.received += value.length;
            show();
        }
        const all = new Uint8Array(size);
        let at = 0;
        for (const p of parts) {
            all.set(p, at);
            at += p.length;
        }
        return all;
    }

    // The service worker (sw.js) keeps this version of the site for play with no network and
    // downloads a newer one in the background. A newer one that came down during an earlier
    // visit waits for this moment, before the game starts, to take over: the page then loads
    // again as the new version.
    async function currentVersion() {
        const sw = navigator.serviceWorker;
        if (!sw || !window.isSecureContext)
            return;
        let registration;
        try {
            registration = await sw.register('sw.js');
        } catch (e) {
            console.warn('The game cannot be kept for offline play: ' + e.message);
            return;
        }
        if (!registration.waiting || !sw.controller)
            return;
        const tookOver = await new Promise((resolve) => {
            sw.addEventListener('controllerchange', () => resolve(true), { once: true });
            registration.waiting.postMessage('take-over');
            // A version that cannot take over leaves this one running.
            setTimeout(() => resolve(false), 5000);
        });
        if (!tookOver)
            return;
        location.reload();
        await new Promise(() => {});
    }

    // The sizes before compression, written by the build, so the bar is right however the
    // server sends the files.
    const sizes = currentVersion().then(() => fetch('files.json')).then((r) => r.json()).then((s) => {
        progress.total = Math.max(1, (s['game.wasm'] || 0) + (s['game.data'] || 0));
    });
    // When each step of the start was done, in ms since the page was opened (for bench/web).
    const timings = window.gameTimings = {};
    const mark = (name) => (value) => {
        timings[name] = performance.now();
        return value;
    };
    const wasm = sizes.then(() => download('game.wasm')).then(mark('program downloaded'));
    const pack = sizes.then(() => download('game.data')).then(mark('assets downloaded'));

    // The pack: "TPAK", the index's length (4 bytes, little-endian), the index as JSON
    // ({"files": [{"path", "size"}]}), then the files one after another.
    function unpack(bytes) {
        const magic = String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]);
        if (magic !== 'TPAK')
            throw new Error('the asset pack is damaged');
        const length = new DataView(bytes.buffer, bytes.byteOffset + 4, 4).getUint32(0, true);
        const index = JSON.parse(new TextDecoder().decode(bytes.subarray(8, 8 + length)));
        let at = 8 + length;
        const files = [];
        for (const f of index.files) {
            if (!/^[A-Za-z0-9_][A-Za-z0-9_.\- ]*(\/[A-Za-z0-9_][A-Za-z0-9_.\- ]*)*$/.test(f.path) || at + f.size > bytes.length)
                throw new Error('the asset pack is damaged');
            files.push({ path: f.path, bytes: bytes.subarray(at, at + f.size) });
            at += f.size;
        }
        return files;
    }

    async function install(files) {
        const FS = Module.FS;
        const made = new Set();
        for (const f of files) {
            const full = '/assets/' + f.path;
            const parts = full.split('/');
            for (let k = 2; k < parts.length; k++) {
                const dir = parts.slice(0, k).join('/');
                if (!made.has(dir)) {
                    made.add(dir);
                    try {
                        FS.mkdir(dir);
                    } catch (e) {
                        // already there
                    }
                }
            }
            // The file system keeps the pack's own bytes: no second copy.
            FS.writeFile(full, f.bytes, { canOwn: true });
        }
        // The fonts are in before the first frame, so that no text is drawn in a stand-in face.
        // The interface's drawn shapes and the sounds are decoded when the game asks for them or,
        // for the rest, a slice at a time from the program's start on: a picture still on its way
        // is left out of a frame and drawn as soon as it is in (within the loading scene's first
        // frames), and the sounds are in long before a touch lets them play. The picture levels' sheets (megabytes
        // each once decoded) are decoded only when a level asks for them, and let go with it.
        const first = [], shapes = [], later = [];
        for (const f of files) {
            const full = '/assets/' + f.path;
            if (f.path.endsWith('.svg'))
                shapes.push(() => Module.gameImages.preload(f.bytes, true));
            else if (f.path.endsWith('.ttf') || f.path.endsWith('.otf'))
                first.push(() => Module.gameCanvas.addFont(full, f.bytes));
            else if (f.path.endsWith('.wav') || f.path.endsWith('.ogg') || f.path.endsWith('.mp3'))
                later.push(() => Module.gameAudio.preload(full, f.bytes));
        }
        progress.toDecode = Math.max(1, first.length);
        await Promise.all(first.map((job) => job().then(() => {
            progress.decoded++;
            show();
        })));
        // The shapes from now on, between the program's start and its first frames (which then
        // find them decoded); the sounds once the game has drawn its first frame.
        const wake = (job) => () => Promise.resolve(job()).then(() => Module.gameLoop.wake());
        paced(shapes.map(wake));
        startLater = () => paced(later.map(wake));
    }
    let startLater = () => {};

    // Work beside the game's frames, a piece at a time: each task of the page runs pieces for a few
    // milliseconds at most and then gives the page back, so that no task holds it (a touch waits
    // for the task in front of it), and the game's frames go on in between.
    function paced(jobs) {
        const budgetMs = 4;
        let next = 0;
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
            const until = performance.now() + budgetMs;
            do
                jobs[next++]();
            while (next < jobs.length && performance.now() < until);
            if (next < jobs.length)
                channel.port2.postMessage(0);
            else
                channel.port1.close();
        };
        if (jobs.length)
            channel.port2.postMessage(0);
    }

    const Module = window.Module = {
        canvas: document.getElementById('game'),
        print: (text) => console.log(text),
        printErr: (text) => console.error(text),
        instantiateWasm(imports, success) {
            wasm.then((bytes) => WebAssembly.instantiate(bytes, imports))
                .then(mark('program compiled'))
                .then((r) => success(r.instance, r.module))
                .catch((e) => fail('The game could not start: ' + e.message));
            return {};
        },
        preRun: [() => {
            Module.addRunDependency('assets');
            Module.addRunDependency('data');
            Module.gameData.mount(() => {
                mark('data read back')();
                Module.removeRunDependency('data');
            });
            pack.then(mark('pre-run')).then((bytes) => install(unpack(bytes)))
                .then(mark('assets decoded'))
                .then(() => Module.removeRunDependency('assets'))
                .catch((e) => fail('The game could not be loaded: ' + e.message));
        }],
        onAbort: (what) => fail('The game stopped: ' + what),
        // What the program asks of the page.
        gamePage: {
            // The page's address switches (?video=instant) as the host's switches, one a line.
            switches() {
                const out = [];
                for (const [k, v] of new URLSearchParams(location.search))
                    out.push('--' + k + (v ? '=' + v : ''));
                return out.join('\n');
            },
            firstFrame() {
                window.gameFirstFrameMs = timings['first frame'] = performance.now();
                startLater();
                startLater = () => {};
                cover.hidden = true;
                document.getElementById('game').focus();
            },
            // The game ended: from the player's own exit, a card with a button that plays on in the
            // same page; from a failed start, the word to reload.
            ended(status) {
                if (status !== 0) {
                    fail('The game could not start. Reload the page to try again.');
                    return;
                }
                fail('Thanks for playing.');
                const again = document.getElementById('again');
                again.hidden = false;
                again.onclick = () => {
                    again.hidden = true;
                    cover.hidden = true;
                    Module._web_restart();
                    document.getElementById('game').focus();
                };
                again.focus();
            },
        },
    };

    // What the game says about itself, as an object (see PageProbe): only the test build of the
    // page has it, once the program runs.
    function probe(request) {
        const p = stringToNewUTF8(request);
        try {
            return JSON.parse(UTF8ToString(Module._web_probe(p)));
        } finally {
            Module._free(p);
        }
    }
    Module.onRuntimeInitialized = () => {
        mark('program started')();
        if (typeof Module._web_probe === 'function')
            window.game.probe = probe;
    };

    // For the page's own tools and tests.
    window.game = {
        analytics() {
            return Module.gameData.read('analytics.jsonl');
        },
        // Downloads the recorded analytics events as a JSON-lines file.
        exportAnalytics() {
            const url = URL.createObjectURL(new Blob([window.game.analytics()], { type: 'application/x-ndjson' }));
            const a = document.createElement('a');
            a.href = url;
            a.download = 'analytics.jsonl';
            document.body.appendChild(a);
            a.click();
            a.remove();
            setTimeout(() => URL.revokeObjectURL(url), 1000);
        },
    };
    function UTF8ToString(p) {
        return Module.UTF8ToString(p);
    }
    function stringToNewUTF8(s) {
        const n = Module.lengthBytesUTF8(s) + 1;
        const p = Module._malloc(n);
        Module.stringToUTF8(s, p, n);
        return p;
    }

    // The game's frames: one at the display's next frame while anything moves, then none until
    // the game is due again (a timer it asked for) or something happens to it: a touch, a key, a
    // new size, a picture decoded, a message or a transfer for it. A hidden page asks for none.
    Module.gameLoop = (function () {
        let running = false, asked = false, timer = null;
        function frame() {
            asked = false;
            const idle = Module._web_frame();
            if (idle < 0)
                running = false;
            else if (idle === 0)
                wake();
            else if (Number.isFinite(idle))
                timer = setTimeout(() => {
                    timer = null;
                    wake();
                }, Math.max(1, idle * 1000));
        }
        function wake() {
            if (!running || asked || document.hidden)
                return;
            if (timer !== null) {
                clearTimeout(timer);
                timer = null;
            }
            asked = true;
            requestAnimationFrame(frame);
        }
        const canvas = document.getElementById('game');
        for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'lostpointercapture'])
            canvas.addEventListener(type, wake, { passive: true });
        for (const type of ['keydown', 'popstate', 'resize'])
            window.addEventListener(type, wake, { passive: true });
        if (window.ResizeObserver)
            new ResizeObserver(wake).observe(canvas);
        document.addEventListener('visibilitychange', wake);
        return {
            start() {
                running = true;
                wake();
            },
            wake,
        };
    })();

    // A hidden page plays no sound: it stands still where it was and goes on when the page is back.
    document.addEventListener('visibilitychange', () => {
        if (!Module.gameAudio)
            return;
        if (document.hidden)
            Module.gameAudio.pause();
        else
            Module.gameAudio.resume();
    });

    const script = document.createElement('script');
    script.src = 'game.js';
    script.onerror = () => fail('The game could not be loaded.');
    document.body.appendChild(script);
})();

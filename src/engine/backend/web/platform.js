// platform.js: the page side of the platform services: preferences in the page's local storage,
// HTTP through fetch, the data folder kept in the browser's storage, and what the page shows
// around the game. The program reaches it through Module.gameStorage, gameHttp and gameData.

// Something the player should know about the page itself (not the game), shown once.
Module.gameNotice = function (text) {
    const el = document.getElementById('notice');
    if (!el || el.dataset.shown)
        return;
    el.dataset.shown = '1';
    el.textContent = text;
    el.hidden = false;
};

Module.gameStorage = (function () {
    const kFull = 1, kRefused = 2;
    let reported = false;

    function failure(e) {
        const full = e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' ||
                           e.code === 22 || e.code === 1014);
        if (!reported) {
            reported = true;
            Module.gameNotice(full ? 'Progress cannot be saved: the browser\'s storage for this page is full.'
                                   : 'Progress cannot be saved: the browser does not let this page store data.');
        }
        return full ? kFull : kRefused;
    }

    function store() {
        return window.localStorage; // throws where storage is switched off
    }

    return {
        usable() {
            try {
                const s = store();
                s.setItem('game:probe', '1');
                s.removeItem('game:probe');
                return true;
            } catch (e) {
                failure(e);
                return false;
            }
        },
        set(key, value) {
            try {
                store().setItem(key, value);
                return 0;
            } catch (e) {
                return failure(e);
            }
        },
        get(key) {
            try {
                return store().getItem(key);
            } catch (e) {
                return null;
            }
        },
        remove(key) {
            try {
                store().removeItem(key);
                return 0;
            } catch (e) {
                return failure(e);
            }
        },
        removePrefix(prefix) {
            try {
                const s = store();
                const keys = [];
                for (let i = 0; i < s.length; i++)
                    if (s.key(i).startsWith(prefix))
                        keys.push(s.key(i));
                keys.forEach((k) => s.removeItem(k));
                return 0;
            } catch (e) {
                return failure(e);
            }
        },
    };
})();

Module.gameHttp = (function () {
    // The program's HttpFailure values.
    const None = 0, BadUrl = 1, Connect = 2, Timeout = 4, TooLarge = 5, Transfer = 6, Status = 7;
    const requests = new Map(); // id -> AbortController

    function finish(id, status, failure, body, error) {
        if (!requests.has(id))
            return; // cancelled
        requests.delete(id);
        const bytes = body || new Uint8Array(0);
        const p = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, p);
        const e = stringToNewUTF8(error || '');
        _web_http_finished(id, status, failure, p, bytes.length, e);
        _free(p);
        _free(e);
    }

    function stringToNewUTF8(s) {
        const n = lengthBytesUTF8(s) + 1;
        const p = _malloc(n);
        stringToUTF8(s, p, n);
        return p;
    }

    return {
        // The browser has no separate connect time-out: the whole request has the total one.
        post(id, url, body, connectMs, totalMs, maxBytes) {
            const abort = new AbortController();
            requests.set(id, abort);
            let timedOut = false;
            const timer = setTimeout(() => {
                timedOut = true;
                abort.abort();
            }, Math.max(1, totalMs));
            const scheme = url.slice(0, url.indexOf(':')).toLowerCase();
            (async () => {
                let response;
                try {
                    response = await fetch(url, {
                        method: 'POST',
                        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
                        body,
                        credentials: 'omit',
                        redirect: 'follow',
                        signal: abort.signal,
                    });
                } catch (e) {
                    clearTimeout(timer);
                    return finish(id, 0, timedOut ? Timeout : Connect, null,
                                  timedOut ? 'timed out' : 'no connection (' + e.message + ')');
                }
                if (response.url && response.url.slice(0, response.url.indexOf(':')).toLowerCase() !== scheme) {
                    clearTimeout(timer);
                    abort.abort();
                    return finish(id, response.status, BadUrl, null, 'redirected to another scheme');
                }
                const parts = [];
                let size = 0;
                try {
                    const reader = response.body.getReader();
                    for (;;) {
                        const { done, value } = await reader.read();
                        if (done)
                            break;
                        size += value.length;
                        if (size > maxBytes) {
                            clearTimeout(timer);
                            abort.abort();
                            return finish(id, response.status, TooLarge, null,
                                          'answer larger than ' + maxBytes + ' bytes');
                        }
                        parts.push(value);
                    }
                } catch (e) {
                    clearTimeout(timer);
                    return finish(id, response.status, timedOut ? Timeout : Transfer, null,
                                  timedOut ? 'timed out' : 'the answer broke off (' + e.message + ')');
                }
                clearTimeout(timer);
                const all = new Uint8Array(size);
                let at = 0;
                for (const part of parts) {
                    all.set(part, at);
                    at += part.length;
                }
                if (response.status < 200 || response.status > 299)
                    return finish(id, response.status, Status, all, 'HTTP status ' + response.status);
                finish(id, response.status, None, all, '');
            })();
        },
        cancel(id) {
            const abort = requests.get(id);
            requests.delete(id);
            if (abort)
                abort.abort();
        },
    };
})();

// The data folder: /data in the page's file system, kept in the browser's IndexedDB. It is read
// back before the program starts and written out shortly after each change and when the page is
// hidden or closed.
Module.gameData = (function () {
    const folder = '/data';
    let timer = null, saving = false, again = false;

    function save() {
        timer = null;
        if (saving) {
            again = true;
            return;
        }
        saving = true;
        FS.syncfs(false, (err) => {
            saving = false;
            if (err)
                Module.gameNotice('Game data cannot be saved: the browser refused its storage.');
            if (again) {
                again = false;
                save();
            }
        });
    }

    return {
        folder,
        // Run before the program: mounts the folder and reads it back.
        mount(done) {
            FS.mkdir(folder);
            FS.mount(IDBFS, {}, folder);
            FS.syncfs(true, (err) => {
                if (err)
                    console.error('[error] The data folder cannot be read back: ' + err);
                done();
            });
            const flush = () => {
                if (timer !== null) {
                    clearTimeout(timer);
                    save();
                }
            };
            window.addEventListener('pagehide', flush);
            document.addEventListener('visibilitychange', () => {
                if (document.visibilityState === 'hidden')
                    flush();
            });
        },
        changed() {
            if (timer === null)
                timer = setTimeout(save, 500);
        },
        read(name) {
            try {
                return FS.readFile(folder + '/' + name, { encoding: 'utf8' });
            } catch (e) {
                return '';
            }
        },
    };
})();

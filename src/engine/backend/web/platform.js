// platform.js: the page side of the platform services: preferences in the page's local storage,
// HTTP through fetch, the data folder kept in the browser's storage, and what the page shows
// around the game. The program reaches it through Module.gameStorage, gameHttp and gameData.

// Something the player should know about the page itself (not the game), each text shown once.
Module.gameNotice = function (text) {
    const el = document.getElementById('notice');
    if (!el || el.dataset.shown === text)
        return;
    el.dataset.shown = text;
    el.textContent = text;
    el.hidden = false;
};

// The preferences of each store live in one local-storage value, {"rev":N,"values":{...}}, so a
// change of several values (a claim and its coins) is written whole or not at all, even when the
// browser refuses part of its storage. The page keeps the values in memory as well: what the
// browser refused stays readable for the session and goes out with the next write that works.
// Only one tab writes: a tab that sees another tab's save stops writing (its older values would
// take progress back) and says so; a reload plays on from the newest save.
Module.gameStorage = (function () {
    const kWritten = 0, kFull = 1, kRefused = 2, kElsewhere = 3;
    const stores = new Map(); // record name -> its state
    let reported = false, askedToPersist = false;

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

    function local() {
        return window.localStorage; // throws where storage is switched off
    }

    function goStale(st) {
        if (st.stale)
            return;
        st.stale = true;
        console.error('[error] Prefs: the game was saved from another tab; this tab saves nothing more');
        Module.gameNotice('The game is open in another tab, and its progress is saved there. ' +
                          'Reload this page to play on here.');
    }

    function save(name, st) {
        if (st.stale)
            return kElsewhere;
        try {
            // Another tab wrote since this one last read or wrote the record.
            if (local().getItem(name) !== st.known) {
                goStale(st);
                return kElsewhere;
            }
            const values = Object.create(null); // a key such as "__proto__" stays a key
            st.values.forEach((v, k) => { values[k] = v; });
            const text = JSON.stringify({ rev: st.rev + 1, values });
            local().setItem(name, text);
            st.rev += 1;
            st.known = text;
            st.dirty = false;
            return kWritten;
        } catch (e) {
            st.dirty = true;
            return failure(e);
        }
    }

    // The record as stored, or null when there is none. One that cannot be read as a record is
    // kept under another name, and the game starts from its defaults, with the player told.
    function readRecord(name) {
        const text = local().getItem(name);
        if (text === null)
            return null;
        try {
            const r = JSON.parse(text);
            if (r && typeof r.rev === 'number' && r.values && typeof r.values === 'object')
                return { rev: r.rev, values: r.values, text };
        } catch (e) {
            // reported below
        }
        let kept = true;
        try {
            local().setItem(name + ':unreadable', text);
        } catch (e) {
            kept = false;
        }
        console.error('[error] Prefs: the saved record ' + name + ' cannot be read' +
                      (kept ? '; it is kept as ' + name + ':unreadable' : ''));
        Module.gameNotice('Saved progress in this browser could not be read; the game starts afresh.');
        return { rev: 0, values: {}, text };
    }

    function persist() {
        // Asked once: the browser may then keep the page's storage when it runs short of space.
        if (askedToPersist || !navigator.storage || !navigator.storage.persist)
            return;
        askedToPersist = true;
        navigator.storage.persisted()
            .then((done) => done || navigator.storage.persist())
            .catch(() => {});
    }

    function state(name) {
        return stores.get(name) || { values: new Map(), rev: 0, known: null, depth: 0, dirty: false, stale: true };
    }

    function change(name, st) {
        st.dirty = true;
        return st.depth > 0 ? kWritten : save(name, st);
    }

    return {
        // Reads the store's record (taking over the one-key-a-value storage of older versions);
        // false when the page may not use local storage at all.
        open(name) {
            // `known`: the record's text as this tab last read or wrote it.
            const st = { values: new Map(), rev: 0, known: null, depth: 0, dirty: false, stale: false };
            stores.set(name, st);
            let s;
            try {
                s = local();
                const record = readRecord(name);
                if (record) {
                    st.rev = Math.max(Math.floor(record.rev), 0);
                    st.known = record.text;
                    // (No destructuring here: the build's minifier does not take it in a loop.)
                    Object.keys(record.values).forEach((k) => {
                        if (typeof record.values[k] === 'string')
                            st.values.set(k, record.values[k]);
                    });
                } else {
                    const prefix = name + ':', old = [];
                    for (let i = 0; i < s.length; i++) {
                        const k = s.key(i);
                        if (k !== null && k.startsWith(prefix))
                            old.push(k);
                    }
                    old.forEach((k) => st.values.set(k.slice(prefix.length), s.getItem(k)));
                    // The old keys go only once the record holds their values.
                    if (old.length && save(name, st) === kWritten)
                        old.forEach((k) => s.removeItem(k));
                }
            } catch (e) {
                failure(e);
                return false;
            }
            window.addEventListener('storage', (e) => {
                if (e.key === name && e.newValue !== st.known && stores.get(name) === st)
                    goStale(st);
            });
            persist();
            return true;
        },
        get(name, key) {
            const v = state(name).values.get(key);
            return v === undefined ? null : v;
        },
        set(name, key, value) {
            const st = state(name);
            st.values.set(key, value);
            return change(name, st);
        },
        remove(name, key) {
            const st = state(name);
            st.values.delete(key);
            return change(name, st);
        },
        removeAll(name) {
            const st = state(name);
            st.values.clear();
            return change(name, st);
        },
        // A batch: the record is written once, when the outermost batch ends.
        begin(name) {
            state(name).depth += 1;
        },
        commit(name) {
            const st = state(name);
            st.depth = Math.max(0, st.depth - 1);
            return st.depth > 0 || !st.dirty ? kWritten : save(name, st);
        },
        retry(name) {
            const st = state(name);
            return st.dirty ? save(name, st) : kWritten;
        },
        saved(name) {
            const st = state(name);
            return !st.dirty && !st.stale;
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

// canvas.js: the page side of the web backend: pictures, the canvas and its drawing commands,
// text in the game's fonts, pointer and key input, and Web Audio. The program reaches it through
// Module.gameImages, gameCanvas, gameInput and gameAudio.

// --- pictures ---

Module.gameImages = (function () {
    const entries = new Map(); // id -> {width, height, vector, source, ready, rasters, tints}
    const decoded = new Map(); // content key -> source decoded ahead of the program's asking
    const pending = new Map(); // content key -> promise of the source, while it is decoded
    let nextId = 1;

    function contentKey(bytes) {
        // FNV-1a over the bytes: the pack's pictures are decoded before the program asks for them.
        let h = 0x811c9dc5;
        for (let i = 0; i < bytes.length; i++) {
            h ^= bytes[i];
            h = Math.imul(h, 0x01000193);
        }
        return (h >>> 0).toString(16) + ':' + bytes.length;
    }

    function pngSize(bytes) {
        const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
        if (bytes.length < 24 || signature.some((b, i) => bytes[i] !== b))
            return null;
        const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
        return { width: v.getUint32(16), height: v.getUint32(20) };
    }

    // A picture's size from its root element's width, height and viewBox (texts as written).
    function sizeFrom(widthText, heightText, viewBox) {
        const number = (t) => {
            const v = parseFloat(t || '');
            return isFinite(v) && v > 0 ? v : 0;
        };
        let width = number(widthText), height = number(heightText);
        const box = (viewBox || '').trim().split(/[\s,]+/).map(parseFloat);
        if (box.length === 4 && box[2] > 0 && box[3] > 0) {
            if (!width && !height) {
                width = box[2];
                height = box[3];
            } else if (!width) {
                width = height * box[2] / box[3];
            } else if (!height) {
                height = width * box[3] / box[2];
            }
        }
        if (!(width > 0 && height > 0))
            return null;
        return { width: Math.round(width), height: Math.round(height) };
    }

    function svgSize(text) {
        let doc;
        try {
            doc = new DOMParser().parseFromString(text, 'image/svg+xml');
        } catch (e) {
            return null;
        }
        const root = doc.documentElement;
        if (!root || root.nodeName !== 'svg' || doc.getElementsByTagName('parsererror').length)
            return null;
        return sizeFrom(root.getAttribute('width'), root.getAttribute('height'), root.getAttribute('viewBox'));
    }

    // The size of an SVG the browser has drawn already, so is known to read: taken from its root
    // element's start tag, without parsing the whole document again (which costs the page more
    // than anything else in making a picture).
    function drawnSvgSize(text) {
        const tag = /<svg\b([^>]*)>/.exec(text);
        if (!tag)
            return null;
        const attribute = (name) => {
            const a = new RegExp('\\s' + name + '\\s*=\\s*(["\'])(.*?)\\1').exec(tag[1]);
            return a ? a[2] : '';
        };
        return sizeFrom(attribute('width'), attribute('height'), attribute('viewBox'));
    }

    function decodeRaster(bytes) {
        return createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    }

    function decodeVector(bytes) {
        return new Promise((resolve, reject) => {
            const url = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
            const img = new Image();
            img.onload = () => resolve(img);
            img.onerror = () => reject(new Error('the browser cannot draw this SVG'));
            img.src = url;
        });
    }

    // The vector picture of these bytes, decoded once for every asker and kept for the next.
    function vectorSource(key, bytes) {
        let promise = pending.get(key);
        if (!promise) {
            promise = decodeVector(bytes);
            pending.set(key, promise);
            promise.then((source) => {
                decoded.set(key, source);
                pending.delete(key);
            }, () => pending.delete(key));
        }
        return promise;
    }

    function attach(entry, key, bytes) {
        const ready = decoded.get(key);
        if (ready) {
            entry.source = ready;
            entry.ready = true;
            return;
        }
        // Still being decoded ahead of time, or a picture the pack did not have. The bytes are
        // the program's memory: a copy goes to the decoder.
        const promise = pending.get(key) || (entry.vector ? vectorSource(key, bytes.slice()) : decodeRaster(bytes.slice()));
        promise.then((source) => {
            if (entry.released) {
                forgetSource(source);
                return;
            }
            entry.source = source;
            entry.ready = true;
        }, (e) => {
            entry.failed = true;
            console.error('[error] Picture not decoded: ' + e.message);
        });
    }

    // A picture nothing shows any more gives its pixels back at once, not at the next collection
    // (a level's picture sheets are megabytes each); one decoded ahead stays for the next asker.
    function forgetSource(source) {
        if (!source || typeof source.close !== 'function')
            return;
        for (const kept of decoded.values())
            if (kept === source)
                return;
        source.close();
    }

    return {
        // Decodes a pack file ahead of the program (a promise).
        preload(bytes, vector) {
            const key = contentKey(bytes);
            if (decoded.has(key))
                return Promise.resolve();
            if (vector)
                return vectorSource(key, bytes).then(() => {}, () => {});
            const promise = decodeRaster(bytes);
            pending.set(key, promise);
            return promise.then((s) => {
                decoded.set(key, s);
                pending.delete(key);
            }, () => pending.delete(key));
        },
        create(bytes, vector, width, height) {
            let size;
            const key = contentKey(bytes);
            if (vector) {
                const text = new TextDecoder().decode(bytes);
                size = (decoded.has(key) && drawnSvgSize(text)) || svgSize(text);
                if (!size)
                    return { error: 'not an SVG document the browser can read' };
                if (width > 0 || height > 0) {
                    const w = width > 0 ? width : Math.max(1, Math.round(height * size.width / size.height));
                    const h = height > 0 ? height : Math.max(1, Math.round(width * size.height / size.width));
                    size = { width: w, height: h };
                }
            } else {
                size = pngSize(bytes);
                if (!size)
                    return { error: 'not a PNG image' };
                if (!(size.width > 0 && size.height > 0))
                    return { error: 'the image has no size' };
            }
            const id = nextId++;
            const entry = { width: size.width, height: size.height, vector, source: null, ready: false,
                            rasters: new Map(), tints: new Map() };
            entries.set(id, entry);
            attach(entry, key, bytes);
            return { id, width: size.width, height: size.height };
        },
        fromPixels(bytes, width, height, bytesPerPixel) {
            const canvas = document.createElement('canvas');
            canvas.width = width;
            canvas.height = height;
            const g = canvas.getContext('2d');
            const image = g.createImageData(width, height);
            const out = image.data;
            for (let i = 0, j = 0; i < width * height; i++, j += bytesPerPixel) {
                out[i * 4] = bytes[j];
                out[i * 4 + 1] = bytes[j + 1];
                out[i * 4 + 2] = bytes[j + 2];
                out[i * 4 + 3] = bytesPerPixel === 4 ? bytes[j + 3] : 255;
            }
            g.putImageData(image, 0, 0);
            const id = nextId++;
            entries.set(id, { width, height, vector: false, source: canvas, ready: true, rasters: new Map(),
                              tints: new Map() });
            return id;
        },
        release(id) {
            const entry = entries.get(id);
            if (!entry)
                return;
            entries.delete(id);
            entry.released = true;
            forgetSource(entry.source);
            entry.source = null;
            entry.rasters.clear();
            entry.tints.clear();
        },
        // Pixels handed to the player as a PNG file: to the system's share sheet where the browser
        // has one that takes files, else as a download.
        download(bytes, width, height, bytesPerPixel, name) {
            const id = this.fromPixels(bytes, width, height, bytesPerPixel);
            const canvas = entries.get(id).source;
            entries.delete(id);
            canvas.toBlob((blob) => {
                if (!blob)
                    return;
                const file = typeof File === 'function' ? new File([blob], name, { type: 'image/png' }) : null;
                if (file && navigator.share && navigator.canShare && navigator.canShare({ files: [file] })) {
                    // A sheet the player closed is their answer; one that cannot open falls back.
                    navigator.share({ files: [file] }).catch((e) => e.name !== 'AbortError' && save(blob));
                    return;
                }
                save(blob);
            }, 'image/png');
            function save(blob) {
                const url = URL.createObjectURL(blob);
                const a = document.createElement('a');
                a.href = url;
                a.download = name;
                document.body.appendChild(a);
                a.click();
                a.remove();
                setTimeout(() => URL.revokeObjectURL(url), 1000);
            }
        },
        get(id) {
            return entries.get(id);
        },
        each(fn) {
            entries.forEach(fn);
        },
    };
})();

// --- the canvas ---

Module.gameCanvas = (function () {
    let canvas = null, g = null;
    let frame = 0;
    const texts = new Map(); // key -> {canvas, width, height, used}
    const fonts = new Map(); // font file -> {family, bold}
    let fontCount = 0;
    let scratch = null;
    const sweepStops = [0, 0.2, 0.35, 0.5, 0.65, 0.8, 1];

    function element() {
        if (!canvas) {
            canvas = document.getElementById('game');
            g = canvas.getContext('2d', { alpha: false });
            follow();
        }
        return canvas;
    }

    // The canvas has the page's size in device pixels, whatever the zoom or the pixel ratio.
    function follow() {
        const fit = () => {
            const ratio = window.devicePixelRatio || 1;
            const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
            const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
            if (canvas.width !== w || canvas.height !== h) {
                canvas.width = w;
                canvas.height = h;
            }
        };
        fit();
        window.addEventListener('resize', fit);
        if (window.ResizeObserver)
            new ResizeObserver(fit).observe(canvas);
        const watchRatio = () => {
            const q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
            q.addEventListener('change', () => {
                fit();
                watchRatio();
            }, { once: true });
        };
        watchRatio();
    }

    function colour(r, gr, b) {
        const byte = (v) => Math.max(0, Math.min(255, Math.round(v * 255)));
        return 'rgb(' + byte(r) + ',' + byte(gr) + ',' + byte(b) + ')';
    }

    // A vector picture rendered for a width in pixels, kept while it is drawn.
    function raster(entry, pixelWidth) {
        const w = Math.max(1, Math.round(pixelWidth));
        let r = entry.rasters.get(w);
        if (!r) {
            const c = document.createElement('canvas');
            c.width = w;
            c.height = Math.max(1, Math.round(w * entry.height / entry.width));
            c.getContext('2d').drawImage(entry.source, 0, 0, c.width, c.height);
            r = { canvas: c, used: frame };
            entry.rasters.set(w, r);
        }
        r.used = frame;
        return r.canvas;
    }

    // A copy of a picture multiplied by a colour, its transparency kept.
    function tinted(entry, source, key, r, gr, b) {
        let t = entry.tints.get(key);
        if (!t) {
            const c = document.createElement('canvas');
            c.width = source.width;
            c.height = source.height;
            const x = c.getContext('2d');
            x.drawImage(source, 0, 0);
            x.globalCompositeOperation = 'multiply';
            x.fillStyle = colour(r, gr, b);
            x.fillRect(0, 0, c.width, c.height);
            x.globalCompositeOperation = 'destination-in';
            x.drawImage(source, 0, 0);
            t = { canvas: c, used: frame };
            entry.tints.set(key, t);
        }
        t.used = frame;
        return t.canvas;
    }

    // The picture to draw and the scale of its pixels against the texture's, or null while it is
    // still being decoded.
    function pictureSource(id, pixelWidth, r, gr, b) {
        const entry = Module.gameImages.get(id);
        if (!entry || !entry.ready)
            return null;
        let source = entry.source, scale = 1, key = '';
        const plain = r >= 0.999 && gr >= 0.999 && b >= 0.999;
        if (entry.vector) {
            const w = Math.max(1, Math.round(pixelWidth || entry.width));
            // A picture about the screen's size (the table behind everything) is drawn from its
            // vector source each time rather than kept as a copy of that size: the browser draws
            // it as sharp, and the page keeps megabytes fewer.
            if (plain && w * w * entry.height / entry.width >= canvas.width * canvas.height / 2 &&
                source.naturalWidth === entry.width && source.naturalHeight === entry.height)
                return { source, scale, width: entry.width, height: entry.height };
            source = raster(entry, w);
            scale = source.width / entry.width;
            key = w + '/';
        }
        if (!plain) {
            const q = (v) => Math.round(Math.max(0, Math.min(1, v)) * 255);
            source = tinted(entry, source, key + q(r) + ',' + q(gr) + ',' + q(b), r, gr, b);
        }
        return { source, scale, width: entry.width, height: entry.height };
    }

    function fontFor(file, bold) {
        const f = fonts.get(file);
        if (!f)
            return { family: 'sans-serif', weight: bold ? 'bold' : 'normal' };
        if (bold && !f.bold) {
            const sibling = fonts.get(file.replace(/Regular(?!.*Regular)/, 'Bold'));
            if (sibling && sibling !== f)
                return { family: sibling.family, weight: 'normal' };
            return { family: f.family, weight: 'bold' };
        }
        return { family: f.family, weight: 'normal' };
    }

    // Lines as the desktop sets them: breaks at '\n', words wrapped at the width, a word wider
    // than the line broken between characters.
    function layout(x, text, wrap) {
        const width = (s) => s ? x.measureText(s).width : 0;
        const lines = [];
        for (let paragraph of text.split('\n')) {
            if (paragraph.endsWith('\r'))
                paragraph = paragraph.slice(0, -1);
            if (wrap <= 0 || width(paragraph) <= wrap) {
                lines.push(paragraph);
                continue;
            }
            let line = '';
            for (const word of paragraph.split(' ')) {
                const candidate = line === '' ? word : line + ' ' + word;
                if (line === '' || width(candidate) <= wrap) {
                    line = candidate;
                } else {
                    lines.push(line);
                    line = word;
                }
                while (width(line) > wrap) {
                    const chars = Array.from(line);
                    let fit = 1;
                    while (fit < chars.length && width(chars.slice(0, fit + 1).join('')) <= wrap)
                        fit++;
                    if (fit >= chars.length)
                        break;
                    lines.push(chars.slice(0, fit).join(''));
                    line = chars.slice(fit).join('');
                }
            }
            lines.push(line);
        }
        return lines;
    }

    function textBlock(file, bold, px, wrap, align, spacing, r, gr, b, text) {
        const key = [file, bold, px, wrap, align, spacing, colour(r, gr, b), text].join('\u0001');
        let t = texts.get(key);
        if (t) {
            t.used = frame;
            return t;
        }
        const font = fontFor(file, bold);
        const css = font.weight + ' ' + px + 'px "' + font.family + '"';
        const measure = document.createElement('canvas').getContext('2d');
        measure.font = css;
        const lines = layout(measure, text, wrap);
        const m = measure.measureText('Hg');
        const ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.8);
        const height = ascent + Math.ceil(m.fontBoundingBoxDescent || px * 0.25);
        const advance = height * spacing;
        let width = 0;
        for (const l of lines)
            width = Math.max(width, Math.ceil(measure.measureText(l).width));
        width = Math.min(width, 8192);
        const total = Math.max(1, Math.min(8192, height + Math.round(advance * (lines.length - 1))));
        const c = document.createElement('canvas');
        c.width = Math.max(1, width);
        c.height = total;
        const x = c.getContext('2d');
        x.font = css;
        x.fillStyle = colour(r, gr, b);
        x.textBaseline = 'alphabetic';
        const place = Math.round(Math.max(0, Math.min(1, align)) * 2) / 2;
        lines.forEach((l, i) => {
            if (!l)
                return;
            const lw = Math.ceil(x.measureText(l).width);
            x.fillText(l, Math.round((width - lw) * place), Math.round(advance * i) + ascent);
        });
        t = { canvas: c, width: width, height: total, used: frame };
        texts.set(key, t);
        return t;
    }

    function forget() {
        // What has not been drawn for a while goes, so counters and animations do not pile up.
        if (frame % 60 !== 0)
            return;
        texts.forEach((t, k) => {
            if (frame - t.used > 300)
                texts.delete(k);
        });
        Module.gameImages.each((e) => {
            // (no destructuring in loops: the build's JavaScript optimiser mangles it)
            for (const cache of [e.rasters, e.tints])
                cache.forEach((r, k) => {
                    if (frame - r.used > 120)
                        cache.delete(k);
                });
        });
    }

    return {
        size() {
            const c = element();
            return { width: c.width, height: c.height };
        },
        // Fonts from the pack, under the names the program knows their files by.
        addFont(file, bytes) {
            const family = 'game-font-' + ++fontCount;
            const face = new FontFace(family, bytes);
            return face.load().then((f) => {
                document.fonts.add(f);
                fonts.set(file, { family, bold: /Bold/.test(file) });
            }, (e) => console.error('[error] Font ' + file + ' not loaded: ' + e.message));
        },
        draw(c, stringsPtr) {
            element();
            frame++;
            let missing = 0, clipped = false;
            const str = (at, n) => UTF8ToString(stringsPtr + at, n);
            let i = 0;
            g.imageSmoothingEnabled = true;
            g.imageSmoothingQuality = 'high';
            while (i < c.length) {
                const op = c[i++];
                if (op === 1) { // clear
                    if (clipped) {
                        g.restore();
                        clipped = false;
                    }
                    g.setTransform(1, 0, 0, 1, 0, 0);
                    g.globalAlpha = 1;
                    g.globalCompositeOperation = 'source-over';
                    g.fillStyle = colour(c[i], c[i + 1], c[i + 2]);
                    g.fillRect(0, 0, canvas.width, canvas.height);
                    i += 4;
                } else if (op === 2) { // clip
                    if (clipped)
                        g.restore();
                    g.save();
                    g.setTransform(1, 0, 0, 1, 0, 0);
                    g.beginPath();
                    g.rect(c[i], c[i + 1], c[i + 2], c[i + 3]);
                    g.clip();
                    clipped = true;
                    i += 4;
                } else if (op === 3) { // no clip
                    if (clipped)
                        g.restore();
                    clipped = false;
                } else if (op === 4) { // fill
                    g.setTransform(c[i], c[i + 1], c[i + 2], c[i + 3], c[i + 4], c[i + 5]);
                    g.globalAlpha = Math.min(1, c[i + 11]);
                    g.fillStyle = colour(c[i + 8], c[i + 9], c[i + 10]);
                    g.fillRect(0, 0, c[i + 6], c[i + 7]);
                    i += 12;
                } else if (op === 5) { // picture
                    // id, transform, size, source rectangle, colour, alpha, vector width
                    const p = pictureSource(c[i], c[i + 17], c[i + 13], c[i + 14], c[i + 15]);
                    if (!p) {
                        missing = 1;
                    } else if (c[i + 11] > 0 && c[i + 12] > 0 && c[i + 7] !== 0 && c[i + 8] !== 0) {
                        g.setTransform(c[i + 1], c[i + 2], c[i + 3], c[i + 4], c[i + 5], c[i + 6]);
                        g.globalAlpha = Math.min(1, c[i + 16]);
                        const s = p.scale;
                        g.drawImage(p.source, c[i + 9] * s, c[i + 10] * s, c[i + 11] * s, c[i + 12] * s, 0, 0, c[i + 7],
                                    c[i + 8]);
                    }
                    i += 18;
                } else if (op === 6) { // text
                    const file = str(c[i + 18], c[i + 19]);
                    const text = str(c[i + 20], c[i + 21]);
                    const t = textBlock(file, c[i + 13] !== 0, c[i + 12], c[i + 14], c[i + 15], c[i + 17], c[i + 8],
                                        c[i + 9], c[i + 10], text);
                    const w = c[i + 6], h = c[i + 7];
                    g.setTransform(c[i], c[i + 1], c[i + 2], c[i + 3], c[i + 4], c[i + 5]);
                    g.globalAlpha = Math.min(1, c[i + 11]);
                    const x0 = (w - t.width) * c[i + 15], y0 = (h - t.height) * (1 - c[i + 16]);
                    const upright = c[i + 1] === 0 && c[i + 2] === 0 && c[i] === 1 && c[i + 3] === 1;
                    g.drawImage(t.canvas, upright ? Math.round(x0) : x0, upright ? Math.round(y0) : y0);
                    i += 22;
                } else if (op === 7) { // sweep
                    const a = c[i], b = c[i + 1], cc = c[i + 2], d = c[i + 3], e = c[i + 4], f = c[i + 5];
                    const fw = c[i + 6], fh = c[i + 7];
                    const x0 = c[i + 8], y0 = c[i + 9], x1 = c[i + 10], y1 = c[i + 11];
                    const levels = Array.from(c.subarray(i + 12, i + 19));
                    const pic = c[i + 19], pixelWidth = c[i + 20], n = c[i + 21];
                    i += 22;
                    const quads = c.subarray(i, i + n * 8);
                    i += n * 8;
                    const gradientOn = (x) => {
                        const grad = x.createLinearGradient(x0, y0, x1, y1);
                        sweepStops.forEach((t, k) => grad.addColorStop(t, 'rgba(255,255,255,' +
                                                                       Math.max(0, Math.min(1, levels[k])) + ')'));
                        return grad;
                    };
                    g.globalAlpha = 1;
                    if (!pic) {
                        g.setTransform(a, b, cc, d, e, f);
                        g.globalCompositeOperation = 'lighter';
                        g.fillStyle = gradientOn(g);
                        g.fillRect(0, 0, fw, fh);
                        g.globalCompositeOperation = 'source-over';
                        continue;
                    }
                    const p = pictureSource(pic, pixelWidth, 1, 1, 1);
                    if (!p) {
                        missing = 1;
                        continue;
                    }
                    // The light only where the picture is: drawn on a scratch canvas at the
                    // picture's size on screen, kept by the picture's own transparency.
                    const sx = Math.hypot(a, b), sy = Math.hypot(cc, d);
                    const w = Math.max(1, Math.ceil(fw * sx)), h = Math.max(1, Math.ceil(fh * sy));
                    if (!scratch)
                        scratch = document.createElement('canvas');
                    if (scratch.width < w || scratch.height < h) {
                        scratch.width = Math.max(scratch.width, w);
                        scratch.height = Math.max(scratch.height, h);
                    }
                    const x = scratch.getContext('2d');
                    x.setTransform(1, 0, 0, 1, 0, 0);
                    x.globalCompositeOperation = 'source-over';
                    x.clearRect(0, 0, w, h);
                    x.setTransform(sx, 0, 0, sy, 0, 0);
                    for (let q = 0; q < n; q++) {
                        const o = q * 8;
                        x.drawImage(p.source, quads[o + 4] * p.scale, quads[o + 5] * p.scale, quads[o + 6] * p.scale,
                                    quads[o + 7] * p.scale, quads[o], quads[o + 1], quads[o + 2], quads[o + 3]);
                    }
                    x.globalCompositeOperation = 'source-in';
                    x.fillStyle = gradientOn(x);
                    x.fillRect(0, 0, fw, fh);
                    g.setTransform(a / sx, b / sx, cc / sy, d / sy, e, f);
                    g.globalCompositeOperation = 'lighter';
                    g.drawImage(scratch, 0, 0, w, h, 0, 0, w, h);
                    g.globalCompositeOperation = 'source-over';
                } else {
                    console.error('[error] Unknown drawing command ' + op);
                    break;
                }
            }
            if (clipped)
                g.restore();
            forget();
            return missing;
        },
        read(x, y, w, h, out) {
            const c = element();
            out.fill(0);
            const ix0 = Math.max(x, 0), iy0 = Math.max(y, 0);
            const ix1 = Math.min(x + w, c.width), iy1 = Math.min(y + h, c.height);
            if (ix1 <= ix0 || iy1 <= iy0)
                return true;
            let data;
            try {
                data = g.getImageData(ix0, iy0, ix1 - ix0, iy1 - iy0).data;
            } catch (e) {
                return false;
            }
            const rw = ix1 - ix0;
            for (let r = 0; r < iy1 - iy0; r++)
                for (let k = 0; k < rw; k++) {
                    const from = (r * rw + k) * 4, to = ((iy0 - y + r) * w + (ix0 - x + k)) * 3;
                    out[to] = data[from];
                    out[to + 1] = data[from + 1];
                    out[to + 2] = data[from + 2];
                }
            return true;
        },
    };
})();

// --- input ---

Module.gameInput = (function () {
    const queue = [];
    let active = null; // the pointer being followed
    let started = false;

    function at(e) {
        const c = document.getElementById('game');
        const r = c.getBoundingClientRect();
        return [(e.clientX - r.left) * c.width / Math.max(1, r.width),
                (e.clientY - r.top) * c.height / Math.max(1, r.height)];
    }

    function start() {
        if (started)
            return;
        started = true;
        const c = document.getElementById('game');
        const firstTouch = () => Module.gameAudio.unlock();
        c.addEventListener('pointerdown', (e) => {
            firstTouch();
            if (!e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0))
                return;
            if (active !== null) {
                // A primary press while another is followed: the browser never told the end of
                // that one (a lost capture, a window switch). It ends here.
                queue.push([2, ...at(e)]);
            }
            active = e.pointerId;
            try {
                c.setPointerCapture(e.pointerId);
            } catch (err) {
                // the pointer may already be gone
            }
            queue.push([0, ...at(e)]);
            e.preventDefault();
        });
        c.addEventListener('pointermove', (e) => {
            if (e.pointerId !== active)
                return;
            const events = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
            queue.push([1, ...at(events.length ? events[events.length - 1] : e)]);
        });
        const end = (e) => {
            if (e.pointerId !== active)
                return;
            active = null;
            queue.push([2, ...at(e)]);
        };
        c.addEventListener('pointerup', end);
        c.addEventListener('pointercancel', end);
        c.addEventListener('lostpointercapture', end);
        // The page itself neither scrolls nor zooms under a finger.
        for (const type of ['touchstart', 'touchmove', 'touchend', 'gesturestart'])
            c.addEventListener(type, (e) => e.preventDefault(), { passive: false });
        c.addEventListener('contextmenu', (e) => e.preventDefault());
        window.addEventListener('keydown', (e) => {
            firstTouch();
            if (e.key === 'Escape' || e.key === 'GoBack' || e.key === 'BrowserBack') {
                queue.push([3, 0, 0]);
                e.preventDefault();
            }
        });
        // The browser's back gesture is the phone's back key: one history entry is kept in hand.
        history.pushState({ game: true }, '');
        window.addEventListener('popstate', () => {
            queue.push([3, 0, 0]);
            history.pushState({ game: true }, '');
        });
    }

    return {
        start,
        take(out) {
            start();
            const n = Math.min(queue.length, Math.floor(out.length / 3));
            for (let k = 0; k < n; k++) {
                const e = queue.shift();
                out[k * 3] = e[0];
                out[k * 3 + 1] = e[1];
                out[k * 3 + 2] = e[2];
            }
            return n;
        },
    };
})();

// --- sound ---

Module.gameAudio = (function () {
    let context = null, master = null, pausedByPage = false;
    const buffers = new Map();  // clip file -> AudioBuffer
    const channels = new Map(); // channel -> {main, want, gain, shots}

    const undecoded = []; // [file, bytes] of sounds the browser decodes itself, until there is a context
    // The context is made at the player's first touch or key, the moment a browser lets sound
    // start: making one costs the page a long task, and before that touch nothing could be heard.
    function ctx() {
        if (!context) {
            const Kind = window.AudioContext || window.webkitAudioContext;
            if (!Kind)
                return null;
            context = new Kind();
            master = context.createGain();
            master.connect(context.destination);
            undecoded.splice(0).forEach((sound) => decodeInBrowser(sound[0], sound[1]));
        }
        return context;
    }

    function channel(n) {
        let c = channels.get(n);
        if (!c) {
            c = { main: null, want: null, volume: 1, shots: new Set() };
            channels.set(n, c);
        }
        return c;
    }

    function source(file, loop, volume, onEnd) {
        const buffer = buffers.get(file);
        const x = context;
        if (!buffer || !x || x.state !== 'running')
            return null;
        const s = x.createBufferSource();
        s.buffer = buffer;
        s.loop = loop;
        const gain = x.createGain();
        gain.gain.value = volume;
        s.connect(gain).connect(master);
        s.onended = onEnd;
        s.start();
        return { node: s, gain };
    }

    function startMain(n, c) {
        if (!c.want)
            return;
        const w = c.want;
        const s = source(w.file, w.loop, c.volume, () => {
            if (c.main === s) {
                c.main = null;
                c.want = null;
            }
        });
        c.main = s;
    }

    function silence(s) {
        if (!s)
            return;
        s.node.onended = null;
        try {
            s.node.stop();
        } catch (e) {
            // already stopped
        }
        s.node.disconnect();
    }

    // IMA ADPCM WAV files, which browsers do not decode themselves: a promise of the samples as an
    // AudioBuffer, or null for any other file. The blocks are decoded a few milliseconds at a time
    // with the page given back in between, so that a long clip holds no task of the page.
    const imaSteps = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
                      73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
                      449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
                      2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
                      9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
                      32767];
    const imaIndex = [-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8];
    function imaWav(bytes) {
        const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
        const tag = (at) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
        if (bytes.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE')
            return null;
        let fmt = null, data = null;
        for (let at = 12; at + 8 <= bytes.length;) {
            const size = v.getUint32(at + 4, true);
            if (tag(at) === 'fmt ' && size >= 20)
                fmt = { format: v.getUint16(at + 8, true), channels: v.getUint16(at + 10, true),
                        rate: v.getUint32(at + 12, true), blockAlign: v.getUint16(at + 20, true),
                        perBlock: size >= 22 ? v.getUint16(at + 26, true) : 0 };
            else if (tag(at) === 'data')
                data = bytes.subarray(at + 8, Math.min(bytes.length, at + 8 + size));
            at += 8 + size + (size & 1);
        }
        if (!fmt || !data || fmt.format !== 0x11 || fmt.channels < 1 || fmt.channels > 2 || !fmt.blockAlign)
            return null;
        const ch = fmt.channels;
        const perBlock = fmt.perBlock || ((fmt.blockAlign - 4 * ch) * 8) / (4 * ch) + 1;
        const blocks = Math.floor(data.length / fmt.blockAlign);
        // An AudioBuffer needs no context: the sound is ready before the first touch makes one.
        const buffer = new AudioBuffer({ numberOfChannels: ch, length: Math.max(1, blocks * perBlock),
                                         sampleRate: fmt.rate });
        const out = [];
        for (let c = 0; c < ch; c++)
            out.push(buffer.getChannelData(c));
        function block(b) {
            const base = b * fmt.blockAlign;
            for (let c = 0; c < ch; c++) {
                const dv = new DataView(data.buffer, data.byteOffset + base + 4 * c, 4);
                let predictor = dv.getInt16(0, true), index = Math.min(88, dv.getUint8(2));
                const o = out[c];
                let n = b * perBlock;
                o[n++] = predictor / 32768;
                // After the headers the channels take turns, four bytes (eight samples) each.
                for (let k = 1; k < perBlock; k++) {
                    const s = k - 1;
                    const byte = data[base + 4 * ch + Math.floor(s / 8) * 4 * ch + 4 * c + ((s % 8) >> 1)];
                    const nibble = s % 2 === 0 ? byte & 15 : byte >> 4;
                    const step = imaSteps[index];
                    let diff = step >> 3;
                    if (nibble & 1)
                        diff += step >> 2;
                    if (nibble & 2)
                        diff += step >> 1;
                    if (nibble & 4)
                        diff += step;
                    predictor = Math.max(-32768, Math.min(32767, nibble & 8 ? predictor - diff : predictor + diff));
                    index = Math.max(0, Math.min(88, index + imaIndex[nibble]));
                    o[n++] = predictor / 32768;
                }
            }
        }
        return new Promise((resolve) => {
            let b = 0;
            const slice = () => {
                const until = performance.now() + 3;
                while (b < blocks) {
                    block(b++);
                    if (b % 16 === 0 && performance.now() >= until)
                        break;
                }
                if (b < blocks)
                    setTimeout(slice, 0);
                else
                    resolve(buffer);
            };
            slice();
        });
    }

    // A sound in; a looping clip asked for before its sound was in starts when it is.
    function arrived(file, b) {
        buffers.set(file, b);
        channels.forEach((c, n) => {
            if (!c.main && c.want && c.want.loop && c.want.file === file)
                startMain(n, c);
        });
    }

    function decodeInBrowser(file, bytes) {
        return context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length))
            .then((b) => arrived(file, b), () => console.error('[error] Sound ' + file + ' not decoded'));
    }

    return {
        // Decodes a pack sound ahead of the program (a promise).
        preload(file, bytes) {
            if (typeof AudioBuffer !== 'function')
                return Promise.resolve();
            const own = imaWav(bytes);
            if (own)
                return own.then((b) => arrived(file, b));
            if (!context) {
                undecoded.push([file, bytes]);
                return Promise.resolve();
            }
            return decodeInBrowser(file, bytes);
        },
        // The first touch: browsers start sound only then. Looping clips asked for before start now.
        unlock() {
            const fresh = !context;
            const x = ctx();
            if (!x || (x.state === 'running' && !fresh))
                return;
            x.resume().then(() => {
                channels.forEach((c, n) => {
                    if (!c.main && c.want && c.want.loop)
                        startMain(n, c);
                });
            });
        },
        running() {
            return !!context && context.state === 'running';
        },
        // While the page is hidden the sound stands still, and goes on from there when it is back.
        pause() {
            if (context && context.state === 'running') {
                pausedByPage = true;
                context.suspend();
            }
        },
        resume() {
            if (pausedByPage && context) {
                pausedByPage = false;
                context.resume();
            }
        },
        play(n, file, loop, volume, oneShot) {
            const c = channel(n);
            if (oneShot) {
                const s = source(file, false, volume, () => {
                    c.shots.delete(s);
                });
                if (s)
                    c.shots.add(s);
                return;
            }
            silence(c.main);
            c.main = null;
            c.volume = volume;
            c.want = { file, loop };
            startMain(n, c);
            if (!c.main && !loop)
                c.want = null; // nothing to wait for: it would be over by the first touch
        },
        stop(n) {
            const c = channel(n);
            silence(c.main);
            c.main = null;
            c.want = null;
            for (const s of c.shots)
                silence(s);
            c.shots.clear();
        },
        setVolume(n, volume) {
            const c = channel(n);
            c.volume = volume;
            if (c.main)
                c.main.gain.gain.value = volume;
        },
        isPlaying(n) {
            const c = channels.get(n);
            return !!c && (!!c.main || !!c.want || c.shots.size > 0);
        },
    };
})();

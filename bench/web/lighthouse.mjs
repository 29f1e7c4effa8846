// lighthouse.mjs: Lighthouse (bench/web's own pinned copy) on the browser build as a phone loads it:
// mobile form factor, simulated throttling, in the system's Chromium. Writes the four scores and
// the total blocking time, and the whole report to build-web/lighthouse.json.
//   node bench/web/lighthouse.mjs [SITE_FOLDER]    (bench/web/lighthouse.sh builds and installs first)
// Goals: performance >= 95, accessibility >= 95, best practices 100, SEO >= 95, TBT < 200 ms.
import fs from 'node:fs';
import path from 'node:path';
import lighthouse from 'lighthouse';
import * as launcher from 'chrome-launcher';
import { root, serve } from '../../tests/web/harness.mjs';

const site = process.argv[2] || path.join(root, 'build-web/site');
const server = await serve(site);
const flags = ['--headless=new', '--mute-audio'];
if (process.getuid && process.getuid() === 0)
    flags.push('--no-sandbox');
const chrome = await launcher.launch({ chromePath: process.env.CHROMIUM || '/usr/bin/chromium', chromeFlags: flags });
try {
    const result = await lighthouse(server.url, { port: chrome.port, output: 'json', logLevel: 'error' }, {
        extends: 'lighthouse:default',
        settings: { formFactor: 'mobile', throttlingMethod: 'simulate', onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] },
    });
    const lhr = result.lhr;
    fs.writeFileSync(path.join(root, 'build-web/lighthouse.json'), result.report);
    const score = (k) => Math.round(lhr.categories[k].score * 100);
    const tbt = lhr.audits['total-blocking-time'].numericValue;
    console.log(`Lighthouse ${lhr.lighthouseVersion}, ${lhr.environment.hostUserAgent.match(/Chrome\/[\d.]+/)?.[0] || ''}, mobile, simulated throttling`);
    console.log(`performance ${score('performance')} (goal >= 95)`);
    console.log(`accessibility ${score('accessibility')} (goal >= 95)`);
    console.log(`best practices ${score('best-practices')} (goal 100)`);
    console.log(`SEO ${score('seo')} (goal >= 95)`);
    console.log(`total blocking time ${Math.round(tbt)} ms (goal < 200 ms)`);
    for (const k of ['performance', 'accessibility', 'best-practices', 'seo'])
        for (const ref of lhr.categories[k].auditRefs) {
            const a = lhr.audits[ref.id];
            if (ref.weight > 0 && a.score !== null && a.score < 0.9)
                console.log(`  ${k}: ${a.id} ${a.displayValue || ''} (${Math.round(a.score * 100)})`);
        }
} finally {
    await chrome.kill();
    server.close();
}

#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page's figures, in Debian's headless Chromium: its size, its
// first paint when opened from disk, and how long the unit identity read
// takes over the serial stand-in to srsdiag-sim, with the window shown and
// minimised, beside srsdiag-cli on the same sim. The pace ratio sets the
// mean gap between a frame's bytes as the page wrote them (the stand-in
// times them) against the CLI's as the sim received them (it logs them).
//
//   tools/web-figures.mjs PAGE SIM CLI [ROUNDS]
//     e.g. build/check/web/src/web/srsdiag.html build/check/sim/srsdiag-sim
//          build/check/src/cli/srsdiag-cli
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {launch, setMinimised} from '../tests/web/browser.mjs';
import {click, idle, menu, openPage} from '../tests/web/page.mjs';
import {startBridge} from '../tests/web/sim_bridge.mjs';

const [pagePath, sim, cli, roundsArg] = process.argv.slice(2);
if (!cli) {
    console.error('usage: tools/web-figures.mjs PAGE SIM CLI [ROUNDS]');
    process.exit(2);
}
const rounds = Number(roundsArg || 5);
const simArgs = ['--id', 'FIGURES', '--strict', '5'];
const median = xs => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const gapsOf = log => [...log.matchAll(/ gaps(.*)$/gm)].flatMap(m => m[1].trim().split(' ').map(Number));
const mean = xs => xs.reduce((a, b) => a + b, 0) / xs.length;

console.log(`size: ${fs.statSync(pagePath).size} bytes`);

const browser = await launch();
try {
    // First paint of a page opened from disk, in a browser that runs already.
    const paints = [];
    for (let i = 0; i < rounds; ++i) {
        const page = await openPage(browser, {noSerial: true}, {file: pagePath});
        paints.push(await page.evaluate(() => new Promise(r => new PerformanceObserver(list => {
            for (const e of list.getEntries()) if (e.name === 'first-contentful-paint') r(e.startTime);
        }).observe({type: 'paint', buffered: true}))));
        await page.close();
    }
    console.log(`first paint: median ${median(paints).toFixed(0)} ms, ` +
                `worst ${Math.max(...paints).toFixed(0)} ms of ${rounds}`);

    // The identity read in the page, timed in the page from click to end
    // (no timer: a hidden page's would wake once a second). The window is
    // busy while the program works.
    const clock = () => new Promise(r => {
        const form = document.getElementById('Form1');
        let t = 0;
        new MutationObserver((_, o) => {
            if (form.ariaBusy !== 'false') return;
            o.disconnect();
            r(performance.now() - t);
        }).observe(form, {attributes: true, attributeFilter: ['aria-busy']});
        t = performance.now();
        document.getElementById('mgetid').click();
    });
    const web = {};
    for (const minimised of [false, true]) {
        const bridge = await startBridge(sim, simArgs);
        const page = await openPage(browser, {chooser: 'port', ws: bridge.url}, {file: pagePath});
        await menu(page, [450, 20], ['Cable port', 'USB serial port...']);
        await idle(page);
        await click(page, 'mgetid'); // a first read
        if (minimised) await setMinimised(page, true);
        const times = [];
        for (let i = 0; i < rounds; ++i) times.push(await page.evaluate(clock));
        await bridge.closed(rounds + 1);
        // The gaps as the page made them: the bridge's own hops add jitter.
        const gaps = bridge.events.filter(e => e.writes).flatMap(
            e => e.writes.slice(1).map((t, i) => t - e.writes[i]).filter(g => g < 10));
        web[minimised ? 'minimised' : 'shown'] = {time: median(times), gap: mean(gaps),
                                                   worst: Math.max(...gaps)};
        await page.close();
        await bridge.stop();
    }

    // srsdiag-cli on the same sim, process start included.
    const bridge = await startBridge(sim, simArgs);
    const link = bridge.simLink;
    const times = [];
    bridge.release();
    for (let i = 0; i < rounds; ++i) {
        const t = performance.now();
        const r = spawnSync(cli, ['--device', link, 'id'], {encoding: 'utf8'});
        times.push(performance.now() - t);
        if (!r.stdout.includes('FIGURES')) throw new Error(`srsdiag-cli: ${r.stdout}${r.stderr}`);
    }
    const linux = {time: median(times), gap: mean(gapsOf(bridge.simLog()))};
    await bridge.stop();

    console.log(`identity read, median of ${rounds}: Linux (srsdiag-cli) ${linux.time.toFixed(0)} ms, ` +
                `mean byte gap ${linux.gap.toFixed(2)} ms`);
    for (const [how, w] of Object.entries(web))
        console.log(`  page, window ${how}: ${w.time.toFixed(0)} ms (ratio ${(w.time / linux.time).toFixed(3)}), ` +
                    `mean byte gap ${w.gap.toFixed(2)} ms (ratio ${(w.gap / linux.gap).toFixed(3)}), ` +
                    `worst ${w.worst.toFixed(2)} ms`);
} finally {
    await browser.close();
}

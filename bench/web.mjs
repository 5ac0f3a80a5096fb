#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page's part of the benchmark, in Debian's headless Chromium,
// for srsdiag-bench (bench/main.cpp), which prints its lines beside Linux's
// and Wine's.
//
//   web.mjs paint PAGE ROUNDS
//     the page's size and its first paint when opened from disk
//   web.mjs road PAGE SIM NAME MIN_MS RUNS WHAT [--hidden] [--usb CHIP] -- SIM_ARGS...
//     one road over the serial stand-in to srsdiag-sim: WHAT is "identity"
//     or "update FILE"; the port is chosen in the window's menu first, the
//     file in its file input. Timed in the page from the click to the end of
//     the exchange (the message box that ends an update), as a "result"
//     line for srsdiag-bench: the median of RUNS. --hidden minimises the
//     window first, as a user who puts the browser away. --usb takes the
//     page's own WebUSB driver to the USB stand-in's CHIP (FT232R, ...), in
//     a browser without Web Serial, rather than the serial stand-in.
import fs from 'node:fs';
import {launch, setMinimised} from '../tests/web/browser.mjs';
import {firstPaint, idle, menu, openPage} from '../tests/web/page.mjs';
import {startBridge} from '../tests/web/sim_bridge.mjs';

const median = xs => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const [mode, pagePath, ...rest] = process.argv.slice(2);

async function paint(rounds) {
    const browser = await launch();
    try {
        const paints = [];
        for (let i = 0; i < rounds; ++i) paints.push(await firstPaint(browser, pagePath));
        console.log(`page ${fs.statSync(pagePath).size} ${median(paints).toFixed(1)} ` +
                    `${Math.max(...paints).toFixed(1)} ${rounds}`);
    } finally {
        await browser.close();
    }
}

// From the click to the end of what it started: the window no longer busy
// (it holds its input while the program works), or a message box open.
// Timed in the page, with no timer of its own, which a hidden page would
// hold back.
function timeClick(id) {
    return new Promise(resolve => {
        const form = document.getElementById('Form1');
        let start = 0;
        const observer = new MutationObserver(() => {
            if (document.querySelector('dialog[open]') || form.ariaBusy === 'false') {
                observer.disconnect();
                resolve(performance.now() - start);
            }
        });
        observer.observe(document.body, {childList: true, subtree: true, attributeFilter: ['aria-busy']});
        start = performance.now();
        document.getElementById(id).click();
    });
}

async function road(sim, name, minMs, runs, what, hidden, usbChip, simArgs) {
    const [kind, file] = what.split(' ');
    const bridge = await startBridge(sim, simArgs);
    const browser = await launch({protocolTimeout: 0});
    try {
        const page = usbChip
            ? await openPage(browser, {noSerial: true, usb: true},
                             {file: pagePath, usb: {ws: bridge.url, chip: usbChip, noSerial: true}})
            : await openPage(browser, {chooser: 'port', ws: bridge.url}, {file: pagePath});
        await menu(page, [450, 20], ['Cable port', 'USB serial port...']);
        await idle(page);
        if (kind === 'update') {
            const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#mopen')]);
            await chooser.accept([file]);
            await idle(page);
        }
        if (hidden) await setMinimised(page, true);
        const times = [];
        let outcome = '';
        for (let i = 0; i < Number(runs); ++i) {
            times.push(await page.evaluate(timeClick, kind === 'update' ? 'mflash' : 'mgetid'));
            const {messages} = await idle(page);
            const failure = messages.find(m => m.icon !== 'information');
            if (failure) outcome = `FAILED: ${failure.text}`;
            else if (!outcome) outcome = kind === 'update' ? 'completed' :
                `id ${await page.$eval('#unitid', e => e.textContent)}`;
        }
        const where = (usbChip ? `, WebUSB ${usbChip}` : '') + (hidden ? ', window minimised' : '');
        console.log(`result ${median(times).toFixed(3)} ${minMs} 0 0 ${name}${where}` +
                    `${runs > 1 ? ` (median of ${runs})` : ''}|${outcome}`);
    } finally {
        await browser.close();
        await bridge.stop();
    }
}

if (mode === 'paint') {
    await paint(Number(rest[0] || 7));
} else if (mode === 'road') {
    const split = rest.indexOf('--');
    const [sim, name, minMs, runs, what, ...flags] = rest.slice(0, split < 0 ? rest.length : split);
    const usb = flags.indexOf('--usb');
    await road(sim, name, minMs, runs, what, flags.includes('--hidden'), usb < 0 ? '' : flags[usb + 1],
               split < 0 ? [] : rest.slice(split + 1));
} else {
    console.error('usage: web.mjs paint PAGE ROUNDS | road PAGE SIM NAME MIN_MS RUNS WHAT [--hidden] [--usb CHIP] ' +
                  '-- SIM_ARGS...');
    process.exit(2);
}

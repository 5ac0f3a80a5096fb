#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Measures, in Debian's headless Chromium, what the browser page can rely on
// to keep the cable's pace: whether SharedArrayBuffer (for Atomics.wait) and
// Web Serial exist in a page opened from disk, from a plain static server and
// from a cross-origin-isolated one, in the window and in a dedicated Worker;
// and how near its deadline a pause of 3, 10 and 20 ms wakes, by each way of
// pausing, with the window shown and minimised.
//
//   tools/web-pace.mjs [--long MINUTES]
//
// --long also runs an update's pace (frames of 3 ms gaps, a reply wait after
// each) for that many minutes with the window minimised, in the window and in
// a Worker at once, and prints the worst pause of each minute.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {launch, setMinimised} from '../tests/web/browser.mjs';

const longMinutes = Number(process.argv[process.argv.indexOf('--long') + 1] || 0);

// The pauses under test, as page code: the same text runs in the window and
// in a Worker.
const pauses = String.raw`
const channel = new MessageChannel();
let wake = null;
channel.port1.onmessage = () => { const w = wake; wake = null; w(); };
const turn = () => new Promise(r => { wake = r; channel.port2.postMessage(0); });
const sleep = ms => new Promise(r => setTimeout(r, ms));
const ways = {
  // One timer, as emscripten_sleep does.
  timer: ms => sleep(ms),
  // A timer for the bulk, then turns of the event loop to the deadline.
  hybrid: async ms => {
    const deadline = performance.now() + ms;
    const bulk = deadline - performance.now() - 5;
    if (bulk >= 1) await sleep(bulk);
    while (performance.now() < deadline) await turn();
  },
  // Watching the clock without giving the event loop a turn: only where
  // nothing else waits for this thread, in a Worker.
  spin: async ms => {
    const deadline = performance.now() + ms;
    while (performance.now() < deadline) {}
  },
  // What the page's Worker does (src/rs232/timing_web.cpp): a timer for what
  // lies beyond 6 ms, one turn of the event loop, then the clock watched.
  paced: async ms => {
    const deadline = performance.now() + ms;
    if (ms >= 10) await sleep(ms - 6);
    await turn();
    while (performance.now() < deadline) {}
  },
};
if (typeof SharedArrayBuffer !== 'undefined' && typeof WorkerGlobalScope !== 'undefined') {
  const cell = new Int32Array(new SharedArrayBuffer(4));
  ways.atomics = async ms => { Atomics.wait(cell, 0, 0, ms); };
}
async function measure(way, ms, count) {
  const late = [];
  for (let i = 0; i < count; ++i) {
    const t = performance.now();
    await ways[way](ms);
    late.push(performance.now() - t);
  }
  late.sort((a, b) => a - b);
  const mean = late.reduce((a, b) => a + b, 0) / count;
  return {mean, p50: late[count >> 1], p99: late[Math.floor(count * 0.99)], max: late[count - 1]};
}
// An update's pace: frames of 25 bytes with 3 ms between them, a 20 ms wait
// for the reply after each. Reports the worst 3 ms pause of every minute.
async function updatePace(minutes, way) {
  const worst = [];
  const end = performance.now() + minutes * 60000;
  let minute = performance.now() + 60000, w = 0, n = 0;
  while (performance.now() < end) {
    for (let i = 0; i < 24; ++i) {
      const t = performance.now();
      await ways[way](3);
      w = Math.max(w, performance.now() - t);
      ++n;
    }
    await ways[way](20);
    if (performance.now() >= minute) { worst.push(w); w = 0; minute += 60000; }
  }
  return {worst, pauses: n, hidden: document === undefined ? null : document.hidden};
}
// How long a message takes from the Worker to the window and back: the way
// the bytes of a port that the window holds would go.
async function relay(count) {
  const times = [], handler = self.onmessage;
  for (let i = 0; i < count; ++i) {
    const t = performance.now();
    await new Promise(r => { self.onmessage = r; postMessage({echo: true}); });
    times.push(performance.now() - t);
  }
  self.onmessage = handler;
  times.sort((a, b) => a - b);
  return {mean: times.reduce((a, b) => a + b, 0) / count, p50: times[count >> 1],
          p99: times[Math.floor(count * 0.99)], max: times[count - 1]};
}
async function facts() {
  return {
    crossOriginIsolated: self.crossOriginIsolated,
    sharedArrayBuffer: typeof SharedArrayBuffer !== 'undefined',
    serial: typeof navigator.serial !== 'undefined',
    getPorts: typeof navigator.serial?.getPorts === 'function',
    requestPort: typeof navigator.serial?.requestPort === 'function',
  };
}
`;

const page = `<!doctype html><meta charset="utf-8"><title>pace</title><script>
${pauses}
var document = self.document;
let worker = null;
try {
  const src = URL.createObjectURL(new Blob([${JSON.stringify(pauses)} +
    'var document; onmessage = async e => postMessage(await self[e.data.fn](...e.data.args));'],
    {type: 'text/javascript'}));
  worker = new Worker(src);
} catch (e) { worker = String(e); }
function inWorker(fn, ...args) {
  if (typeof worker === 'string') return Promise.resolve({error: worker});
  return new Promise(r => {
    worker.onmessage = e => e.data?.echo ? worker.postMessage(0) : r(e.data);
    worker.postMessage({fn, args});
  });
}
self.measure = measure; self.facts = facts; self.updatePace = updatePace;
</script>`;

function serve(isolated) {
    const server = http.createServer((req, res) => {
        const headers = {'content-type': 'text/html'};
        if (isolated) {
            headers['cross-origin-opener-policy'] = 'same-origin';
            headers['cross-origin-embedder-policy'] = 'require-corp';
        }
        res.writeHead(200, headers);
        res.end(page);
    });
    return new Promise(r => server.listen(0, '127.0.0.1', () => r(server)));
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'srsdiag-pace-'));
fs.writeFileSync(path.join(dir, 'pace.html'), page);
const plain = await serve(false), isolated = await serve(true);
const origins = {
    'file://': 'file://' + path.join(dir, 'pace.html'),
    'http (plain)': `http://127.0.0.1:${plain.address().port}/`,
    'http (isolated)': `http://127.0.0.1:${isolated.address().port}/`,
};

const browser = await launch({protocolTimeout: 0});
try {
    for (const [name, url] of Object.entries(origins)) {
        const tab = await browser.newPage();
        await tab.goto(url);
        const win = await tab.evaluate(() => facts());
        const work = await tab.evaluate(() => inWorker('facts'));
        console.log(`${name}: window ${JSON.stringify(win)}\n    worker ${JSON.stringify(work)}`);
        await tab.close();
    }

    const tab = await browser.newPage();
    await tab.goto(origins['http (isolated)']);
    const fmt = r => r.error ? r.error :
        `mean ${r.mean.toFixed(2)} p50 ${r.p50.toFixed(2)} p99 ${r.p99.toFixed(2)} max ${r.max.toFixed(2)}`;
    for (const minimised of [false, true]) {
        await setMinimised(tab, minimised);
        await new Promise(r => setTimeout(r, 500));
        const hidden = await tab.evaluate(() => document.hidden);
        console.log(`\nwindow ${minimised ? 'minimised' : 'shown'} (document.hidden ${hidden})`);
        for (const ms of [3, 10, 20]) {
            for (const way of ['timer', 'hybrid', 'spin', 'paced', 'atomics']) {
                if (way === 'timer' || way === 'hybrid') {
                    // A throttled timer takes a second: a few tell enough.
                    const count = minimised && way === 'timer' ? 5 : 100;
                    const r = await tab.evaluate((w, m, n) => measure(w, m, n), way, ms, count);
                    console.log(`  ${ms} ms ${way.padEnd(7)} window: ${fmt(r)}`);
                }
                const r = await tab.evaluate((w, m) => inWorker('measure', w, m, 100), way, ms);
                console.log(`  ${ms} ms ${way.padEnd(7)} worker: ${fmt(r)}`);
            }
        }
        const r = await tab.evaluate(() => inWorker('relay', 1000));
        console.log(`  worker to window and back: ${fmt(r)}`);
    }
    if (longMinutes > 0) {
        await setMinimised(tab, true);
        const [win, work] = await tab.evaluate(m => Promise.all([updatePace(m, 'hybrid'), inWorker('updatePace', m, 'paced')]),
                                               longMinutes);
        const f = r => `${r.pauses} pauses, worst 3 ms pause per minute: ` +
                       r.worst.map(x => x.toFixed(1)).join(' ');
        console.log(`\nupdate pace, ${longMinutes} min minimised (hidden ${win.hidden}):` +
                    `\n  window (timer and event loop turns): ${f(win)}` +
                    `\n  worker (as the page pauses): ${f(work)}`);
    }
} finally {
    await browser.close();
    plain.close();
    isolated.close();
    fs.rmSync(dir, {recursive: true, force: true});
}

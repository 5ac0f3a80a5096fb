// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-sim behind a WebSocket, for the page's serial and USB stand-ins
// (serial_standin.js, usb_standin.js): each connection is one opening of
// the port or the adapter. Bytes go from the page to the sim's
// pseudo-terminal and back as they come, and each is logged with its time.
// When the sim pulls its cable out, the connection closes with code 4000,
// which the stand-in turns into a lost device. A USB stand-in claims its
// interface here, so that a second tab's claim of the same adapter fails
// while the first holds it, as a browser's does.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import tty from 'node:tty';
import {WebSocketServer} from 'ws';

export async function startBridge(simBinary, simArgs) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'srsdiag-web-sim-'));
    const simLog = path.join(dir, 'sim.log');
    const sim = spawn(simBinary, ['--link', path.join(dir, 'com1'), '--log', simLog, ...simArgs],
                      {stdio: ['ignore', 'pipe', 'inherit']});
    const [ready] = await Promise.race([
        readline.createInterface({input: sim.stdout})[Symbol.asyncIterator]().next()
            .then(r => [r.value]),
        new Promise((_, reject) => sim.once('exit', code => reject(new Error(`srsdiag-sim ended: ${code}`)))),
    ]);
    const pty = /^ready (\S+)/.exec(ready ?? '')?.[1];
    if (!pty) throw new Error(`srsdiag-sim did not start: ${ready}`);

    // The sim keeps the terminal raw; its far end is ours for the bridge's life.
    const fd = fs.openSync(pty, fs.constants.O_RDWR | fs.constants.O_NOCTTY);
    const input = new tty.ReadStream(fd);
    const t0 = performance.now();
    // {t (ms since start), dir: 'tx' from the page or 'rx' to it, byte}, and
    // for a byte from the page the port's lines as it went out, and from a
    // USB stand-in the line settings the adapter had then.
    const bytes = [];
    // What the stand-in told: {open: options}, {lines}, and at the close
    // {writes: [time the page handed over each byte, on its clock]}.
    const events = [];
    let client = null, holder = null, gone = false, closes = 0;
    const waiting = [];
    const unplugged = () => {
        gone = true;
        client?.close(4000, 'device lost');
    };
    input.on('data', chunk => {
        const t = performance.now() - t0;
        for (const byte of chunk) bytes.push({t, dir: 'rx', byte});
        if (client?.readyState === 1) client.send(chunk);
    });
    input.on('error', unplugged);
    input.on('end', unplugged);

    const server = new WebSocketServer({host: '127.0.0.1', port: 0});
    server.on('connection', ws => {
        if (gone) return ws.close(4000, 'device lost');
        // The tab that holds the adapter keeps its bytes.
        if (!holder) client = ws;
        let lines = null, settings;
        ws.on('message', (data, isBinary) => {
            if (!isBinary) {
                const event = JSON.parse(data);
                if (event.claim !== undefined) {
                    const claimed = !holder || holder === ws;
                    if (claimed) client = holder = ws;
                    ws.send(JSON.stringify({claimed}));
                    return events.push({claim: event.claim, claimed});
                }
                if (event.lines) lines = event.lines;
                if (event.settings) settings = event.settings;
                return events.push(event);
            }
            const t = performance.now() - t0;
            for (const byte of data) bytes.push({t, dir: 'tx', byte, lines, ...(settings && {settings})});
            if (!gone) fs.writeSync(fd, data);
        });
        ws.on('close', () => {
            if (holder === ws) holder = null;
            if (client === ws) client = null;
            ++closes;
            for (const wake of waiting.splice(0)) wake();
        });
    });
    await new Promise(r => server.once('listening', r));

    let released = false;
    const release = () => {
        if (released) return;
        released = gone = true;
        server.close();
        input.destroy();
        try {
            fs.closeSync(fd);
        } catch {
            // closed with the stream already
        }
    };
    return {
        url: `ws://127.0.0.1:${server.address().port}`,
        simLink: path.join(dir, 'com1'),
        bytes,
        events,
        // Resolves once the page has closed the port n times in all.
        async closed(n) {
            while (closes < n) await new Promise(wake => waiting.push(wake));
        },
        simLog: () => fs.readFileSync(simLog, 'utf8'),
        // Lets go of the sim's terminal, for another program to open it.
        release,
        async stop() {
            release();
            sim.kill('SIGTERM');
            await new Promise(r => sim.exitCode !== null ? r() : sim.once('exit', r));
            fs.rmSync(dir, {recursive: true, force: true});
        },
    };
}

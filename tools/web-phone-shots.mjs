#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the page on an emulated phone (360 x 740 CSS pixels, a touch
// screen, twice as many device pixels), after the demo car's faults were
// read by touch: DIR/phone-upright.png and DIR/phone-turned.png, as the
// README shows them, in 32 colours (ImageMagick's convert) to keep them small.
//
//   tools/web-phone-shots.mjs PAGE DIR
import {execFileSync} from 'node:child_process';
import path from 'node:path';
import {launch} from '../tests/web/browser.mjs';
import {idle, longPress, openPhone, phone, pick, pointOf, tap, turn} from '../tests/web/page.mjs';

const [file, dir] = process.argv.slice(2);
if (!file || !dir) {
    console.error('usage: tools/web-phone-shots.mjs PAGE DIR');
    process.exit(2);
}
const browser = await launch();
try {
    // Chrome on Android: no Web Serial for the vendors' chips, but WebUSB.
    const page = await openPhone(browser, {noSerial: true, usb: true}, {file});
    const shots = [['phone-upright.png', phone.upright], ['phone-turned.png', phone.turned]];
    for (const [name, viewport] of shots) {
        await turn(page, {...viewport, deviceScaleFactor: 2});
        if (name === shots[0][0]) {
            await longPress(page, await pointOf(page, '#GroupBox3', 0.5, 0.95), '.menu');
            await tap(page, '#menu-port');
            await page.waitForSelector('.menu .menu');
            const [demo] = await page.$$('xpath/.//div[@role="menuitem"][text()="Demo cable (no hardware)"]');
            await demo.tap();
            await idle(page);
            await tap(page, '#mgetid');
            await idle(page);
            await pick(page, 'metai', '1998');
            await pick(page, 'model', 'Astra-F');
            await tap(page, '#mfaults');
            await idle(page);
        }
        const out = path.join(dir, name);
        await page.screenshot({path: out});
        execFileSync('convert', [out, '-colors', '32', '-define', 'png:compression-level=9', `PNG8:${out}`]);
        console.log(out);
    }
} finally {
    await browser.close();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's Chromium, headless, as a user's browser behaves: puppeteer's own
// switches that stop hidden pages from being throttled are left out, so
// that what the page does with its tab in the background is measured and
// tested as it really is.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const chromiumPath = process.env.SRSDIAG_CHROMIUM || '/usr/bin/chromium';

// protocolTimeout: how long one call into the page may take, in ms (0: no
// limit, for a long measurement).
export async function launch({protocolTimeout} = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'srsdiag-chromium-'));
    const browser = await puppeteer.launch({
        executablePath: chromiumPath,
        headless: true,
        protocolTimeout,
        userDataDir: profile,
        ignoreDefaultArgs: [
            '--disable-background-timer-throttling',
            '--disable-backgrounding-occluded-windows',
            '--disable-renderer-backgrounding',
        ],
        args: [
            '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync',
        ],
    });
    // What a page hands out as a download stays in the page: the tests read
    // it there, and nothing lands in the user's folders.
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'deny'});
    // The profile goes once the browser has ended.
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        fs.rmSync(profile, {recursive: true, force: true, maxRetries: 5});
    };
    return browser;
}

// Minimises or restores the window a page is in: a minimised window's page
// is hidden, as when the user puts the browser away during an update.
export async function setMinimised(page, minimised) {
    const cdp = await page.createCDPSession();
    const {windowId} = await cdp.send('Browser.getWindowForTarget');
    await cdp.send('Browser.setWindowBounds',
                   {windowId, bounds: {windowState: minimised ? 'minimized' : 'normal'}});
    await cdp.detach();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The page in the test browser, with the serial stand-in put in before the
// page's own script, and what a click on one of its buttons led to.
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const standIn = fs.readFileSync(new URL('./serial_standin.js', import.meta.url), 'utf8');

export const simBinary = process.env.SRSDIAG_SIM;

// Opens the page from disk, as a user does with the downloaded file.
export async function openPage(browser, how, file = process.env.SRSDIAG_PAGE) {
    const page = await browser.newPage();
    const errors = [], requests = [];
    page.on('pageerror', e => errors.push(e.message));
    page.on('request', r => requests.push(r.url()));
    await page.evaluateOnNewDocument(`${standIn}(${JSON.stringify(how)})`);
    await page.goto(pathToFileURL(path.resolve(file)).href);
    page.errors = errors;
    page.requests = requests;
    return page;
}

// Clicks a button and waits for the action to end; a message box on the
// way is read and confirmed. Resolves to the unit identity shown and the
// message, or null. An action that never starts (a cancelled chooser) ends
// when the page has had a moment to react.
export async function click(page, id) {
    const runs = await page.evaluate(() => Number(document.body.dataset.runs || 0));
    await page.click(`#${id}`);
    const started = await page.waitForFunction(
        () => document.querySelector('button').disabled ||
              document.getElementById('message').open, {timeout: 1000})
        .then(() => true, () => false);
    let message = null;
    if (started) {
        await page.waitForFunction(
            n => document.getElementById('message').open || Number(document.body.dataset.runs) > n,
            {timeout: 20000}, runs);
        message = await page.evaluate(() => {
            const box = document.getElementById('message');
            if (!box.open) return null;
            const text = id => document.getElementById(id).textContent;
            return {title: text('message-title'), text: text('message-text'),
                    detail: document.getElementById('message-details').hidden ? '' : text('message-detail'),
                    icon: box.className};
        });
        if (message) await page.click('#message-ok');
        await page.waitForFunction(n => Number(document.body.dataset.runs) > n, {timeout: 20000}, runs);
    }
    const unitid = await page.$eval('#unitid', e => e.textContent);
    return {unitid, message};
}

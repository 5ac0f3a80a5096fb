// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the page: it draws the windows from the layout the
// program sends, forwards the user's events to the program in the Worker
// (worker.js), and does what only a browser window can: the port chooser,
// the file input, downloads, printing, the wake lock. What an event does is
// the program's; nothing here decides it.
'use strict';

const $ = id => document.getElementById(id);
const make = (tag, props = {}) => Object.assign(document.createElement(tag), props);

// Events sent to the program, events it has dealt with, and input that
// waits for the program's start, for whoever waits for the page to be idle
// (the tests, the benchmark).
const progress = (self.srsdiagPage = {sent: 0, done: 0, queued: 0});
let core = null; // the program's Worker, once the page has read it
function send(event) {
    event.seq = ++progress.sent;
    core.postMessage(event);
}
const reply = value => core.postMessage({reply: value});

let texts = {};
// The program works, or has not started yet: input to its windows is dropped.
let held = true;
let reportActions = false;
const settingsKey = 'srsdiag.settings';
let releaseSettings = () => {}; // ends the hold of the settings lock

// The faces: the table's own first, then sans faces of about its widths
// that browsers on Windows, macOS and Linux have.
const fallbacks = ['Tahoma', 'Microsoft Sans Serif', 'Geneva', 'DejaVu Sans Condensed',
                   'Liberation Sans', 'Arial', 'sans-serif'];
function fontOf(face) {
    const stack = [face.family, ...fallbacks.filter(f => f !== face.family)];
    return `${face.bold ? 'bold ' : ''}11px ${stack.map(f => f.includes(' ') ? `"${f}"` : f).join(', ')}`;
}

function frame(desc, tool) {
    const outer = make('div', {id: desc.name, className: tool ? 'frame tool' : 'frame'});
    const title = make('div', {className: 'title'});
    if (!tool) title.append(make('span', {className: 'icon', innerHTML: iconSvg}),
                            make('span', {className: 'caption', textContent: desc.caption}));
    const client = make('div', {className: 'client'});
    client.style.width = `${desc.width}px`;
    client.style.height = `${desc.height}px`;
    outer.append(title, client);
    return outer;
}

// The program's icon, which the page carries as SVG text: the window's
// title bar shows it, and so does the browser's tab.
const iconUrl = `data:image/svg+xml,${encodeURIComponent($('srsdiag-icon').textContent.trim())}`;
const iconSvg = `<img src="${iconUrl}" width="16" height="16" alt="">`;
function showFavicon() {
    document.head.append(make('link', {rel: 'icon', type: 'image/svg+xml', href: iconUrl}));
}

// The tab names the program as well as the window's caption.
const tabTitle = caption => (caption ? `${caption} - srsdiag` : 'srsdiag');

const placeholder = text => make('option', {textContent: text, value: '', selected: true, hidden: true});

function control(c) {
    let e;
    switch (c.kind) {
    case 'Memo':
        e = make('textarea', {readOnly: true, spellcheck: false});
        e.value = c.text;
        break;
    case 'Button':
        e = make('button', {type: 'button', textContent: c.text});
        break;
    case 'GroupBox':
        e = make('div', {className: 'groupbox'});
        if (c.text) {
            e.classList.add('captioned');
            e.append(make('span', {className: 'caption', textContent: c.text}));
        }
        break;
    case 'Label':
        e = make('span', {className: 'label', textContent: c.text});
        break;
    case 'Edit':
        e = make('input', {type: 'text', value: c.text, spellcheck: false});
        break;
    case 'ComboBox':
        // Only an item picked from the list is a choice: until the user
        // picks one, the box shows the text that stood in it, as no item.
        e = make('select');
        e.append(placeholder(c.text));
        break;
    default:
        e = make('div', {className: 'progress', role: 'progressbar'});
        e.append(make('div', {className: 'fill'}));
        setProgress(e, 0, 1);
    }
    e.id = c.name;
    e.classList.add('control');
    if (c.kind === 'Button' || c.kind === 'Label' || c.kind === 'GroupBox') e.classList.add(c.kind.toLowerCase());
    e.style.left = `${c.left}px`;
    e.style.top = `${c.top}px`;
    e.style.height = `${c.height}px`;
    // A label is as wide as its text.
    if (c.kind !== 'Label') e.style.width = `${c.width}px`;
    e.style.font = fontOf(c.face);
    // A control without a hint of its own shows none, not its parent's.
    setHint(e, c.hint);
    e.tabIndex = -1;
    return e;
}

function setProgress(bar, position, maximum) {
    bar.firstChild.style.width = `${(100 * position) / maximum}%`;
    bar.setAttribute('aria-valuemax', maximum);
    bar.setAttribute('aria-valuenow', position);
}

function setLabel(label, text) {
    label.textContent = text;
    label.style.width = text ? '' : `${emptyLabelWidth}px`;
    showWholeText(label);
}

// A label ends at its group box's edge: a longer text is cut short with an
// ellipsis there, and the whole of it is the label's hint.
function fitLabel(label, c, box) {
    label.style.maxWidth = `${box.width - c.left - labelMargin}px`;
    label.classList.add('fitted');
}
const labelMargin = 4; // the box's etched edge and a gap before it
function showWholeText(label) {
    const cut = label.classList.contains('fitted') && label.scrollWidth > label.clientWidth;
    label.title = cut ? label.textContent : label.dataset.hint;
}
function setHint(e, text) {
    e.dataset.hint = text;
    if (e.classList.contains('label')) showWholeText(e);
    else e.title = text;
}

let emptyLabelWidth = 0;
// The controls' and the windows' names, as the layout gives them.
let names = {};
// What finds either window's element.
let framesSelector = '';
let reportLines = [];
// The laid-out controls, in table order: [row, element].
const laidOut = [];

function build(layout) {
    document.title = layout.main.caption;
    texts = layout.texts;
    names = layout.names;
    framesSelector = `#${names.main}, #${names.wait}`;
    emptyLabelWidth = layout.emptyLabelWidth;
    const main = frame(layout.main, false), wait = frame(layout.wait, true);
    wait.hidden = true;
    wait.style.left = `${layout.waitOffset[0]}px`;
    wait.style.top = `${layout.waitOffset[1]}px`;
    const parents = {[layout.main.name]: main.querySelector('.client'), [layout.wait.name]: wait.lastChild};
    const boxes = {};
    for (const c of layout.controls) {
        const e = control(c);
        laidOut.push([c, e]);
        parents[c.parent].append(e);
        if (c.kind === 'GroupBox') {
            parents[c.name] = e;
            boxes[c.name] = c;
        }
        if (c.kind === 'Label' && boxes[c.parent]) fitLabel(e, c, boxes[c.parent]);
        if (c.kind === 'Label' && !c.text) setLabel(e, '');
    }
    $('desktop').append(main, wait);
    for (const desc of [layout.main, layout.wait])
        desc.tabChain.forEach((name, i) => {
            $(name).tabIndex = i + 1;
        });
    const years = $(names.year);
    for (const y of layout.years) years.append(make('option', {textContent: y}));
    wire();
}

// The index of the item the user picked, -1 for none.
const picked = select => select.selectedIndex - 1;

function wire() {
    $(names.readId).onclick = () => send({event: 'click', name: names.readId});
    $(names.readFaults).onclick = () => send({event: 'click', name: names.readFaults, model: picked($(names.model))});
    $(names.flash).onclick = () => send({event: 'click', name: names.flash, file: $(names.romFile).value});
    $(names.year).onchange = () => send({event: 'year', index: picked($(names.year))});
    $(names.openFile).onclick = () => $('OpenDialog').click();
    $('OpenDialog').onchange = () => {
        const file = $('OpenDialog').files[0];
        $('OpenDialog').value = '';
        if (file) send({event: 'file', file});
    };
}

// --- what the program shows

const draw = {
    caption(m) {
        document.querySelector(`#${names.main} > .title .caption`).textContent = m.text;
        document.title = tabTitle(m.text);
    },
    text(m) {
        const e = $(m.id);
        if (e.tagName === 'INPUT') e.value = m.text;
        else setLabel(e, m.text);
    },
    clear(m) {
        reportLines = [];
        $(m.id).value = '';
    },
    line(m) {
        reportLines.push(m.text);
        $(m.id).value = reportLines.join('\n');
    },
    items(m) {
        // The list is replaced; the text standing in the box stays, picked by no one.
        const box = $(m.id);
        const standing = box.options[box.selectedIndex]?.textContent ?? '';
        box.replaceChildren(placeholder(standing), ...m.items.map(t => make('option', {textContent: t})));
    },
    enable(m) {
        for (const id of m.ids) $(id).disabled = !m.enabled;
    },
    progress(m) {
        setProgress($(m.id), m.position, m.maximum);
    },
    'report-actions'(m) {
        reportActions = m.enabled;
    },
    wait(m) {
        $(names.wait).hidden = !m.shown;
    },
    hold(m) {
        held = m.hold;
        $(names.main).ariaBusy = held;
    },
    // The language changed: the controls' own texts and hints, and the
    // page's words. What the program shows in them comes anew by itself.
    language(m) {
        document.documentElement.lang = m.language;
        texts = m.texts;
        for (const notice of document.querySelectorAll('.notice')) {
            notice.querySelector('.text').textContent = texts[notice.dataset.text];
            notice.querySelector('.close').title = texts.close;
            notice.querySelector('.close').setAttribute('aria-label', texts.close);
        }
        m.controls.forEach(({name, parent, text, hint}, i) => {
            const [c, e] = laidOut[i];
            if (c.name !== name || c.parent !== parent) return;
            setHint(e, hint);
            if (!c.text) return; // the program's, not the table's
            if (c.kind === 'Button') e.textContent = text;
            else if (c.kind === 'GroupBox') e.querySelector('.caption').textContent = text;
            else if (c.kind === 'Label') setLabel(e, text);
        });
        fitScreen(); // the lines' new words take another height
    },
    message: showMessage,
    save: askSaveName,
    menu: m => showWindowMenu(m.ports, m.languages, m.check, m.about),
    'report-menu': m => showReportMenu(m.entries),
    download(m) {
        const a = make('a', {download: m.name, href: URL.createObjectURL(new Blob([m.bytes]))});
        self.srsdiagDownloads?.push({name: m.name, bytes: m.bytes});
        a.click();
        setTimeout(() => URL.revokeObjectURL(a.href), 60000);
    },
    print(m) {
        $('print-area').textContent = m.text;
        const title = document.title;
        document.title = m.title;
        window.print();
        document.title = title;
    },
    // A save in two tabs at once: each reads the kept text under the lock
    // and keeps it with its one change before the other reads.
    'settings-lock'() {
        const take = done => {
            releaseSettings = done;
            reply(kept());
        };
        if (navigator.locks) navigator.locks.request(settingsKey, () => new Promise(take));
        else take(() => {});
    },
    'keep-settings'(m) {
        try {
            localStorage.setItem(settingsKey, m.text);
        } catch (e) {
            // storage refused: the choice lasts for this visit
        }
        releaseSettings();
        releaseSettings = () => {};
    },
    'wake-lock': m => wakeLock(m.held),
    hint(m) {
        $(m.id).title = m.text;
    },
};

function startProgram() {
    core = new Worker(URL.createObjectURL(new Blob([$('srsdiag-core').textContent], {type: 'text/javascript'})));
    core.onmessage = event => {
        const m = event.data;
        if (m.done === undefined) draw[m.ui]?.(m);
        else {
            progress.done = Math.max(progress.done, m.done);
            // In the page too, where a watcher sees it change.
            document.body.dataset.done = progress.done;
            if (m.done === 1) {
                draw.hold({hold: false});
                started();
            } else {
                playBack();
            }
            offerNewVersion();
        }
    };
    // A Worker that failed ends what it did, so that the page never hangs.
    core.onerror = e => {
        console.error(`srsdiag: ${e.message}`);
        draw.hold({hold: false});
        progress.done = progress.sent;
        document.body.dataset.done = progress.done;
        startFailed();
    };
    const where = browserAndSystem(navigator.userAgent, navigator.userAgentData);
    send({event: 'start', browser: where.browser, system: where.system, serial: ways.serial, usb: ways.usb,
          settings: kept(), languages: [...(navigator.languages ?? [navigator.language])]});
}

// --- the line above the window

// A line in the window's face above it, which the user may close: what the
// page has to say once, at its start, that is no answer to anything done.
// key: its text among the page's words.
function showNotice(id, key) {
    const notice = make('div', {id, className: 'notice', role: 'status'});
    notice.dataset.text = key;
    const close = make('button', {type: 'button', className: 'close', textContent: '\u2715',
                                  title: texts.close});
    close.setAttribute('aria-label', texts.close);
    close.onclick = () => {
        notice.remove();
        fitScreen();
    };
    notice.append(make('span', {className: 'icon'}), make('span', {className: 'text', textContent: texts[key]}),
                  close);
    $('notices').append(notice);
}

// A browser without Web Serial reaches no real cable: the page says so,
// and where the demo cable is, before the user tries. On a touch screen
// the page says what a phone must not do during an update, and, while it
// is upright, that turning it gives the window more room (page.html hides
// that line otherwise).
function notices() {
    if (!ways.serial && !ways.usb) showNotice('notice', 'noWebSerialNotice');
    if (touchScreen.matches) {
        showNotice('phone-notice', 'phoneNotice');
        showNotice('turn-notice', 'turnNotice');
    }
}

// --- dialogs

// A modal box that answers once, through done, whether a button or Escape
// ends it. A hidden page fires no 'close' event until it is shown again, so
// a button ends the box itself rather than wait for that event.
function dialog(className, title, done) {
    const box = make('dialog', {className});
    const bar = make('div', {className: 'title', textContent: title});
    box.append(bar);
    document.body.append(box);
    let ended = false;
    box.end = () => {
        if (ended) return;
        ended = true;
        if (box.open) box.close();
        box.remove();
        done();
    };
    box.addEventListener('close', box.end);
    return box;
}

function buttons(...list) {
    const row = make('div', {className: 'buttons'});
    row.append(...list.map(([text, click]) => {
        const b = make('button', {type: 'button', textContent: text, className: 'control'});
        b.onclick = click;
        return b;
    }));
    return row;
}

// A message box: title, icon, the text with each '\r' a line break, the
// detail on request, and OK. The program waits until it is confirmed.
function showMessage(m) {
    const box = dialog(`message ${m.icon}`, m.title, () => reply(true));
    box.id = 'message';
    const body = make('div', {className: 'body'});
    body.append(make('div', {className: 'icon'}),
                make('div', {className: 'text', textContent: m.text.replaceAll('\r', '\n')}));
    box.append(body);
    if (m.detail) {
        const more = make('details');
        more.append(make('summary', {textContent: texts.details}), make('pre', {textContent: m.detail}));
        box.append(more);
    }
    box.append(buttons([texts.ok, () => box.end()]));
    box.showModal();
    box.querySelector('.buttons button').focus();
}

// Where to save: a name, the type offered by its suffix. null when cancelled.
function askSaveName(m) {
    let answer = null;
    const box = dialog('save', m.title, () => reply(answer));
    box.id = 'save';
    const name = make('input', {type: 'text', value: m.offered, id: 'save-name'});
    const type = make('select', {id: 'save-type'});
    for (const t of m.types) type.append(make('option', {textContent: t.label, value: t.suffix}));
    const suffixes = m.types.map(t => t.suffix);
    type.value = suffixes.find(s => m.offered.endsWith(s)) ?? suffixes[0];
    type.onchange = () => {
        const old = suffixes.find(s => name.value.endsWith(s));
        if (old) name.value = name.value.slice(0, -old.length) + type.value;
    };
    const labelled = (text, field) => {
        const l = make('label', {textContent: text});
        l.append(field);
        return l;
    };
    const row = buttons([texts.save, () => {
        answer = name.value;
        box.end();
    }], [texts.cancel, () => box.end()]);
    // Enter in the name saves, as the Save button does; Escape cancels the
    // box itself.
    name.addEventListener('keydown', e => {
        if (e.key !== 'Enter' || e.isComposing) return;
        e.preventDefault();
        row.firstChild.click();
    });
    box.append(labelled(texts.fileName, name), labelled(texts.fileType, type),
               make('div', {className: 'body'}), row);
    box.showModal();
    name.focus();
}

// --- menus

let openMenu = null, menuOpener = null;
const still = {preventScroll: true}; // a menu's focus moves no page
// Focus goes back to where the menu was opened from, as a window's does.
function closeMenu() {
    const focused = openMenu?.contains(document.activeElement);
    openMenu?.remove();
    openMenu = null;
    if (focused) menuOpener?.focus(still);
}

function menu(entries, x, y) {
    const list = make('div', {className: 'menu', role: 'menu', tabIndex: -1});
    for (const entry of entries) {
        if (!entry) {
            list.append(make('hr'));
            continue;
        }
        const item = make('div', {role: 'menuitem', textContent: entry.label, tabIndex: -1});
        if (entry.id) item.id = entry.id;
        item.setAttribute('aria-disabled', entry.enabled === false);
        if (entry.checked !== undefined) item.setAttribute('aria-checked', entry.checked);
        if (entry.sub) {
            item.classList.add('sub');
            item.setAttribute('aria-haspopup', 'menu');
            const open = () => {
                list.querySelector('.menu')?.remove();
                list.querySelectorAll('.open').forEach(o => o.classList.remove('open'));
                item.classList.add('open');
                const r = item.getBoundingClientRect();
                const sub = menu(entry.sub, r.right, r.top);
                list.append(sub);
                // Where there is no room on the right, it opens to the left.
                fitMenu(sub, r.left);
                return sub;
            };
            item.openSub = open;
            // A finger opens it by its tap alone: the mouse events a touch
            // also sends would open it first, and on a narrow screen, where
            // it covers its own entry, the tap's click would then choose
            // whatever entry of it lies under the finger.
            item.onpointerenter = e => {
                if (e.pointerType !== 'mouse') return;
                open();
                item.focus(still);
            };
            item.onclick = e => {
                e.stopPropagation();
                open();
            };
        } else {
            item.onclick = e => {
                e.stopPropagation();
                if (entry.enabled === false) return;
                closeMenu();
                entry.run();
            };
            item.onmouseenter = () => item.focus(still);
        }
        list.append(item);
    }
    list.style.left = `${x}px`;
    list.style.top = `${y}px`;
    list.addEventListener('keydown', e => menuKey(list, e));
    return list;
}

// A menu stays inside the window: moved left or up as far as it must, or,
// for a submenu, put at the left of its entry (flipLeft) when it has no
// room on the right.
function fitMenu(list, flipLeft) {
    const r = list.getBoundingClientRect();
    const width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
    if (r.right > width)
        list.style.left = `${Math.max(0, flipLeft !== undefined && flipLeft - r.width >= 0 ? flipLeft - r.width
                                                                                           : width - r.width)}px`;
    if (r.bottom > height) list.style.top = `${Math.max(0, height - r.height)}px`;
    if (r.left < 0) list.style.left = '0px';
    if (r.top < 0) list.style.top = '0px';
}

// The menu's keys: the arrows move among the entries that can be chosen,
// Enter or Space chooses (as a click does), the right arrow opens a
// submenu, and the left arrow or Escape closes it; Escape or Tab closes the
// menu itself.
function menuKey(list, e) {
    if (e.target.closest('.menu') !== list) return; // a submenu's own
    const items = [...list.children].filter(i => i.getAttribute('role') === 'menuitem' &&
                                                 i.getAttribute('aria-disabled') !== 'true');
    const at = items.indexOf(e.target);
    const sub = list.parentElement?.closest('.menu') ? list : null;
    const move = step => (at < 0 ? items[step > 0 ? 0 : items.length - 1]
                                 : items[(at + step + items.length) % items.length]);
    switch (e.key) {
    case 'ArrowDown':
    case 'ArrowUp':
        if (items.length) move(e.key === 'ArrowDown' ? 1 : -1).focus(still);
        break;
    case 'Home':
    case 'End':
        items[e.key === 'Home' ? 0 : items.length - 1]?.focus(still);
        break;
    case 'Enter':
    case ' ':
    case 'ArrowRight':
        if (e.target.openSub) focusFirst(e.target.openSub());
        else if (e.key !== 'ArrowRight' && at >= 0) e.target.click();
        break;
    case 'ArrowLeft':
    case 'Escape':
        if (sub) {
            const owner = [...sub.parentElement.children].find(i => i.classList.contains('open'));
            owner?.classList.remove('open');
            sub.remove();
            owner?.focus(still);
        } else if (e.key === 'Escape') {
            closeMenu();
        }
        break;
    case 'Tab':
        closeMenu();
        break;
    default:
        return;
    }
    e.preventDefault();
    e.stopPropagation();
}
function focusFirst(list) {
    const first = [...list.children].find(i => i.getAttribute('role') === 'menuitem' &&
                                               i.getAttribute('aria-disabled') !== 'true');
    (first ?? list).focus(still);
}

// byKey: opened from the keyboard, which then is on its first entry.
let menuAt = [0, 0], menuByKey = false;
function popup(entries, x, y, byKey) {
    closeMenu();
    menuOpener = document.activeElement;
    openMenu = menu(entries, x, y);
    document.body.append(openMenu);
    fitMenu(openMenu);
    if (byKey) focusFirst(openMenu);
    else openMenu.focus(still);
}

// The window's menu: the cable's port, the language, then the connection
// check and About.
function showWindowMenu(ports, languages, check, about) {
    const entries = ports.map(p => ({
        label: p.label,
        checked: p.command ? undefined : p.checked,
        enabled: p.enabled,
        run: p.command === 'request-usb' ? requestUsbPort
             : p.command ? requestPort : () => send({event: 'port', value: p.value}),
    }));
    const choices = languages.map(l => ({
        label: l.label,
        checked: l.checked,
        enabled: l.enabled,
        run: () => send({event: 'language', value: l.value}),
    }));
    popup([{label: texts.portMenu, id: 'menu-port', sub: entries},
           {label: texts.languageMenu, id: 'menu-language', sub: choices}, null,
           {label: check.label, id: 'menu-check', enabled: check.enabled, run: () => send({event: 'check'})},
           {label: about.label, id: 'menu-about', enabled: about.enabled, run: () => send({event: 'about'})}],
          ...menuAt, menuByKey);
}

// The ways to a cable in this browser. Web Serial drives every chip on a
// desktop; on Android it drives only CDC-ACM and Bluetooth adapters, if
// any, so there the page's own drivers take the vendors' chips through
// WebUSB, as they do wherever there is WebUSB but no Web Serial.
const android = /Android/.test(navigator.userAgent) || navigator.userAgentData?.platform === 'Android';
const ways = {serial: 'serial' in navigator, usb: 'usb' in navigator && (!('serial' in navigator) || android)};

// Bluetooth serial adapters: the Serial Port Profile's service class.
const sppServiceClass = '00001101-0000-1000-8000-00805f9b34fb';

// The browser's own chooser; the program is told which granted port it was,
// or that none was chosen (cancelled, or nothing to choose), for its help.
async function requestPort() {
    let port;
    try {
        port = await navigator.serial.requestPort({allowedBluetoothServiceClassIds: [sppServiceClass]});
    } catch (e) {
        if (e?.name === 'NotFoundError') send({event: 'no-port'});
        return;
    }
    send({event: 'granted', index: (await navigator.serial.getPorts()).indexOf(port)});
}

// The USB serial chips the page's drivers take (the chip table), by
// vendor and product id, and any CDC-ACM port: the driver's family, '' for
// none.
const usbChips = JSON.parse($('srsdiag-chips').textContent);
function familyOf(device) {
    const chip = usbChips.chips.find(c => c.vid === device.vendorId && c.pid === device.productId);
    if (chip) return chip.family;
    const acm = (device.configuration ? [device.configuration] : device.configurations).some(
        c => c.interfaces.some(i => i.alternates.some(a => a.interfaceClass === 2 && a.interfaceSubclass === 2)));
    return acm ? usbChips.cdcAcm.family : '';
}

// The browser's chooser of USB devices, showing the makers' devices whose
// chips the page drives, and CDC-ACM ones where Web Serial cannot take
// them. A device of a known maker whose product no driver knows is told of
// by its ids.
async function requestUsbPort() {
    const vendors = new Set(usbChips.chips.map(c => c.vid));
    const filters = [...vendors].map(vendorId => ({vendorId}));
    if (!ways.serial) filters.push({classCode: 2});
    let device;
    try {
        device = await navigator.usb.requestDevice({filters});
    } catch (e) {
        // Closed without a choice, as Web Serial's chooser can be.
        if (e?.name === 'NotFoundError') send({event: 'no-port'});
        return;
    }
    if (!familyOf(device)) {
        const hex = n => n.toString(16).padStart(4, '0');
        send({event: 'unknown-adapter', ids: `${hex(device.vendorId)}:${hex(device.productId)}`});
        return;
    }
    const before = ways.serial ? (await navigator.serial.getPorts()).length : 0;
    send({event: 'granted', index: before + (await navigator.usb.getDevices()).indexOf(device)});
}

// The report's menu as the program gives it: Copy, as on the desktop, then
// the report's own entries; each but Copy is the event that it sends.
function showReportMenu(entries) {
    const list = [];
    for (const e of entries) {
        if (e.groupStart) list.push(null);
        list.push({label: e.label, id: e.command === 'copy' ? 'menu-copy' : undefined, enabled: e.enabled,
                   run: e.command === 'copy' ? copyReportSelection : () => send({event: e.command})});
    }
    popup(list, ...menuAt, menuByKey);
}

// The report area's selected text to the clipboard, as the browser's own
// Copy does it; the clipboard's interface where that is refused.
function copyReportSelection() {
    const area = $(names.report);
    area.focus();
    const text = area.value.slice(area.selectionStart, area.selectionEnd);
    let copied = false;
    try {
        copied = document.execCommand('copy');
    } catch (e) {
        // not in this browser
    }
    if (!copied) navigator.clipboard?.writeText(text).catch(() => {});
}

// The context-menu key and Shift+F10 ask for the menu of the control with
// the focus, or of the window where none of its controls has it, as a right
// click there would: the same event, so that it waits or is dropped as a
// click is while the program works or starts. The browser's own event for
// the key (some fire it at the key's release) is left unanswered.
let keyMenu = false; // a menu was asked for by the key now pressed
window.addEventListener('keydown', e => {
    keyMenu = false;
    if (e.key !== 'ContextMenu' && !(e.shiftKey && e.key === 'F10')) return;
    if (e.target.closest?.('dialog, .menu')) return;
    const focused = document.activeElement?.closest?.(`#${names.main} .control, #${names.wait} .control`);
    if (focused?.matches('input, select')) return; // their own menus
    e.preventDefault();
    keyMenu = true;
    const at = focused ?? $(names.main).querySelector('.client');
    const r = at.getBoundingClientRect();
    at.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: true,
                                                    clientX: Math.max(0, r.left) + 4,
                                                    clientY: Math.max(0, r.top) + 4}));
}, {capture: true});
window.addEventListener('pointerdown', () => {
    keyMenu = false;
}, {capture: true});

// A right click on the window's background, a label or a group box gives
// the window's menu, on the report area the report's; other controls keep
// their own. From the keyboard, a button or the bar gives the window's menu
// too.
document.addEventListener('contextmenu', e => {
    const byKey = keyMenu && !e.isTrusted;
    if (keyMenu && e.isTrusted) {
        e.preventDefault();
        return;
    }
    if (!e.target.closest?.(framesSelector)) return;
    e.preventDefault();
    if (e.target.id === names.report) {
        menuAt = [e.clientX, e.clientY];
        menuByKey = byKey;
        const area = e.target;
        send({event: 'report-menu', selection: area.selectionStart !== area.selectionEnd,
              text: area.value !== ''});
    } else if (!e.target.closest(byKey ? `#${names.wait}, input, select`
                                     : `#${names.wait}, button, input, select, .progress`)) {
        menuAt = [e.clientX, e.clientY];
        menuByKey = byKey;
        send({event: 'menu'});
    }
});
document.addEventListener('click', closeMenu);
document.addEventListener('keydown', e => {
    if (e.key === 'Escape') closeMenu();
    // The report's keys, as on the desktop.
    if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === 's' || e.key === 'p')) {
        e.preventDefault();
        if (!held && reportActions) send({event: e.key === 's' ? 'save-report' : 'print'});
    }
});

// --- touch screens

// On a touch screen the window keeps its layout and is scaled to fit the
// browser's window, with the lines that stand above it on a desktop below
// it, or beside it where a turned phone has room there. The report's text
// is never shown smaller than 12 CSS pixels (the size below which text
// counts as too small to read on a phone), so it is made larger in the
// window's own pixels as the window is scaled down. The browser's pinch
// zoom stays as it is.
const touchScreen = matchMedia('(pointer: coarse)');
const legible = 12;
function fitScreen() {
    const root = document.documentElement, desktop = $('desktop'), screen = $('screen'), lines = $('notices');
    const report = $(names.report);
    const on = touchScreen.matches;
    root.classList.toggle('touch', on);
    desktop.style.zoom = '';
    screen.classList.remove('side');
    report.style.fontSize = report.style.lineHeight = '';
    const frame = $(names.main).offsetWidth;
    lines.style.width = on ? '' : `${frame}px`;
    if (!on) return;
    const gap = 4;
    const room = {width: root.clientWidth - 2 * gap, height: root.clientHeight - 2 * gap};
    const size = {width: desktop.offsetWidth, height: desktop.offsetHeight};
    let scale = Math.min(room.width / size.width, room.height / size.height);
    const beside = room.width - scale * size.width - gap;
    if ([...lines.children].some(n => n.checkVisibility())) {
        if (beside >= 160) {
            screen.classList.add('side');
            lines.style.width = `${beside}px`;
        } else {
            lines.style.width = `${room.width}px`;
            scale = Math.min(scale, (room.height - lines.offsetHeight - gap) / size.height);
        }
    }
    desktop.style.zoom = Math.min(scale, 2);
    // As the browser keeps it, which rounds it.
    const font = Math.max(11, Math.ceil((legible / Number(desktop.style.zoom)) * 100) / 100);
    report.style.fontSize = `${font}px`;
    report.style.lineHeight = `${Math.round((font * 13) / 11)}px`;
}
window.addEventListener('resize', () => fitScreen());
touchScreen.addEventListener('change', () => fitScreen());

// A long press by touch or pen stands for the right click, as the same
// event, so that the page's menus answer it as they answer the mouse; it
// also shows the hint that a pointer resting there would. The click that
// ends it, and the browser's own long-press menu, are swallowed: a long
// press on a button never presses it.
const longPressMs = 500, pressSlop = 10;
let touchPress = null; // {id, x, y, target, timer}: a press that may become long
let pressedLong = false; // the gesture under way was a long press
function endPress() {
    clearTimeout(touchPress?.timer);
    touchPress = null;
}
function longPress() {
    const {target, x, y} = touchPress;
    endPress();
    pressedLong = true;
    showHint(target);
    target.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: true, composed: true,
                                                        view: window, clientX: x, clientY: y}));
}
window.addEventListener('pointerdown', e => {
    endPress();
    pressedLong = false;
    hideHint();
    if (e.pointerType === 'mouse' || !e.isPrimary) return;
    touchPress = {id: e.pointerId, x: e.clientX, y: e.clientY, target: e.target,
                  timer: setTimeout(longPress, longPressMs)};
}, {capture: true});
window.addEventListener('pointermove', e => {
    if (touchPress?.id === e.pointerId && Math.hypot(e.clientX - touchPress.x, e.clientY - touchPress.y) > pressSlop)
        endPress();
}, {capture: true});
for (const type of ['pointerup', 'pointercancel'])
    window.addEventListener(type, e => {
        if (touchPress?.id === e.pointerId) endPress();
    }, {capture: true});
window.addEventListener('click', e => {
    if (!pressedLong || !e.isTrusted) return;
    pressedLong = false;
    e.preventDefault();
    e.stopImmediatePropagation();
}, {capture: true});
window.addEventListener('contextmenu', e => {
    if (!e.isTrusted || !(touchPress || pressedLong)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (touchPress) longPress();
}, {capture: true});
window.addEventListener('keydown', hideHint, {capture: true});

// A control's hint in a box below it (above where there is no room), as
// hovering shows it: the nearest hint of the control or what holds it.
function showHint(target) {
    hideHint();
    const owner = target.closest?.('[title]');
    if (!owner?.title || !owner.closest(framesSelector)) return;
    const hint = make('div', {id: 'hint', role: 'tooltip', textContent: owner.title});
    document.body.append(hint);
    const r = owner.getBoundingClientRect(), h = hint.getBoundingClientRect();
    const width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
    const top = r.bottom + 4 + h.height <= height ? r.bottom + 4 : Math.max(0, r.top - 4 - h.height);
    hint.style.left = `${Math.max(0, Math.min(r.left, width - h.width))}px`;
    hint.style.top = `${top}px`;
}
function hideHint() {
    $('hint')?.remove();
}

// While the program works, input aimed at its windows is dropped, and the
// page refuses to be closed or reloaded: the cable may be half way through
// an update.
for (const type of ['mousedown', 'mouseup', 'click', 'dblclick', 'keydown', 'keyup', 'keypress',
                    'contextmenu', 'wheel', 'input', 'change', 'pointerdown'])
    window.addEventListener(type, e => {
        if (queueForStart(e)) return;
        if (held && e.target.closest?.(framesSelector)) {
            e.preventDefault();
            e.stopImmediatePropagation();
        }
    }, {capture: true, passive: false});
window.addEventListener('beforeunload', e => {
    if (!held) return;
    e.preventDefault();
    e.returnValue = '';
});

// --- the start

// The window is drawn at once, but the program takes seconds to start on a
// slow machine. Until it has, the page looks busy (the root's data-state,
// page.html) and the clicks, right clicks and keys given to its windows wait
// in order; once it has started they are played back, each when the program
// is done with the one before, as a desktop program takes the input that
// came while it started. Input that comes during the playback joins the
// end of the queue.
let starting = true, replaying = false;
const pending = [];

// The browser's own keys stay the browser's: reload, tabs, zoom, its tools.
const browsersKey = e => ((e.ctrlKey || e.metaKey || e.altKey) && !/^[sp]$/i.test(e.key)) ||
                         /^F([1-9]|1[12])$/.test(e.key);

// Input for the windows: aimed at them, or a key while nothing has the focus.
function forWindows(e) {
    const key = e.type.startsWith('key');
    if (key && browsersKey(e)) return false;
    const t = e.target;
    return Boolean(t.closest?.(framesSelector)) ||
           (key && (t === document.body || t === document.documentElement));
}

// In the capture phase: an event that must wait is kept if it is a click, a
// right click or a key press, and the rest of its gesture is swallowed.
function queueForStart(e) {
    if (replaying || (!starting && pending.length === 0) || !forWindows(e)) return false;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (e.type === 'click' || e.type === 'contextmenu' || e.type === 'keydown') {
        const {clientX, clientY, screenX, screenY, button, buttons, key, code, location, repeat,
               ctrlKey, shiftKey, altKey, metaKey} = e;
        pending.push({type: e.type, target: e.target,
                      init: {clientX, clientY, screenX, screenY, button, buttons, key, code, location, repeat,
                             ctrlKey, shiftKey, altKey, metaKey}});
        progress.queued = pending.length;
    }
    return true;
}

function started() {
    starting = false;
    document.documentElement.dataset.state = 'ready';
    playBack();
}

// A program that did not start takes nothing of what waited.
function startFailed() {
    starting = false;
    pending.length = progress.queued = 0;
    document.documentElement.dataset.state = 'failed';
}

// Plays back what waited while the program is idle: an event that makes it
// work, or ask the user, lets the next wait until it is done.
function playBack() {
    while (!starting && pending.length > 0 && !held && progress.done >= progress.sent &&
           !document.querySelector('dialog[open]')) {
        const queued = pending.shift();
        progress.queued = pending.length;
        replaying = true;
        try {
            replay(queued);
        } finally {
            replaying = false;
        }
    }
}

// A key goes to what has the focus now, a click where it was given; what
// the browser itself does with them follows when no one took them.
function replay({type, target, init}) {
    const options = {...init, bubbles: true, cancelable: true, composed: true, view: window};
    if (type === 'keydown') {
        const at = document.activeElement ?? document.body;
        if (at.dispatchEvent(new KeyboardEvent(type, options))) keyDefault(at, init);
        return;
    }
    if (!target.isConnected || target.disabled) return;
    pressFocus(target);
    target.dispatchEvent(new MouseEvent(type, options));
}

// A press gives the focus to what takes it, and takes it from the rest.
function pressFocus(target) {
    const focusable = target.closest('[tabindex]');
    if (focusable) focusable.focus();
    else document.activeElement?.blur?.();
}

// Tab steps through the windows' tab order; Enter and Space press a button.
function keyDefault(at, {key, shiftKey, ctrlKey, altKey, metaKey}) {
    if (ctrlKey || altKey || metaKey) return;
    if (key === 'Tab') stepFocus(at, shiftKey ? -1 : 1);
    else if ((key === 'Enter' || key === ' ') && at.tagName === 'BUTTON') at.click();
}

function stepFocus(at, step) {
    const chain = [...document.querySelectorAll(`#${names.main} [tabindex], #${names.wait} [tabindex]`)]
                      .filter(e => e.tabIndex > 0 && !e.disabled && e.checkVisibility())
                      .sort((a, b) => a.tabIndex - b.tabIndex);
    if (chain.length === 0) return;
    const i = chain.indexOf(at);
    const next = i < 0 ? (step > 0 ? 0 : chain.length - 1) : (i + step + chain.length) % chain.length;
    chain[next].focus();
}

// The screen stays on during an update; the browser lets a page hold the
// lock only while it is shown, so it is asked for again when it is.
let wakeWanted = false, wakeSentinel = null;
async function wakeLock(wanted) {
    wakeWanted = wanted;
    if (!wanted) {
        await wakeSentinel?.release().catch(() => {});
        wakeSentinel = null;
    } else if (!wakeSentinel && navigator.wakeLock && document.visibilityState === 'visible') {
        wakeSentinel = await navigator.wakeLock.request('screen').catch(() => null);
        wakeSentinel?.addEventListener('release', () => {
            wakeSentinel = null;
        });
        if (!wakeWanted) wakeLock(false);
    }
}
document.addEventListener('visibilitychange', () => {
    if (wakeWanted) wakeLock(true);
});

// The browser and the system it runs on, as the support log's header names
// them: {browser: "Chrome 131", system: "Windows NT 10.0"}. From the
// browser's client hints where it has them, from its user agent otherwise;
// "unknown" for what neither tells, and each on one line of a sane length
// whatever they hold.
function browserAndSystem(userAgent, hints) {
    const ua = typeof userAgent === 'string' ? userAgent.slice(0, 1000) : '';
    const line = text => {
        const one = String(text ?? '').replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029]+/g, ' ')
            .replace(/\s+/g, ' ').trim();
        return one.length > 60 ? `${one.slice(0, 59).trimEnd()}\u2026` : one;
    };
    let browser = '';
    const brands = Array.isArray(hints?.brands) ? hints.brands.filter(
        b => typeof b?.brand === 'string' && !/not.*brand/i.test(b.brand)) : [];
    const own = brands.find(b => b.brand !== 'Chromium') ?? brands[0];
    if (own) browser = line(`${own.brand} ${line(own.version)}`);
    // A browser's user agent names the browsers it is built on too: its own
    // name is the first of these that it holds.
    const names = [['Firefox', 'Firefox'], ['Edg', 'Edge'], ['OPR', 'Opera'], ['SamsungBrowser', 'Samsung Internet'],
                   ['Chrome', 'Chrome'], ['Version', 'Safari']];
    for (const [token, name] of browser ? [] : names) {
        const m = new RegExp(`\\b${token}/(\\d+(?:\\.\\d+)?)`).exec(ua);
        if (m) {
            browser = `${name} ${m[1]}`;
            break;
        }
    }
    // The user agent's system, with the version or the machine it names.
    const systems = [
        [/Windows NT (\d+\.\d+)/, v => `Windows NT ${v[1]}`],
        [/Android (\d+(?:\.\d+)?)/, v => `Android ${v[1]}`],
        [/(?:iPhone|iPad|iPod).* OS (\d+)_(\d+)/, v => `iOS ${v[1]}.${v[2]}`],
        [/Mac OS X (\d+)[._](\d+)/, v => `macOS ${v[1]}.${v[2]}`],
        [/CrOS (\S+)/, v => `ChromeOS ${v[1]}`],
        [/Linux (x86_64|i[3-6]86|aarch64|armv\w+)/, v => `Linux ${v[1]}`],
        [/Linux/, () => 'Linux'],
    ];
    let system = '';
    for (const [pattern, name] of systems) {
        const m = pattern.exec(ua);
        if (m) {
            system = name(m);
            break;
        }
    }
    // The hints name the system for sure; the user agent may add detail to it.
    const platform = line(typeof hints?.platform === 'string' ? hints.platform : '');
    if (platform && !system.startsWith(platform.replace(/^Windows$/, 'Windows NT'))) system = platform;
    return {browser: line(browser) || 'unknown', system: line(system) || 'unknown'};
}

// --- the hosted page

// Served by a web host, the page is an app that starts offline: its service
// worker (service_worker.js) keeps this version's files. A newer version
// installs beside it and waits until the page is idle, between two
// exchanges with the cable, so that nothing changes under an update.
// Opened from disk the page has no manifest and no service worker.
let hosting = null;
function hostedApp() {
    if (!document.querySelector('link[rel=manifest]') || !navigator.serviceWorker ||
        !/^https?:$/.test(location.protocol))
        return;
    // Offline the registration's check for a newer version fails; the one
    // kept is in charge all the same.
    navigator.serviceWorker.register('sw.js').catch(e => console.warn(`srsdiag: ${e.message}`));
    navigator.serviceWorker.ready.then(registration => {
        hosting = registration;
        registration.addEventListener('updatefound', () => {
            registration.installing?.addEventListener('statechange', offerNewVersion);
        });
        offerNewVersion();
    });
}
const pageIdle = () => !starting && !held && progress.done >= progress.sent && pending.length === 0 &&
                       !document.querySelector('dialog[open]');
function offerNewVersion() {
    if (hosting?.waiting && pageIdle()) hosting.waiting.postMessage('take-over');
}

function kept() {
    try {
        return localStorage.getItem(settingsKey);
    } catch (e) {
        return null;
    }
}

build(JSON.parse($('srsdiag-layout').textContent));
showFavicon();
hostedApp();
notices();
fitScreen();
draw.hold({hold: true});
document.addEventListener('DOMContentLoaded', startProgram);

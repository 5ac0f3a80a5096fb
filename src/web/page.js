// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the page: it draws the windows from the layout the
// program sends, forwards the user's events to the program in the Worker
// (worker.js), and does what only a browser window can: the port chooser,
// the file input, downloads, printing, the wake lock. What an event does is
// the program's; nothing here decides it.
'use strict';

const $ = id => document.getElementById(id);
const make = (tag, props = {}) => Object.assign(document.createElement(tag), props);

// Events sent to the program and events it has dealt with, for whoever
// waits for the page to be idle (the tests, the benchmark).
const progress = (self.srsdiagPage = {sent: 0, done: 0});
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

const iconSvg = '<svg viewBox="0 0 16 16" width="16" height="16"><circle cx="8" cy="8" r="7" ' +
                'fill="#d4d0c8" stroke="#000"/><circle cx="8" cy="8" r="3" fill="#c00"/></svg>';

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
    e.title = c.hint;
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
}

let emptyLabelWidth = 0;
let reportLines = [];
// The laid-out controls, in table order: [row, element].
const laidOut = [];

function build(layout) {
    document.title = layout.main.caption;
    texts = layout.texts;
    emptyLabelWidth = layout.emptyLabelWidth;
    const main = frame(layout.main, false), wait = frame(layout.wait, true);
    wait.hidden = true;
    wait.style.left = `${layout.waitOffset[0]}px`;
    wait.style.top = `${layout.waitOffset[1]}px`;
    const parents = {[layout.main.name]: main.querySelector('.client'), [layout.wait.name]: wait.lastChild};
    for (const c of layout.controls) {
        const e = control(c);
        laidOut.push([c, e]);
        parents[c.parent].append(e);
        if (c.kind === 'GroupBox') parents[c.name] = e;
        if (c.kind === 'Label' && !c.text) setLabel(e, '');
    }
    $('desktop').append(main, wait);
    for (const desc of [layout.main, layout.wait])
        desc.tabChain.forEach((name, i) => {
            $(name).tabIndex = i + 1;
        });
    const years = $('metai');
    for (const y of layout.years) years.append(make('option', {textContent: y}));
    wire();
}

// The index of the item the user picked, -1 for none.
const picked = select => select.selectedIndex - 1;

function wire() {
    $('mgetid').onclick = () => send({event: 'click', name: 'mgetid'});
    $('mfaults').onclick = () => send({event: 'click', name: 'mfaults', model: picked($('model'))});
    $('mflash').onclick = () => send({event: 'click', name: 'mflash', file: $('romfile').value});
    $('metai').onchange = () => send({event: 'year', index: picked($('metai'))});
    $('mopen').onclick = () => $('OpenDialog').click();
    $('OpenDialog').onchange = () => {
        const file = $('OpenDialog').files[0];
        $('OpenDialog').value = '';
        if (file) send({event: 'file', file});
    };
}

// --- what the program shows

const draw = {
    caption(m) {
        document.querySelector('#Form1 > .title .caption').textContent = m.text;
        document.title = m.text;
    },
    text(m) {
        const e = $(m.id);
        if (e.tagName === 'INPUT') e.value = m.text;
        else setLabel(e, m.text);
    },
    clear() {
        reportLines = [];
        $('langas').value = '';
    },
    line(m) {
        reportLines.push(m.text);
        $('langas').value = reportLines.join('\n');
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
        $('Form2').hidden = !m.shown;
    },
    hold(m) {
        held = m.hold;
        $('Form1').ariaBusy = held;
    },
    // The language changed: the controls' own texts and hints, and the
    // page's words. What the program shows in them comes anew by itself.
    language(m) {
        document.documentElement.lang = m.language;
        texts = m.texts;
        m.controls.forEach(({name, parent, text, hint}, i) => {
            const [c, e] = laidOut[i];
            if (c.name !== name || c.parent !== parent) return;
            e.title = hint;
            if (!c.text) return; // the program's, not the table's
            if (c.kind === 'Button') e.textContent = text;
            else if (c.kind === 'GroupBox') e.querySelector('.caption').textContent = text;
            else if (c.kind === 'Label') setLabel(e, text);
        });
    },
    message: showMessage,
    save: askSaveName,
    menu: m => showWindowMenu(m.ports, m.languages),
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
            if (m.done === 1) draw.hold({hold: false}); // started
        }
    };
    // A Worker that failed ends what it did, so that the page never hangs.
    core.onerror = e => {
        console.error(`srsdiag: ${e.message}`);
        draw.hold({hold: false});
        progress.done = progress.sent;
        document.body.dataset.done = progress.done;
    };
    send({event: 'start', browser: browserName(), serial: 'serial' in navigator, settings: kept(),
          languages: [...(navigator.languages ?? [navigator.language])]});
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
    box.append(labelled(texts.fileName, name), labelled(texts.fileType, type),
               make('div', {className: 'body'}),
               buttons([texts.save, () => {
                   answer = name.value;
                   box.end();
               }], [texts.cancel, () => box.end()]));
    box.showModal();
    name.focus();
}

// --- menus

let openMenu = null;
function closeMenu() {
    openMenu?.remove();
    openMenu = null;
}

function menu(entries, x, y) {
    const list = make('div', {className: 'menu', role: 'menu'});
    for (const entry of entries) {
        if (!entry) {
            list.append(make('hr'));
            continue;
        }
        const item = make('div', {role: 'menuitem', textContent: entry.label});
        if (entry.id) item.id = entry.id;
        item.setAttribute('aria-disabled', entry.enabled === false);
        if (entry.checked !== undefined) item.setAttribute('aria-checked', entry.checked);
        if (entry.sub) {
            item.classList.add('sub');
            const open = () => {
                list.querySelector('.menu')?.remove();
                list.querySelectorAll('.open').forEach(o => o.classList.remove('open'));
                item.classList.add('open');
                const r = item.getBoundingClientRect();
                list.append(menu(entry.sub, r.right, r.top));
            };
            item.onmouseenter = open;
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
        }
        list.append(item);
    }
    list.style.left = `${x}px`;
    list.style.top = `${y}px`;
    return list;
}

let menuAt = [0, 0];
function popup(entries, x, y) {
    closeMenu();
    openMenu = menu(entries, x, y);
    document.body.append(openMenu);
}

// The window's menu: the cable's port, the language, then About.
function showWindowMenu(ports, languages) {
    const entries = ports.map(p => ({
        label: p.label,
        checked: p.command ? undefined : p.checked,
        enabled: p.enabled,
        run: p.command ? requestPort : () => send({event: 'port', value: p.value}),
    }));
    const choices = languages.map(l => ({
        label: l.label,
        checked: l.checked,
        enabled: l.enabled,
        run: () => send({event: 'language', value: l.value}),
    }));
    popup([{label: texts.portMenu, id: 'menu-port', sub: entries},
           {label: texts.languageMenu, id: 'menu-language', sub: choices}, null,
           {label: texts.about, id: 'menu-about', run: () => send({event: 'about'})}], ...menuAt);
}

// The browser's own chooser; the program is told which granted port it was.
async function requestPort() {
    let port;
    try {
        port = await navigator.serial.requestPort();
    } catch (e) {
        return; // closed without a choice
    }
    send({event: 'granted', index: (await navigator.serial.getPorts()).indexOf(port)});
}

function showReportMenu(x, y) {
    popup([{label: texts.saveReport, enabled: reportActions, run: () => send({event: 'save-report'})},
           {label: texts.print, enabled: reportActions, run: () => send({event: 'print'})}, null,
           {label: texts.saveLog, run: () => send({event: 'save-log'})}], x, y);
}

// A right click on the window's background, a label or a group box gives
// the window's menu, on the report area the report's; other controls keep
// their own.
document.addEventListener('contextmenu', e => {
    if (!e.target.closest?.('#Form1, #Form2')) return;
    e.preventDefault();
    if (e.target.id === 'langas') {
        showReportMenu(e.clientX, e.clientY);
    } else if (!e.target.closest('#Form2, button, input, select, .progress')) {
        menuAt = [e.clientX, e.clientY];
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

// While the program works, input aimed at its windows is dropped, and the
// page refuses to be closed or reloaded: the cable may be half way through
// an update.
for (const type of ['mousedown', 'mouseup', 'click', 'dblclick', 'keydown', 'keyup', 'keypress',
                    'contextmenu', 'wheel', 'input', 'change', 'pointerdown'])
    window.addEventListener(type, e => {
        if (held && e.target.closest?.('#Form1, #Form2')) {
            e.preventDefault();
            e.stopImmediatePropagation();
        }
    }, {capture: true, passive: false});
window.addEventListener('beforeunload', e => {
    if (!held) return;
    e.preventDefault();
    e.returnValue = '';
});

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

// The browser as the support log's header names it: "Chrome 131 on Windows".
function browserName() {
    const data = navigator.userAgentData;
    let name = '';
    if (data?.brands?.length) {
        const brands = data.brands.filter(b => !/not.*brand/i.test(b.brand));
        const own = brands.find(b => b.brand !== 'Chromium') ?? brands[0];
        if (own) name = `${own.brand} ${own.version}`;
    }
    if (!name) {
        const m = /(Firefox|Edg|OPR|Chrome|Version)\/(\d+)/.exec(navigator.userAgent);
        const names = {Edg: 'Edge', OPR: 'Opera', Version: 'Safari'};
        name = m ? `${names[m[1]] ?? m[1]} ${m[2]}` : navigator.userAgent;
    }
    const platform = data?.platform || navigator.platform;
    return platform ? `${name} on ${platform}` : name;
}

function kept() {
    try {
        return localStorage.getItem(settingsKey);
    } catch (e) {
        return null;
    }
}

build(JSON.parse($('srsdiag-layout').textContent));
draw.hold({hold: true});
document.addEventListener('DOMContentLoaded', startProgram);

// Web pages in headless Chromium printing with moxprint-bridge.js through `moxprint bridge` to
// virtual printers, checked at the printers' end.
//
// Usage: node bridge-pages.test.mjs MOXPRINT OUT_DIR NODE_MODULES ZBARIMG
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {eventually, launchBrowser, openPage, sleep, startBridge, startStaticServer, startVirtualPrinter} from './bridge-harness.mjs';

const [moxprint, outDir, modulesDir, zbarimg] = process.argv.slice(2);
const MAX_BODY_BYTES = 65536;

// A receipt whose text, QR code and barcode all carry its marker.
function receipt(marker) {
    return [
        {text: `Receipt ${marker}`, bold: true, align: 'centre'},
        {columns: '30l,10r'},
        {row: ['Espresso', '2.50']},
        {qr: `https://example.com/r/${marker}`, align: 'centre'},
        {barcode: {type: 'CODE128', data: marker}, align: 'centre'},
        {feed: 2},
        {cut: 'partial'},
    ];
}

function count(haystack, needle) {
    let found = 0;
    for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) ++found;
    return found;
}

// Receipts the virtual printer showed on its terminal: each starts with the paper's top edge.
function receiptsShown(printer) { return printer.child.stdout.match(/^ _+$/gm)?.length ?? 0; }

// The printer's pictures, each with the codes zbar reads in it as "TYPE:DATA" lines.
function picturesWithCodes(pngDir) {
    const pictures = fs.readdirSync(pngDir).filter((name) => name.endsWith('.png'));
    return pictures.map((name) => {
        const file = path.join(pngDir, name);
        const scan = spawnSync(zbarimg, ['-q', file], {encoding: 'utf8'});
        return {file, codes: scan.stdout.split('\n').filter(Boolean)};
    });
}

describe('pages printing through moxprint bridge', () => {
    let work, counter, kitchen, bridge, site, otherSite, browser, page;

    before(async () => {
        fs.mkdirSync(outDir, {recursive: true});
        work = fs.mkdtempSync(path.join(outDir, 'run-'));
        counter =
            await startVirtualPrinter(moxprint, work, 'counter', {pictures: true, control: true});
        kitchen = await startVirtualPrinter(moxprint, work, 'kitchen');
        site = await startStaticServer();
        otherSite = await startStaticServer();
        bridge = await startBridge(moxprint, work, {
            printers: {
                counter: {to: counter.to, confirm: true},
                kitchen: {to: kitchen.to, confirm: true},
            },
            origins: [site.origin],
            maxBodyBytes: MAX_BODY_BYTES,
            requestsPerMinute: 100000,
        });
        browser = await launchBrowser(modulesDir, path.join(work, 'profile'));
        page = await openPage(browser, site, bridge.url);
    });

    after(async () => {
        await browser?.close();
        await Promise.all([bridge, counter, kitchen].map((one) => one?.child.stop()));
        await Promise.all([site, otherSite].map((one) => one?.close()));
        for (const [name, one] of Object.entries({bridge, counter, kitchen})) {
            if (one) fs.writeFileSync(path.join(work, `${name}.log`), one.child.output());
        }
    });

    test(
        'a receipt from the page is printed, drawn with its codes, and its job is told',
        async () => {
            const answer =
                await page.evaluate((job) => moxPage.print('counter', job), receipt('MOX-B-0001'));
            assert.equal(answer.outcome, 'printed', JSON.stringify(answer));
            assert.match(answer.job, /^\d+$/);
            assert.match(counter.child.stdout, /Receipt MOX-B-0001/);
            const pictures = picturesWithCodes(counter.pngDir);
            const drawn = pictures.find(
                (one) => one.codes.includes('QR-Code:https://example.com/r/MOX-B-0001'));
            assert.ok(drawn, JSON.stringify(pictures));
            assert.ok(drawn.codes.includes('CODE-128:MOX-B-0001'), drawn.codes.join('\n'));
            const states = await eventually('the job\'s events', () => page.evaluate((job) => {
                const seen =
                    moxPage.events.filter((event) => event.type === 'job' && event.job === job);
                return seen.some((event) => event.state === 'printed') &&
                    seen.map((event) => event.state);
            }, answer.job));
            assert.equal(states[0], 'queued', states.join(', '));
            assert.equal(states.at(-1), 'printed', states.join(', '));
            assert.match(await page.textContent('#log'), /"outcome":"printed"/);
            const png = fs.readFileSync(drawn.file).toString('base64');
            await page.evaluate(
                (source) => moxPage.showPicture(source), `data:image/png;base64,${png}`);
            await page.screenshot({path: path.join(outDir, 'bridge-page.png'), fullPage: true});
        });

    test('a job sent without confirmation is told as sent, and printed once', async () => {
        const answer = await page.evaluate(
            (job) => moxPage.print('kitchen', job, {confirm: false}), receipt('MOX-B-UNCONFIRMED'));
        assert.equal(answer.outcome, 'sent', JSON.stringify(answer));
        await eventually(
            'the job on paper',
            () => receiptsShown(kitchen) > 0 && kitchen.child.stdout.includes('MOX-B-UNCONFIRMED'));
        assert.equal(count(kitchen.received(), Buffer.from('Receipt MOX-B-UNCONFIRMED')), 1);
    });

    test('bytes from the page reach the printer exactly as given', async () => {
        // ESC @, text with a byte above 127, a line feed and a partial cut.
        const bytes = [0x1b, 0x40, ...Buffer.from('RAW MARKER Caf'), 0x82, 0x0a, 0x1d, 0x56, 0x01];
        const answer = await page.evaluate((raw) => moxPage.printRaw('kitchen', raw), bytes);
        assert.equal(answer.outcome, 'printed', JSON.stringify(answer));
        assert.equal(count(kitchen.received(), Buffer.from(bytes)), 1);
    });

    test('the page lists the printers and reads a printer\'s status', async () => {
        const printers = await page.evaluate(() => moxPage.printers());
        assert.deepEqual(
            printers.map((one) => [one.name, one.to]).sort(),
            [['counter', counter.to], ['kitchen', kitchen.to]]);
        const status = await page.evaluate(() => moxPage.status('counter'));
        assert.equal(status.printer, 'counter');
        assert.equal(status.online, true, JSON.stringify(status));
        assert.deepEqual(status.conditions, []);
    });

    test('a bridge with a token serves only the page that sends it, events too', async () => {
        const token = 'a-long-secret-0123456789';
        const guarded = await startBridge(moxprint, path.join(work, 'guarded'), {
            printers: {kitchen: {to: kitchen.to, confirm: true}},
            origins: [site.origin],
            token,
        });
        try {
            const cases = [
                {token: undefined, code: 'unauthorized', httpStatus: 401},
                {token: 'a-long-secret-wrong-token', code: 'unauthorized', httpStatus: 401},
                {token, outcome: 'printed'},
            ];
            for (const [index, one] of cases.entries()) {
                const tab = await openPage(browser, site, guarded.url, one.token);
                const marker = `MOX-B-TOKEN-${index}`;
                const answer =
                    await tab.evaluate((job) => moxPage.print('kitchen', job), receipt(marker));
                if (one.outcome) {
                    assert.equal(answer.outcome, one.outcome, JSON.stringify(answer));
                    await eventually(
                        'the job told over the events',
                        () => tab.evaluate(
                            (job) => moxPage.events.some(
                                (event) => event.job === job && event.state === 'printed'),
                            answer.job));
                } else {
                    assert.equal(answer.error?.code, one.code, JSON.stringify(answer));
                    assert.equal(answer.error.httpStatus, one.httpStatus);
                }
                assert.equal(
                    count(kitchen.received(), Buffer.from(`Receipt ${marker}`)),
                    one.outcome ? 1 : 0);
                await tab.close();
            }
        } finally {
            await guarded.child.stop();
        }
    });

    test('an origin not allowed is refused until it pairs', async () => {
        const stranger = await openPage(browser, otherSite, bridge.url);
        const before = receiptsShown(counter);
        const refused = await stranger.evaluate(
            (job) => moxPage.print('counter', job), receipt('MOX-B-STRANGER'));
        assert.equal(refused.error?.code, 'unreachable', JSON.stringify(refused));
        const blocked = await eventually(
            'the console to say why',
            () => stranger.consoleLines.find((line) => line.includes('blocked by CORS policy')));
        assert.match(blocked, /preflight/);
        assert.ok(blocked.includes(otherSite.origin), blocked);
        fs.writeFileSync(path.join(outDir, 'refused-origin-console.txt'), `${blocked}\n`);
        await sleep(300);
        assert.equal(receiptsShown(counter), before, 'a refused page printed');

        assert.deepEqual(
            await stranger.evaluate(() => moxPage.requestPairing()), {pairing: 'requested'});
        const codeLine = new RegExp(`pairing code for ${otherSite.origin}: (\\d+)`);
        const [, code] = await bridge.child.waitFor(codeLine, 'the pairing code');
        const wrong = String((Number(code) + 1) % 1000000).padStart(code.length, '0');
        const rejected = await stranger.evaluate((guess) => moxPage.pair(guess), wrong);
        assert.equal(rejected.error?.code, 'bad-pairing-code', JSON.stringify(rejected));
        assert.equal(rejected.error.httpStatus, 403);
        assert.deepEqual(
            await stranger.evaluate((right) => moxPage.pair(right), code), {pairing: 'accepted'});
        assert.ok(
            JSON.parse(fs.readFileSync(bridge.configFile, 'utf8'))
                .origins.includes(otherSite.origin),
            'the paired origin was not saved');

        const printed = await stranger.evaluate(
            (job) => moxPage.print('counter', job), receipt('MOX-B-PAIRED'));
        assert.equal(printed.outcome, 'printed', JSON.stringify(printed));
        assert.equal(count(counter.received(), Buffer.from('Receipt MOX-B-STRANGER')), 0);
        assert.equal(count(counter.received(), Buffer.from('Receipt MOX-B-PAIRED')), 1);
        await stranger.close();
    });

    test(
        'a printer out of paper: not printed, told as it changes, printed after paper in',
        async () => {
            assert.equal(await counter.control('paper out'), 'ok');
            await eventually(
                'a status event saying paper out',
                () => page.evaluate(
                    () => moxPage.events.some(
                        (event) => event.type === 'status' && event.printer === 'counter' &&
                            event.status.conditions.includes('paper out'))));
            const refused = await page.evaluate(
                (job) => moxPage.print('counter', job), receipt('MOX-B-NOPAPER'));
            assert.equal(refused.outcome, 'not printed', JSON.stringify(refused));
            assert.match(refused.reason, /paper out/);

            assert.equal(await counter.control('paper in'), 'ok');
            const printed = await page.evaluate(
                (job) => moxPage.print('counter', job), receipt('MOX-B-PAPERIN'));
            assert.equal(printed.outcome, 'printed', JSON.stringify(printed));
            // The job not printed is the page's to send again, not the bridge's.
            assert.equal(count(counter.received(), Buffer.from('Receipt MOX-B-NOPAPER')), 1);
        });

    test(
        'fifty jobs from five tabs at once: one outcome each, each printed once, in order',
        async () => {
            const tabs =
                await Promise.all([1, 2, 3, 4, 5].map(() => openPage(browser, site, bridge.url)));
            const outcomes = await Promise.all(tabs.map((tab, t) => tab.evaluate((tabNumber) => {
                const jobs = Array.from({length: 10}, (_, j) => {
                    const marker = `MOX-T${tabNumber}-J${j}`;
                    const printer = j % 2 ? 'kitchen' : 'counter';
                    return moxPage.print(printer, [{text: `Receipt ${marker}`}, {cut: 'partial'}])
                        .then((answer) => ({marker, printer, ...answer}));
                });
                return Promise.all(jobs);
            }, t + 1)));
            const all = outcomes.flat();
            assert.equal(all.length, 50);
            for (const one of all) assert.equal(one.outcome, 'printed', JSON.stringify(one));
            assert.equal(new Set(all.map((one) => one.job)).size, 50, 'job numbers repeat');

            for (const printer of [counter, kitchen]) {
                const received = printer.received().toString('latin1');
                const mine = all.filter((one) => one.printer === printer.name);
                for (const one of mine)
                    assert.equal(count(received, `Receipt ${one.marker}`), 1, one.marker);
                // The queue is in arrival order, and the bridge numbers jobs as they arrive.
                const byPosition = [...mine].sort(
                    (a, b) => received.indexOf(`Receipt ${a.marker}`) -
                        received.indexOf(`Receipt ${b.marker}`));
                const numbers = byPosition.map((one) => Number(one.job));
                assert.deepEqual(
                    numbers, [...numbers].sort((a, b) => a - b), `${printer.name} out of order`);
            }
            await Promise.all(tabs.map((tab) => tab.close()));
        });

    const refusals = [
        {
            what: 'an oversized body',
            httpStatus: 413,
            code: 'body-too-large',
            message: /./,
            call: (max) => moxPage.print('counter', [{text: 'x'.repeat(max + 1)}])
        },
        {
            what: 'malformed JSON',
            httpStatus: 400,
            code: 'bad-json',
            message: /./,
            call: () => moxPage.postText('/v1/printers/counter/jobs', '{"receipt": [')
        },
        {
            what: 'an unknown printer',
            httpStatus: 404,
            code: 'unknown-printer',
            message: /"nowhere".*counter.*kitchen/,
            call: () => moxPage.print('nowhere', [{text: 'lost'}])
        },
    ];
    for (const refusal of refusals) {
        test(
            `${refusal.what} gets a clear JSON error on the page, and the bridge goes on`,
            async () => {
                const before = receiptsShown(counter);
                const answer = await page.evaluate(`(${refusal.call})(${MAX_BODY_BYTES})`);
                assert.equal(answer.error?.code, refusal.code, JSON.stringify(answer));
                assert.equal(answer.error.httpStatus, refusal.httpStatus);
                assert.match(answer.error.message, refusal.message);
                assert.ok((await page.textContent('#log'))
                              .includes(JSON.stringify(answer.error.message)));
                await sleep(300);
                assert.equal(receiptsShown(counter), before, 'a refused job printed');
                const next = await page.evaluate(
                    (job) => moxPage.print('counter', job), receipt('MOX-B-AFTER'));
                assert.equal(next.outcome, 'printed', JSON.stringify(next));
            });
    }

    test('the page\'s events come back by themselves after the bridge restarts', async () => {
        const config = JSON.parse(fs.readFileSync(bridge.configFile, 'utf8'));
        await bridge.child.stop();
        const eventsBefore = await page.evaluate(() => moxPage.events.length);
        bridge = await startBridge(moxprint, work, config, bridge.port);
        // Jobs until one is told over the events: the page reconnects after a wait of its own.
        let tries = 0;
        await eventually('a job told on the new connection', async () => {
            const answer = await page.evaluate(
                (job) => moxPage.print('counter', job), [{text: `Restart ${++tries}`}]);
            assert.equal(answer.outcome, 'printed', JSON.stringify(answer));
            await sleep(200);
            return page.evaluate(
                ({from, job}) => moxPage.events.slice(from).some(
                    (event) =>
                        event.type === 'job' && event.job === job && event.state === 'printed'),
                {from: eventsBefore, job: answer.job});
        });
    });
});

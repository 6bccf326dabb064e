// A receipt printed from a web page through moxprint bridge, side by side with `moxprint print
// --confirm --job` of the same job, and the bridge's memory over a thousand small jobs.
//
// Usage: node bench/bridge-page-bench.mjs [BUILD_DIR [ROUNDS [JOBS]]]   (build/linux, 21, 1000)
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launchBrowser, openPage, residentKiB, startBridge, startStaticServer, startVirtualPrinter} from '../tools/tests/browser/bridge-harness.mjs';

const [buildDir = 'build/linux', rounds = '21', jobs = '1000'] = process.argv.slice(2);
const moxprint = path.resolve(buildDir, 'moxprint');
const modulesDir = path.resolve(buildDir, 'tests/npm/browser/node_modules');
const MOST_RATIO = 1.5;
const MEMORY_SAMPLES = [100, 500, 1000].map((at) => Math.round((at * Number(jobs)) / 1000));

const receipt = [
    {text: 'Café Mox', bold: true, size: '2x2', align: 'centre'},
    {columns: '31l,10r'},
    {row: ['Espresso', '5.00']},
    {row: ['Croissant', '3.20']},
    {row: ['Total', '8.20 €'], bold: true},
    {qr: 'https://example.com/r/0042', align: 'centre'},
    {barcode: {type: 'CODE128', data: 'MOX-0042'}, align: 'centre'},
    {feed: 2},
    {cut: 'partial'},
];

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function fromCommandLine(printer, jobFile) {
    const start = process.hrtime.bigint();
    const run = spawnSync(
        moxprint, ['print', '--to', printer.to, '--confirm', '--job', jobFile], {encoding: 'utf8'});
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (run.status !== 0) throw new Error(`moxprint print failed: ${run.stderr}`);
    return ms;
}

async function fromPage(page) {
    const {ms, answer} = await page.evaluate(async (job) => {
        const start = performance.now();
        const answer = await moxPage.print('counter', job);
        return {ms: performance.now() - start, answer};
    }, receipt);
    if (answer.outcome !== 'printed') throw new Error(`from the page: ${JSON.stringify(answer)}`);
    return ms;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mox-bridge-bench-'));
const printer = await startVirtualPrinter(moxprint, work, 'counter');
const site = await startStaticServer();
const bridge = await startBridge(moxprint, work, {
    printers: {counter: {to: printer.to, confirm: true}},
    origins: [site.origin],
    requestsPerMinute: 1000000,
});
const browser = await launchBrowser(modulesDir, path.join(work, 'profile'));
try {
    const page = await openPage(browser, site, bridge.url);
    const jobFile = path.join(work, 'receipt.json');
    fs.writeFileSync(jobFile, JSON.stringify(receipt));

    // One of each first, so neither side pays for a cold start in the figures.
    await fromPage(page);
    fromCommandLine(printer, jobFile);
    const times = {page: [], command: []};
    for (let round = 0; round < Number(rounds); ++round) {
        // Alternating which goes first keeps a drift of the machine's load off one side.
        const sides = [
            async () => times.page.push(await fromPage(page)),
            async () => times.command.push(fromCommandLine(printer, jobFile))
        ];
        if (round % 2) sides.reverse();
        for (const side of sides) await side();
    }
    const pageMs = median(times.page);
    const commandMs = median(times.command);
    const ratio = pageMs / commandMs;
    console.log(`receipt to confirmation, median of ${rounds} rounds interleaved:`);
    console.log(`  page through the bridge   ${pageMs.toFixed(1)} ms`);
    console.log(`  moxprint print --confirm  ${commandMs.toFixed(1)} ms`);
    console.log(`  ratio ${ratio.toFixed(2)} (goal: at most ${MOST_RATIO}) ${
        ratio <= MOST_RATIO ? 'met' : 'NOT MET'}`);

    console.log(`bridge VmRSS over ${jobs} small jobs from the page:`);
    let sent = 0;
    const samples = [];
    const start = performance.now();
    for (const at of MEMORY_SAMPLES) {
        sent = await page.evaluate(async ({from, to}) => {
            for (let n = from; n < to; ++n) {
                const answer = await moxPage.print('counter', [{text: `Small job ${n}`}]);
                if (answer.outcome !== 'printed') throw new Error(JSON.stringify(answer));
            }
            return to;
        }, {from: sent, to: at});
        samples.push(residentKiB(bridge.pid));
        console.log(`  after ${String(sent).padStart(5)} jobs: ${samples.at(-1)} KiB`);
    }
    console.log(`  growth from the first sample to the last: ${samples.at(-1) - samples[0]} KiB`);
    const eachMs = (performance.now() - start) / sent;
    console.log(`  ${sent} jobs one after another, ${eachMs.toFixed(1)} ms a job`);
} finally {
    await browser.close();
    await Promise.all([bridge.child.stop(), printer.child.stop()]);
    await site.close();
    fs.rmSync(work, {recursive: true, force: true});
}

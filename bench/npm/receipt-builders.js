// Builds the comparison receipt with two receipt libraries of point-of-sale programs, as bytes in
// memory with no printer, COUNT times each, and prints one JSON line a library: the median time
// of one receipt, the job's size, and how long node took to start and to load the library.
//
// Usage: node receipt-builders.js COUNT NODE_MODULES [FOLDER]
// With FOLDER, each library's job is also written there as LIBRARY.bin.
//
// The receipt is the one bench/ReceiptComparison.cpp builds with MoxReceipt; keep them alike.
'use strict';
// Milliseconds since the process began: node's own start-up, before this script ran.
const startupMs = performance.now();
const fs = require('fs');
const path = require('path');

const [countText, modules, folder] = process.argv.slice(2);
const count = Number(countText);
if (!Number.isInteger(count) || count < 1 || !modules) {
    console.error('usage: node receipt-builders.js COUNT NODE_MODULES [FOLDER]');
    process.exit(2);
}
const from = (name) => require(path.join(modules, name));

const LOGO_WIDTH = 576;
const LOGO_HEIGHT = 800;
const COLUMNS = 48;
const QR_DATA = 'https://example.com/receipt/000123';
const QR_MODULE_DOTS = 6;
const BARCODE_DATA = 'MOX-000123';
const BARCODE_MODULE_DOTS = 2;
const BARCODE_HEIGHT_DOTS = 80;
const TABLE_WIDTHS = [24, 11, 11];
const TABLE_ROWS = [
    ['Item', 'Qty', 'Price'],
    ['Espresso', '2', '5.60'],
    ['Croissant', '1', '2.40'],
    ['Orange juice', '3', '9.90'],
];

// Grey 0 (black) to 255 (white): a diagonal ramp with a disc of the inverse ramp in its middle,
// in integers as bench/GreyPicture.cpp makes it, so that both sides have the same pixels.
function logoGrey(x, y) {
    const DISC_RADIUS = 200;
    const ramp = Math.floor(((x + y) * 255) / (LOGO_WIDTH - 1 + LOGO_HEIGHT - 1));
    const dx = 2 * x - LOGO_WIDTH;
    const dy = 2 * y - LOGO_HEIGHT;
    return dx * dx + dy * dy < 4 * DISC_RADIUS * DISC_RADIUS ? 255 - ramp : ramp;
}

// Both libraries take RGBA; the picture is made once, as the C++ side makes its grey once.
function logoRgba() {
    const data = new Uint8ClampedArray(LOGO_WIDTH * LOGO_HEIGHT * 4);
    for (let y = 0; y < LOGO_HEIGHT; ++y) {
        for (let x = 0; x < LOGO_WIDTH; ++x) {
            const grey = logoGrey(x, y);
            data.set([grey, grey, grey, 255], (y * LOGO_WIDTH + x) * 4);
        }
    }
    return data;
}

function textLine(index) {
    const number = String(index + 1).padStart(2, '0');
    return `Line ${number}: a plain receipt line of text`;
}

const LINE_COUNT = 30;

function withEncoder(logo) {
    const ReceiptPrinterEncoder = from('@point-of-sale/receipt-printer-encoder');
    const columns = TABLE_WIDTHS.map((width, index) => ({
        width,
        align: index === 0 ? 'left' : 'right',
        marginLeft: index === 0 ? 0 : 1,
    }));
    return () => {
        const encoder = new ReceiptPrinterEncoder({
            language: 'esc-pos',
            columns: COLUMNS,
            imageMode: 'raster',
            feedBeforeCut: 4,
        });
        encoder.initialize().codepage('cp437');
        encoder.align('center');
        const picture = {data: logo, width: LOGO_WIDTH, height: LOGO_HEIGHT};
        encoder.image(picture, LOGO_WIDTH, LOGO_HEIGHT, 'floydsteinberg');
        encoder.align('left');
        for (let i = 0; i < LINE_COUNT; ++i) encoder.line(textLine(i));
        encoder.table(columns, TABLE_ROWS);
        encoder.align('center');
        encoder.qrcode(QR_DATA, {model: 2, size: QR_MODULE_DOTS, errorlevel: 'm'});
        // Its width is one less than the bars' dots; it puts code set B before the data.
        encoder.barcode(BARCODE_DATA, 'code128', {
            height: BARCODE_HEIGHT_DOTS,
            width: BARCODE_MODULE_DOTS - 1,
            text: 'below',
        });
        encoder.cut('full');
        return encoder.encode();
    };
}

function withNodeThermalPrinter(logo) {
    const {ThermalPrinter, PrinterTypes, CharacterSet} = from('node-thermal-printer');
    const dither = from('canvas-dither');
    const {PNG} = from('pngjs');
    return async () => {
        const printer = new ThermalPrinter({
            type: PrinterTypes.EPSON,
            width: COLUMNS,
            characterSet: CharacterSet.PC437_USA,
        });
        // It thresholds a PNG file's bytes; dithering is the caller's, on a copy since it works
        // in place.
        const picture = {data: new Uint8ClampedArray(logo), width: LOGO_WIDTH, height: LOGO_HEIGHT};
        dither.floydsteinberg(picture);
        const png = PNG.sync.write({width: LOGO_WIDTH, height: LOGO_HEIGHT, data: picture.data});
        printer.alignCenter();
        await printer.printImageBuffer(png);
        printer.alignLeft();
        for (let i = 0; i < LINE_COUNT; ++i) printer.println(textLine(i));
        for (const row of TABLE_ROWS) {
            printer.tableCustom(row.map((text, index) => ({
                text,
                cols: TABLE_WIDTHS[index] + (index === 0 ? 0 : 1),
                align: index === 0 ? 'LEFT' : 'RIGHT',
            })));
        }
        printer.alignCenter();
        printer.printQR(QR_DATA, {model: 2, cellSize: QR_MODULE_DOTS, correction: 'M'});
        printer.code128(BARCODE_DATA, {
            hriPos: 2,
            width: BARCODE_MODULE_DOTS,
            height: BARCODE_HEIGHT_DOTS,
        });
        printer.cut();
        return printer.getBuffer();
    };
}

function median(samples) {
    const sorted = [...samples].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function measure(name, makeBuilder, logo) {
    const loadStart = performance.now();
    const build = makeBuilder(logo);
    // The first build loads the rest of the library's modules.
    const first = Buffer.from(await build());
    const loadMs = performance.now() - loadStart;
    const samples = [];
    let job = first;
    for (let i = 0; i < count; ++i) {
        const start = process.hrtime.bigint();
        job = await build();
        samples.push(Number(process.hrtime.bigint() - start) / 1000);
    }
    if (!first.equals(Buffer.from(job))) throw new Error(`${name} built two different jobs`);
    if (folder) fs.writeFileSync(path.join(folder, `${name}.bin`), job);
    const result = {library: name, medianUs: median(samples), bytes: job.length, loadMs, startupMs};
    console.log(JSON.stringify(result));
}

async function main() {
    const logo = logoRgba();
    await measure('receipt-printer-encoder', withEncoder, logo);
    await measure('node-thermal-printer', withNodeThermalPrinter, logo);
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});

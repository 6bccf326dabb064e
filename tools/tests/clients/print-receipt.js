// Prints one receipt to the printer at 127.0.0.1:PORT with a third-party receipt library, the
// way a point-of-sale program would.
//
// Usage: node print-receipt.js node-thermal-printer|escpos PORT NODE_MODULES
'use strict';
const path = require('path');

const [library, port, modules] = process.argv.slice(2);
const from = (name) => require(path.join(modules, name));

// A 40 x 48 dot picture: a black frame around white.
function framePixels(width, height) {
    const data = new Uint8Array(width * height * 4);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const edge = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            data.set(edge ? [0, 0, 0, 255] : [255, 255, 255, 255], (y * width + x) * 4);
        }
    }
    return data;
}

async function withNodeThermalPrinter() {
    const {ThermalPrinter, PrinterTypes} = from('node-thermal-printer');
    const printer = new ThermalPrinter({
        type: PrinterTypes.EPSON,
        interface: `tcp://127.0.0.1:${port}`,
        width: 48,
    });
    printer.alignCenter();
    printer.bold(true);
    printer.println('NTP RECEIPT');
    printer.bold(false);
    printer.alignLeft();
    printer.underline(true);
    printer.println('underlined');
    printer.underline(false);
    printer.invert(true);
    printer.println('inverted');
    printer.invert(false);
    printer.setTypeFontB();
    printer.println('font B ' + 'b'.repeat(56));
    printer.setTypeFontA();
    printer.leftRight('Coffee', '3.20');
    printer.printBarcode('012345678905', 65);
    printer.code128('NTP-128');
    printer.printQR('https://example.com/ntp');
    // The library takes a PNG file's bytes; it brings its own PNG package for them.
    const {PNG} = from('node-thermal-printer/node_modules/pngjs');
    const png = PNG.sync.write({width: 40, height: 48, data: Buffer.from(framePixels(40, 48))});
    await printer.printImageBuffer(png);
    printer.println('after the image');
    printer.cut();
    await printer.execute();
}

function withEscpos() {
    const Printer = from('escpos/printer');
    const Image = from('escpos/image');
    const Network = from('escpos-network');
    const device = new Network('127.0.0.1', Number(port));
    const printer = new Printer(device);
    return new Promise((resolve, reject) => {
        device.open(async (error) => {
            if (error) return reject(error);
            printer.align('ct').style('b').text('ESCPOS RECEIPT');
            printer.align('lt').style('u').text('underlined').style('normal');
            printer.barcode('400638133393', 'EAN13');
            printer.qrcode('https://example.com/escpos');
            await printer.image(new Image({data: framePixels(40, 48), shape: [40, 48, 4]}), 'd24');
            printer.text('after the image');
            printer.cut();
            printer.close(resolve);
        });
    });
}

(library === 'escpos' ? withEscpos() : withNodeThermalPrinter()).catch((error) => {
    console.error(error);
    process.exit(1);
});

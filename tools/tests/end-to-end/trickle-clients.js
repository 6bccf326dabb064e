// Opens COUNT connections to 127.0.0.1:PORT, each sending the bytes of HEX one at a time, a byte
// every INTERVAL_MS, over and over, as a client that means to hold a place would. Once every
// connection has been closed by the server, or after HOLD_MS, it prints
// "connected N closed-by-server M" and closes what is left.
//
// Usage: node trickle-clients.js PORT COUNT INTERVAL_MS HOLD_MS HEX
'use strict';
const net = require('net');

const [port, count, intervalMs, holdMs] = process.argv.slice(2, 6).map(Number);
const bytes = Buffer.from(process.argv[6], 'hex');
const POLL_MS = 50;
let connected = 0;
let closedByServer = 0;
let holding = true;
const sockets = [];

for (let i = 0; i < count; ++i) {
    const socket = net.connect({host: '127.0.0.1', port});
    let next = 0;
    let timer = null;
    socket.on('connect', () => {
        ++connected;
        timer = setInterval(() => {
            socket.write(bytes.subarray(next, next + 1));
            next = (next + 1) % bytes.length;
        }, intervalMs);
    });
    socket.on('error', () => {});
    socket.on('close', () => {
        clearInterval(timer);
        if (holding) ++closedByServer;
    });
    socket.on('data', () => {});
    sockets.push(socket);
}

function report() {
    holding = false;
    console.log(`connected ${connected} closed-by-server ${closedByServer}`);
    for (const socket of sockets) socket.destroy();
}

const deadline = Date.now() + holdMs;
function waitForCloses() {
    if ((connected === count && closedByServer === count) || Date.now() >= deadline) report();
    else setTimeout(waitForCloses, POLL_MS);
}
waitForCloses();

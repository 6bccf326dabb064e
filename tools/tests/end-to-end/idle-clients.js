// Opens COUNT connections to 127.0.0.1:PORT that send nothing and holds them, then prints
// "connected N closed-by-server M failed F" and closes them all. It holds them HOLD_MS, or, with
// EXPECTED_CLOSES, until all have connected and the server has closed that many (at most
// HOLD_MS), and then SETTLE_MS more, so that a slow server (a sanitizer's build on a busy
// machine) is waited for while a close too many still shows.
//
// Usage: node idle-clients.js PORT COUNT HOLD_MS [EXPECTED_CLOSES]
'use strict';
const net = require('net');

const [port, count, holdMs, expectedCloses] = process.argv.slice(2).map(Number);
const SETTLE_MS = 500;
const POLL_MS = 50;
let connected = 0;
let closedByServer = 0;
let failed = 0;
let holding = true;
const sockets = [];

for (let i = 0; i < count; ++i) {
    const socket = net.connect({host: '127.0.0.1', port});
    socket.on('connect', () => ++connected);
    socket.on('error', () => ++failed);
    socket.on('close', (hadError) => {
        if (holding && !hadError) ++closedByServer;
    });
    // The server's refusals and time-outs end in a close; any data is an answer nobody asked.
    socket.on('data', () => {});
    sockets.push(socket);
}

function report() {
    holding = false;
    console.log(`connected ${connected} closed-by-server ${closedByServer} failed ${failed}`);
    for (const socket of sockets) socket.destroy();
}

const deadline = Date.now() + holdMs;
function waitForCloses() {
    const done = connected + failed === count && closedByServer >= expectedCloses;
    if (done) setTimeout(report, SETTLE_MS);
    else if (Date.now() >= deadline) report();
    else setTimeout(waitForCloses, POLL_MS);
}

if (Number.isNaN(expectedCloses)) setTimeout(report, holdMs);
else waitForCloses();

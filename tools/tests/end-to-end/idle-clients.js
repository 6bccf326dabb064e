// Opens COUNT connections to 127.0.0.1:PORT that send nothing, holds them HOLD_MS, then prints
// "connected N closed-by-server M failed F" and closes them all.
//
// Usage: node idle-clients.js PORT COUNT HOLD_MS
'use strict';
const net = require('net');

const [port, count, holdMs] = process.argv.slice(2).map(Number);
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

setTimeout(() => {
    holding = false;
    console.log(`connected ${connected} closed-by-server ${closedByServer} failed ${failed}`);
    for (const socket of sockets) socket.destroy();
}, holdMs);

// Sends status requests to 127.0.0.1:PORT and reads none of the answers, for HOLD_MS, then
// prints "closed-by-server yes" or "closed-by-server no" and how much it could send.
//
// Usage: node unread-answers.js PORT HOLD_MS
'use strict';
const net = require('net');

const [port, holdMs] = process.argv.slice(2).map(Number);
// DLE EOT 1 over and over: far more answers than the buffers of the connection hold.
const requests = Buffer.alloc(3 << 20, Buffer.from([0x10, 0x04, 0x01]));
const mostBytes = 64 << 20;
let sent = 0;
let closed = false;

const socket = net.connect({host: '127.0.0.1', port}, () => {
    socket.pause();
    const send = () => {
        while (!closed && sent < mostBytes) {
            sent += requests.length;
            if (!socket.write(requests)) return;
        }
    };
    socket.on('drain', send);
    send();
});
socket.on('error', () => {});
socket.on('close', () => {
    closed = true;
});

setTimeout(() => {
    console.log(`closed-by-server ${closed ? 'yes' : 'no'} after ${sent >> 20} MiB`);
    socket.destroy();
}, holdMs);

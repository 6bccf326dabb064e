// Sends status requests to 127.0.0.1:PORT and reads none of the answers; prints
// "closed-by-server yes" once the server closes the connection, or "closed-by-server no" after
// HOLD_MS, with how much it could send.
//
// Usage: node unread-answers.js PORT HOLD_MS
'use strict';
const net = require('net');

const [port, holdMs] = process.argv.slice(2).map(Number);
// DLE EOT 1 over and over: far more answers than the buffers of the connection hold.
const requests = Buffer.alloc(1 << 20, Buffer.from([0x10, 0x04, 0x01]));
const mostBytes = 64 << 20;
let sent = 0;

const report = (closed) => {
    console.log(`closed-by-server ${closed ? 'yes' : 'no'} after ${sent >> 20} MiB`);
    process.exit(0);
};

const socket = net.connect({host: '127.0.0.1', port}, () => {
    socket.pause();
    const send = () => {
        while (sent < mostBytes) {
            sent += requests.length;
            if (!socket.write(requests)) return;
        }
    };
    socket.on('drain', send);
    send();
});
socket.on('error', () => {});
socket.on('close', () => report(true));
setTimeout(() => report(false), holdMs);

// Sends its standard input to the virtual printer's control socket and prints the answers, one a
// line, until it has one for each line it sent that was not blank.
// Usage: node control-socket.js PATH < LINES
"use strict";
const net = require("net");

const [path] = process.argv.slice(2);
const chunks = [];
process.stdin.on("data", (chunk) => chunks.push(chunk));
process.stdin.on("end", () => {
    const lines = Buffer.concat(chunks);
    // Blank lines are not answered.
    const expected = lines
        .toString("latin1")
        .split("\n")
        .slice(0, -1)
        .filter((line) => line.trim() !== "").length;
    let answers = "";
    const socket = net.connect({ path }, () => socket.write(lines));
    socket.on("data", (data) => {
        answers += data.toString("latin1");
        if (answers.split("\n").length - 1 >= expected) {
            process.stdout.write(answers);
            socket.end();
        }
    });
    socket.on("error", (error) => {
        console.error(`control socket ${path}: ${error.message}`);
        process.exit(1);
    });
    setTimeout(() => {
        console.error(`control socket ${path}: only these answers came:\n${answers}`);
        process.exit(1);
    }, 10000).unref();
});

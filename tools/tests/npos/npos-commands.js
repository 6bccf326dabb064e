#!/usr/bin/env node
// Prints the commands that the npos parser finds in ESC/POS byte streams, one line per stream
// given in hex: "CODE FUNCTION OFFSET LENGTH" items joined by '|' (code and function in hex,
// '-' for none), or "error OFFSET" where npos meets a command it has no rule for.
//
// Usage: node npos-commands.js NODE_MODULES_DIR HEX...
'use strict';

const path = require('path');

const [modules, ...streams] = process.argv.slice(2);
const rules = require(path.join(modules, 'npos/lib/parser/rules'));
const Parser = require(path.join(modules, 'npos/lib/parser'));

// npos has no rule for GS ( k, the 2D symbol functions; they take the pL pH form that npos
// already reads for GS ( A to GS ( N.
rules[0x1d]['(k'] = [0, 'd16'];
const parser = new Parser(rules);

const hex = (text) => Buffer.from(text, 'latin1').toString('hex').toUpperCase();

for (const stream of streams) {
  const ast = parser.analyze(Buffer.from(stream, 'hex'));
  if (ast.error) {
    const offset = /\((\d+)\//.exec(ast.error.message);
    console.log(`error ${offset ? offset[1] : ast.error.message}`);
    continue;
  }
  console.log(ast.tree
    .map((node) => [hex(String.fromCharCode(node.code)), node.fn ? hex(node.fn) : '-',
                    node.offset, node.length].join(' '))
    .join('|'));
}

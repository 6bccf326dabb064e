#!/usr/bin/env node
// The npos parser on one ESC/POS job, once for each line read from standard input: the side of
// decode_compare that runs in node. It reads the job and parses it once before it answers
// "ready", so that loading and the first compilation are not timed. Each answer is the number of
// nodes found, or "error" where npos meets a command it has no rule for.
//
// Usage: node npos-analyze.js NODE_MODULES_DIR JOB_FILE
'use strict';

const fs = require('fs');
const path = require('path');
const readline = require('readline');

const [modules, jobFile] = process.argv.slice(2);
const rules = require(path.join(modules, 'npos/lib/parser/rules'));
const Parser = require(path.join(modules, 'npos/lib/parser'));

// As the agreement test has it: GS ( k takes the pL pH form npos reads for GS ( A to GS ( N.
rules[0x1d]['(k'] = [0, 'd16'];
const parser = new Parser(rules);
const job = fs.readFileSync(jobFile);

const analyze = () => {
  const ast = parser.analyze(job);
  return ast.error ? 'error' : String(ast.tree.length);
};

analyze();
process.stdout.write('ready\n');
readline.createInterface({input: process.stdin}).on('line', () => {
  process.stdout.write(analyze() + '\n');
});

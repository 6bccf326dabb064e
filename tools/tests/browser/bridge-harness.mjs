// What the browser tests and the bridge benchmark both start: virtual printers, `moxprint bridge`
// on them, static servers for the pages, and Debian's Chromium.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import net from 'node:net';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const projectRoot = path.resolve(here, '../../..');
export const moduleFile = path.join(projectRoot, 'bindings/javascript/moxprint-bridge.js');
export const pageFile = path.join(here, 'page.html');

const READY_MS = 20000;

export function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// Polls until check() gives something other than undefined or false.
export async function eventually(what, check, timeoutMs = 15000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
        const value = await check();
        if (value !== undefined && value !== false) return value;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await sleep(50);
    }
}

export function freePort() {
    return new Promise((resolve, reject) => {
        const server = net.createServer();
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const {port} = server.address();
            server.close(() => resolve(port));
        });
    });
}

// A child whose output is kept, read as it comes, and which is stopped at the end.
class Child {
    constructor(command, args, options = {}) {
        this.command = `${path.basename(command)} ${args.join(' ')}`;
        this.stdout = '';
        this.stderr = '';
        this.process = spawn(command, args, {stdio: ['ignore', 'pipe', 'pipe'], ...options});
        this.process.stdout.setEncoding('utf8').on('data', (text) => (this.stdout += text));
        this.process.stderr.setEncoding('utf8').on('data', (text) => (this.stderr += text));
        this.exited = new Promise((resolve) => this.process.once('exit', resolve));
        this.running = true;
        this.exited.then(() => (this.running = false));
    }

    get pid() { return this.process.pid; }

    output() { return this.stdout + this.stderr; }

    async waitFor(pattern, what) {
        return eventually(`${this.command} to say ${what}`, () => {
            if (!this.running) throw new Error(`${this.command} ended:\n${this.output()}`);
            return this.output().match(pattern) ?? undefined;
        }, READY_MS);
    }

    async stop() {
        if (this.running) this.process.kill('SIGTERM');
        await this.exited;
    }
}

export function startChild(command, args, options) { return new Child(command, args, options); }

// What ready() gives once the child is ready; a child that never is gets stopped, or its pipes
// would keep this process alive after the tests.
async function whenReady(child, ready) {
    try {
        return await ready();
    } catch (error) {
        await child.stop();
        throw error;
    }
}

// moxprint serve on a loopback port of its choosing, keeping every byte in DIR/NAME.bin; with
// pictures, each job is drawn into DIR/NAME-png; with control, changes are taken on a socket.
export async function startVirtualPrinter(
    moxprint, dir, name, {pictures = false, control = false} = {}) {
    const rawFile = path.join(dir, `${name}.bin`);
    const args = ['serve', '--listen', '127.0.0.1:0', '--raw', rawFile];
    const printer = {name, rawFile};
    if (pictures) {
        printer.pngDir = path.join(dir, `${name}-png`);
        fs.mkdirSync(printer.pngDir, {recursive: true});
        args.push('--png', printer.pngDir);
    }
    if (control) {
        printer.controlPath = path.join(dir, `${name}.sock`);
        args.push('--control', printer.controlPath);
    }
    printer.child = startChild(moxprint, args);
    const ready = await whenReady(
        printer.child,
        () => printer.child.waitFor(/ready on net:127\.0\.0\.1:(\d+)/, 'it is ready'));
    printer.to = `net:127.0.0.1:${ready[1]}`;
    printer.received = () => (fs.existsSync(rawFile) ? fs.readFileSync(rawFile) : Buffer.alloc(0));
    printer.control = (line) => controlLine(printer.controlPath, line);
    return printer;
}

// One change to a virtual printer through its control socket; resolves with its answer.
function controlLine(socketPath, line) {
    return new Promise((resolve, reject) => {
        const socket = net.createConnection(socketPath, () => socket.write(`${line}\n`));
        let answer = '';
        socket.setEncoding('utf8');
        socket.on('data', (text) => {
            answer += text;
            if (answer.includes('\n')) {
                socket.end();
                resolve(answer.trim());
            }
        });
        socket.on('error', reject);
    });
}

// moxprint bridge in the foreground on its own configuration file, once it answers; on a port of
// its own unless given one.
export async function startBridge(moxprint, dir, config, port = undefined) {
    port ??= await freePort();
    fs.mkdirSync(dir, {recursive: true});
    const configFile = path.join(dir, 'bridge.json');
    fs.writeFileSync(configFile, JSON.stringify({...config, listen: `127.0.0.1:${port}`}, null, 2));
    const child = startChild(
        moxprint,
        ['bridge', '--config', configFile, '--foreground', '--listen', `127.0.0.1:${port}`],
        {env: {...process.env, XDG_CONFIG_HOME: path.join(dir, 'config')}});
    const url = `http://127.0.0.1:${port}`;
    // Any answer will do: one with a token refuses a request without it.
    await whenReady(child, () => eventually('the bridge to answer', async () => {
                               if (!child.running)
                                   throw new Error(`moxprint bridge ended:\n${child.output()}`);
                               try {
                                   await fetch(`${url}/v1/printers`);
                                   return true;
                               } catch {
                                   return false;
                               }
                           }, READY_MS));
    return {url, port, child, configFile, pid: child.pid};
}

// Serves the test page and the module, as a web site would, at an origin of its own.
export function startStaticServer() {
    const files = {
        '/page.html': {file: pageFile, type: 'text/html; charset=utf-8'},
        '/moxprint-bridge.js': {file: moduleFile, type: 'text/javascript; charset=utf-8'},
    };
    const server = http.createServer((request, response) => {
        const entry = files[new URL(request.url, 'http://page').pathname];
        if (!entry) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, {'Content-Type': entry.type, 'Cache-Control': 'no-store'});
        response.end(fs.readFileSync(entry.file));
    });
    return new Promise((resolve) => {
        server.listen(0, '127.0.0.1', () => {
            const origin = `http://127.0.0.1:${server.address().port}`;
            resolve({origin, close: () => new Promise((done) => server.close(done))});
        });
    });
}

// The Chromium to drive: MOX_CHROMIUM, else `chromium` on PATH.
export function chromiumPath() {
    if (process.env.MOX_CHROMIUM) return process.env.MOX_CHROMIUM;
    const found = spawnSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'});
    if (found.status !== 0) throw new Error('no chromium on PATH (set MOX_CHROMIUM)');
    return found.stdout.trim();
}

// Headless Chromium on a fresh profile, without the sandbox only for root, which it refuses to
// sandbox.
export async function launchBrowser(modulesDir, profileDir) {
    const {chromium} = createRequire(import.meta.url)(path.resolve(modulesDir, 'playwright-core'));
    return chromium.launchPersistentContext(profileDir, {
        executablePath: chromiumPath(),
        headless: true,
        chromiumSandbox: process.getuid?.() !== 0,
        args: [
            '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync'
        ],
    });
}

// A tab on the test page, talking to the bridge (with its token, if given), with its console
// kept.
export async function openPage(context, site, bridgeUrl, token = undefined) {
    const page = await context.newPage();
    page.consoleLines = [];
    page.on('console', (message) => page.consoleLines.push(message.text()));
    const settings = new URLSearchParams({bridge: bridgeUrl});
    if (token) settings.set('token', token);
    await page.goto(`${site.origin}/page.html?${settings}`);
    await page.waitForFunction(() => document.body.dataset.ready === 'yes');
    return page;
}

// VmRSS of a process, in KiB.
export function residentKiB(pid) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(status.match(/^VmRSS:\s+(\d+)/m)[1]);
}

// A web page's way to the receipt printers `moxprint bridge` serves on this computer. An ES
// module without dependencies: import { Bridge } from "./moxprint-bridge.js".

/** The address the bridge listens on when its configuration names none. */
export const DEFAULT_BRIDGE_URL = 'http://127.0.0.1:8910';

// Reconnection waits for the events socket: doubled after each failure, up to the longest.
const FIRST_RECONNECT_MS = 500;
const LONGEST_RECONNECT_MS = 10000;

/**
 * What the bridge refused, or why it could not be asked.
 * `code` is the bridge's error code ("unknown-printer", "origin-not-allowed", ...), or
 * "unreachable" when no answer could be read (the bridge is not running, or the browser kept the
 * answer from this page because its origin is not allowed), or "bad-answer".
 * `httpStatus` is the HTTP status, 0 when there was none.
 */
export class BridgeError extends Error {
    constructor(code, message, httpStatus = 0) {
        super(message);
        this.name = 'BridgeError';
        this.code = code;
        this.httpStatus = httpStatus;
    }
}

function base64Of(bytes) {
    // btoa takes a string of byte values; a few KiB at a time keeps the argument list short.
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x2000) {
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x2000));
    }
    return btoa(text);
}

/** One printer of the bridge's configuration, by name. */
export class Printer {
    /** @param {Bridge} bridge @param {string} name */
    constructor(bridge, name) {
        this.bridge = bridge;
        this.name = name;
    }

    /**
     * Prints a receipt (the JSON job `moxprint print --job` takes) and resolves once the printer
     * said what became of it: `{job, outcome, reason?, status?}`, outcome "printed", "not printed",
     * "unknown" or "sent" (not confirmed). A job not printed is not tried again by the bridge.
     * @param {object[]} receipt
     * @param {{confirm?: boolean, signal?: AbortSignal}} [options]
     */
    print(receipt, options = {}) { return this.#job({receipt}, options); }

    /**
     * Sends bytes as they are, with the same outcome as print().
     * @param {Uint8Array} bytes
     * @param {{confirm?: boolean, signal?: AbortSignal}} [options]
     */
    printRaw(bytes, options = {}) { return this.#job({raw: base64Of(bytes)}, options); }

    /**
     * What the printer reports now: `{printer, online, conditions, words, raw}`.
     * @param {{signal?: AbortSignal}} [options]
     */
    status(options = {}) {
        return this.bridge.request('GET', `${this.#path()}/status`, undefined, options);
    }

    #path() { return `/v1/printers/${encodeURIComponent(this.name)}`; }

    #job(body, {confirm, signal}) {
        if (confirm !== undefined) body.confirm = confirm;
        return this.bridge.request('POST', `${this.#path()}/jobs`, body, {signal});
    }
}

/** The bridge at one address. */
export class Bridge {
    #listeners = new Map([
        ['status', new Set()],
        ['job', new Set()],
    ]);
    #socket = null;
    #reconnectMs = FIRST_RECONNECT_MS;
    #reconnectTimer = null;

    /**
     * @param {string} [url] where the bridge listens
     * @param {{token?: string}} [options] token: the bridge's bearer token, when it has one
     */
    constructor(url = DEFAULT_BRIDGE_URL, {token} = {}) {
        this.url = url.replace(/\/+$/, '');
        this.token = token;
    }

    /** The printers the bridge knows: `[{name, to, profile, status}]`. */
    async printers(options = {}) {
        return (await this.request('GET', '/v1/printers', undefined, options)).printers;
    }

    /** @param {string} name @returns {Printer} */
    printer(name) { return new Printer(this, name); }

    /**
     * Asks the bridge for a pairing code for this page's origin; the bridge shows it to the person
     * at the computer, not to the page. Resolves with `{pairing: "requested"}`.
     */
    requestPairing(options = {}) { return this.request('POST', '/v1/pairing', {}, options); }

    /**
     * Enters the code the person read from the bridge; once accepted the origin may print.
     * Rejects with code "bad-pairing-code" when it is wrong or expired.
     * @param {string} code
     */
    pair(code, options = {}) {
        return this.request('POST', '/v1/pairing', {code: String(code)}, options);
    }

    /**
     * Calls back with `{type: "status", printer, status}` whenever a printer's status changes.
     * @returns {() => void} stops these calls
     */
    onStatus(callback) { return this.#listen('status', callback); }

    /**
     * Calls back with `{type: "job", job, printer, state, reason?}` as each job moves on.
     * @returns {() => void} stops these calls
     */
    onJob(callback) { return this.#listen('job', callback); }

    /** Drops every event listener and the events connection. */
    close() {
        for (const callbacks of this.#listeners.values()) callbacks.clear();
        this.#disconnect();
    }

    /**
     * One call of the bridge's HTTP API: resolves with the JSON answer, rejects with a
     * BridgeError.
     */
    async request(method, path, body, {signal} = {}) {
        const headers = {};
        if (body !== undefined) headers['Content-Type'] = 'application/json';
        if (this.token) headers.Authorization = `Bearer ${this.token}`;
        let answer;
        try {
            answer = await fetch(this.url + path, {
                method,
                headers,
                body: body === undefined ? undefined : JSON.stringify(body),
                credentials: 'omit',
                signal,
            });
        } catch (error) {
            if (error.name === 'AbortError') throw error;
            throw new BridgeError(
                'unreachable',
                `No answer from the bridge at ${this.url}: it is not running, or this page's ` +
                    'origin is not allowed (pair it first)',
            );
        }
        let json;
        try {
            json = await answer.json();
        } catch {
            throw new BridgeError(
                'bad-answer', `The bridge answered ${answer.status} without JSON`, answer.status);
        }
        if (!answer.ok) {
            const {code = 'bad-answer', message = `HTTP ${answer.status}`} = json.error ?? {};
            throw new BridgeError(code, message, answer.status);
        }
        return json;
    }

    #listen(type, callback) {
        this.#listeners.get(type).add(callback);
        this.#connect();
        return () => {
            this.#listeners.get(type).delete(callback);
            if (!this.#listening()) this.#disconnect();
        };
    }

    #listening() { return [...this.#listeners.values()].some((callbacks) => callbacks.size > 0); }

    #connect() {
        if (this.#socket || this.#reconnectTimer) return;
        const address = new URL(this.url.replace(/^http/, 'ws') + '/v1/events');
        // A browser puts no header on a WebSocket: the token goes in the query.
        if (this.token) address.searchParams.set('token', this.token);
        const socket = new WebSocket(address);
        this.#socket = socket;
        socket.onopen = () => {
            this.#reconnectMs = FIRST_RECONNECT_MS;
        };
        socket.onmessage = (message) => {
            let event;
            try {
                event = JSON.parse(message.data);
            } catch {
                return;
            }
            for (const callback of [...(this.#listeners.get(event?.type) ?? [])]) callback(event);
        };
        socket.onclose = () => {
            if (this.#socket !== socket) return;
            this.#socket = null;
            if (!this.#listening()) return;
            this.#reconnectTimer = setTimeout(() => {
                this.#reconnectTimer = null;
                this.#connect();
            }, this.#reconnectMs);
            this.#reconnectMs = Math.min(this.#reconnectMs * 2, LONGEST_RECONNECT_MS);
        };
    }

    #disconnect() {
        clearTimeout(this.#reconnectTimer);
        this.#reconnectTimer = null;
        const socket = this.#socket;
        this.#socket = null;
        socket?.close();
    }
}

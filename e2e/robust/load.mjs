// Load run against the asset server over loopback: 64 concurrent clients send a fixed number of
// requests of mixed kinds on raw sockets - well-formed GET/HEAD of every file, redirects, misses,
// traversal attempts, keep-alive sequences, Range headers of every shape, absolute-form targets,
// malformed request lines, huge headers and connections dropped at every stage. Every well-formed request must get exactly the right answer; the rest
// may be refused in any way but must not stall the server. Afterwards the server must still
// answer. Bounded by count and by a deadline.
//   node e2e/robust/load.mjs <build dir> [requests]
// Prints one line per check ("ok - ..." / "not ok - ...") and a JSON summary.
import net from 'node:net';
import { existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startAssetServe, stop } from './proc.mjs';
import { limit } from '../lib/slow.js';
// Seeded, so a failing mix can be replayed (LOAD_SEED=...).
import { mulberry32 as prng } from '../../web/src/core/random.js';

const CLIENTS = 64;
// Limits, scaled for a slow or busy machine (e2e/lib/slow.js).
const DEADLINE_MS = limit(150_000);
const REQUEST_TIMEOUT_MS = limit(30_000);

// Reads one HTTP response from `buf` starting at `at`; null while incomplete.
function parseResponse(buf, at, head) {
  const end = buf.indexOf('\r\n\r\n', at);
  if (end < 0) return null;
  const lines = buf.subarray(at, end).toString('latin1').split('\r\n');
  const m = /^HTTP\/1\.[01] (\d{3})/.exec(lines[0]);
  if (!m) return { bad: lines[0] };
  const headers = {};
  for (const l of lines.slice(1)) {
    const c = l.indexOf(':');
    if (c > 0) headers[l.slice(0, c).toLowerCase()] = l.slice(c + 1).trim();
  }
  const length = head ? 0 : Number(headers['content-length'] ?? 0);
  if (buf.length < end + 4 + length) return null;
  return { status: Number(m[1]), headers, body: buf.subarray(end + 4, end + 4 + length),
    next: end + 4 + length };
}

// Sends `chunks` and collects one response per entry of `heads` (true: the answer to a HEAD, so
// no body). With `oneByOne` each chunk is written only after the previous answer arrived, as a
// browser reuses a connection; otherwise all at once. `abortAfterBytes` drops the connection once
// that much has arrived; `giveUpMs` closes it quietly when no complete answer came by then.
// Resolves { responses, error }.
function exchange(port, chunks, heads, { abortAfterBytes, oneByOne, giveUpMs } = {}) {
  return new Promise((resolvePromise) => {
    const sock = net.connect({ host: '127.0.0.1', port });
    let buf = Buffer.alloc(0);
    const responses = [];
    let done = false;
    const finish = (error) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      sock.destroy();
      resolvePromise({ responses, error });
    };
    const timer = setTimeout(() => finish(giveUpMs ? 'gave up' : 'timeout'),
      giveUpMs ?? REQUEST_TIMEOUT_MS);
    sock.on('connect', () => {
      for (const c of oneByOne ? chunks.slice(0, 1) : chunks) sock.write(c);
    });
    sock.on('data', (d) => {
      buf = Buffer.concat([buf, d]);
      if (abortAfterBytes !== undefined && buf.length >= abortAfterBytes) return finish(null);
      let at = 0;
      for (;;) {
        const r = parseResponse(buf, at, heads[responses.length]);
        if (!r) break;
        if (r.bad) return finish(`bad status line ${JSON.stringify(r.bad)}`);
        responses.push(r);
        at = r.next;
        if (responses.length === heads.length) return finish(null);
        if (oneByOne) sock.write(chunks[responses.length]);
      }
      buf = buf.subarray(at);
    });
    sock.on('error', (e) => finish(e.code || String(e)));
    sock.on('close', () => finish(responses.length === heads.length ? null : 'closed'));
  });
}

const req = (method, path, extra = '', close = true) =>
  `${method} ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n${extra}${close ? 'Connection: close\r\n' : ''}\r\n`;

// What the server must answer to a Range header on a file of `size` bytes: one byte range is a
// part or, past the end, a refusal; anything else is the whole file. Written apart from the
// server's own reading, from the HTTP rules.
export function expectedRange(header, size) {
  const m = /^\s*bytes\s*=\s*(.*)$/i.exec(header);
  if (!m) return { status: 200 };
  const parts = m[1].split(',').map((x) => x.trim()).filter(Boolean);
  if (parts.length !== 1) return { status: 200 };
  const r = /^(\d*)-(\d*)$/.exec(parts[0]);
  if (!r || (r[1] === '' && r[2] === '')) return { status: 200 };
  const refuse = { status: 416, range: `bytes */${size}` };
  let first;
  let last;
  if (r[1] === '') {
    const n = BigInt(r[2]);
    if (n === 0n || size === 0) return refuse;
    first = n >= BigInt(size) ? 0 : size - Number(n);
    last = size - 1;
  } else {
    const a = BigInt(r[1]);
    const b = r[2] === '' ? null : BigInt(r[2]);
    if (b !== null && b < a) return { status: 200 };
    if (a >= BigInt(size)) return refuse;
    first = Number(a);
    last = b === null || b >= BigInt(size) ? size - 1 : Number(b);
  }
  return { status: 206, range: `bytes ${first}-${last}/${size}`, first, last };
}

export async function runLoad(buildDir, total = 12_000, seed = Number(process.env.LOAD_SEED || 6)) {
  const web = join(buildDir, 'web');
  const files = { '/': readFileSync(join(web, 'index.html')),
    '/three.min.js': readFileSync(join(web, 'three.min.js')) };
  if (existsSync(join(web, 'vo.js'))) files['/vo.js'] = readFileSync(join(web, 'vo.js'));
  const served = Object.keys(files);
  const notFound = Buffer.from('404 page not found');

  const server = await startAssetServe(join(buildDir, 'asset-serve'), 0);
  const { port } = server;
  const rnd = prng(seed);
  const pick = (list) => list[Math.floor(rnd() * list.length)];

  // Checks of a well-formed answer; returns an error text or null.
  const expectFile = (r, path, head) => {
    if (r.status !== 200) return `status ${r.status}`;
    const type = path === '/' ? 'text/html; charset=utf-8' : 'text/javascript; charset=utf-8';
    if (r.headers['content-type'] !== type) return `content-type ${r.headers['content-type']}`;
    if (Number(r.headers['content-length']) !== files[path].length) return 'content-length';
    if (!head && !r.body.equals(files[path])) return 'body differs';
    return null;
  };
  // A file asked for with a Range header: the status, Content-Range, length and bytes agree.
  const expectRangeAnswer = (r, path, header, head) => {
    const size = files[path].length;
    const want = path === '/' ? { status: 200 } : expectedRange(header, size);
    if (r.status !== want.status) return `status ${r.status}, wanted ${want.status} for ${header}`;
    if ((r.headers['content-range'] ?? '') !== (want.range ?? '')) {
      return `content-range ${r.headers['content-range']} for ${header}`;
    }
    if (r.headers['accept-ranges'] !== 'bytes') return 'no accept-ranges';
    const body = want.status === 200 ? files[path]
      : want.status === 206 ? files[path].subarray(want.first, want.last + 1) : Buffer.alloc(0);
    if (Number(r.headers['content-length']) !== body.length) return `content-length for ${header}`;
    if (!head && !r.body.equals(body)) return `body differs for ${header}`;
    return null;
  };
  const rangeHeader = (size) => {
    const n = () => Math.floor(rnd() * size * 1.2);
    const how = Math.floor(rnd() * 9);
    if (how === 0) { const a = n(); return `bytes=${a}-${a + Math.floor(rnd() * 5000)}`; }
    if (how === 1) return `bytes=${n()}-`;
    if (how === 2) return `bytes=-${n()}`;
    if (how === 3) return `bytes=${size + Math.floor(rnd() * 1e6)}-`; // beyond the end
    if (how === 4) return `bytes=${'9'.repeat(12 + Math.floor(rnd() * 30))}-`; // huge
    if (how === 5) return `bytes=-${pick(['0', '', '-1', '1-2'])}`; // empty or negative
    if (how === 6) return 'bytes=' + Array.from({ length: 2 + Math.floor(rnd() * 400) }, () => `${n()}-${n()}`).join(',');
    if (how === 7) { const a = n(); return `bytes=${a + 10}-${a}`; } // backwards
    return pick(['items=0-10', 'bytes=abc', 'bytes 0-10', 'bytes=0-10, ,', ' BYTES=0-0']);
  };
  const expect404 = (r) => (r.status === 404 && r.body.equals(notFound) ? null : `status ${r.status}`);

  // Each kind: [weight, class, run() -> error text or null]. Class "good" must succeed;
  // "hostile" must not stall or leak; "abort" only has to end.
  const kinds = {
    get: [30, 'good', async () => {
      const path = pick(served);
      const { responses, error } = await exchange(port, [req('GET', path)], [false]);
      return error || expectFile(responses[0], path, false);
    }],
    head: [4, 'good', async () => {
      const path = pick(served);
      const { responses, error } = await exchange(port, [req('HEAD', path)], [true]);
      return error || expectFile(responses[0], path, true);
    }],
    redirect: [5, 'good', async () => {
      const { responses, error } = await exchange(port, [req('GET', '/index.html')], [false]);
      if (error) return error;
      const r = responses[0];
      return r.status === 301 && r.headers.location === './' ? null : `status ${r.status}`;
    }],
    missing: [5, 'good', async () => {
      const path = pick(['/nope.js', '/index.htm', '/three.min.js/', '/web/index.html',
        '/%2e%2e/%2e%2e/etc/passwd', '/..%5c..%5cetc%5cpasswd', '/' + 'x'.repeat(1500)]);
      const { responses, error } = await exchange(port, [req('GET', path)], [false]);
      return error || expect404(responses[0]);
    }],
    traversalToRoot: [4, 'good', async () => {
      const path = pick(['/../../../', '/%2e%2e/', '/a/b/../../', '/./']);
      const { responses, error } = await exchange(port, [req('GET', path)], [false]);
      return error || expectFile(responses[0], '/', false);
    }],
    keepAlive: [12, 'good', async () => {
      // Three requests on one connection, the last one closing it.
      const paths = [pick(served), pick(served), pick(served)];
      const chunks = paths.map((p, i) => req('GET', p, '', i === paths.length - 1));
      const { responses, error } = await exchange(port, chunks, [false, false, false],
        { oneByOne: true });
      if (error) return error;
      for (let i = 0; i < paths.length; i++) {
        const e = expectFile(responses[i], paths[i], false);
        if (e) return `request ${i + 1}: ${e}`;
      }
      return null;
    }],
    range: [10, 'good', async () => {
      const path = pick(served);
      const header = rangeHeader(files[path].length);
      const head = rnd() < 0.2;
      const { responses, error } = await exchange(port,
        [req(head ? 'HEAD' : 'GET', path, `Range: ${header}\r\n`)], [head]);
      return error || expectRangeAnswer(responses[0], path, header, head);
    }],
    absolute: [6, 'good', async () => {
      const path = pick(served);
      const own = rnd() < 0.75;
      const origin = own ? pick([`http://127.0.0.1:${port}`, `HTTP://localhost:${port}`])
        : pick(['http://127.0.0.1', `http://127.0.0.1:${port + 1}`, `http://example.com:${port}`,
          `https://127.0.0.1:${port}`]);
      const { responses, error } = await exchange(port, [req('GET', origin + path)], [false]);
      if (error) return error;
      if (own) return expectFile(responses[0], path, false);
      return responses[0].status === 400 ? null : `foreign origin got ${responses[0].status}`;
    }],
    malformed: [12, 'hostile', async () => {
      const line = pick([
        'GET\r\n\r\n', 'GET /\r\n\r\n', '\r\n\r\n', 'GARBAGE\x00\x01\x02\xff\r\n\r\n',
        'GET / HTTP/9.9\r\n\r\n', 'GET / FTP/1.0\r\n\r\n', 'get / http/1.1\r\n\r\n',
        'GET  /  HTTP/1.1\r\n\r\n', 'GET / HTTP/1.1\nHost: x\n\n', 'GET /%zz HTTP/1.1\r\n\r\n',
        'GET ' + '/a'.repeat(6000) + ' HTTP/1.1\r\n\r\n',
        'POST / HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello',
        'DELETE /vo.js HTTP/1.1\r\nConnection: close\r\n\r\n',
        'GET / HTTP/1.1\r\nContent-Length: -1\r\nConnection: close\r\n\r\n',
        'GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\nzz\r\n',
        Buffer.from(Array.from({ length: 512 }, () => Math.floor(rnd() * 256))),
      ]);
      return hostile(port, [line], files);
    }],
    hugeHeaders: [8, 'hostile', async () => {
      const which = Math.floor(rnd() * 3);
      let headers;
      if (which === 0) headers = `X-Big: ${'a'.repeat(64 * 1024)}\r\n`;
      else if (which === 1) headers = Array.from({ length: 400 }, (_, i) => `X-H${i}: ${'b'.repeat(40)}\r\n`).join('');
      else headers = `Cookie: ${'c=d; '.repeat(3000)}\r\n`;
      if (rnd() < 0.5) headers += `Range: bytes=${'0-1,'.repeat(2000 + Math.floor(rnd() * 4000))}0-1\r\n`;
      return hostile(port, [req('GET', '/', headers)], files);
    }],
    abort: [20, 'abort', async () => {
      const how = Math.floor(rnd() * 4);
      if (how === 0) return dropAfter(port, [], 0); // connect and drop
      if (how === 1) return dropAfter(port, ['GET /three.min'], 5); // half a request line
      if (how === 2) return dropAfter(port, [req('GET', '/', 'X-Partial: yes\r\n').slice(0, -2)], 5);
      // a large response, dropped after its first bytes
      await exchange(port, [req('GET', '/three.min.js')], [false], { abortAfterBytes: 1 });
      return null;
    }],
  };

  const table = [];
  for (const [name, [weight, cls, run]] of Object.entries(kinds)) {
    for (let i = 0; i < weight; i++) table.push({ name, cls, run });
  }
  const stats = {};
  const failures = [];
  let issued = 0;
  const started = Date.now();
  let late = false;

  async function client() {
    while (issued < total) {
      if (Date.now() - started > DEADLINE_MS) {
        late = true;
        return;
      }
      issued++;
      const k = pick(table);
      const s = (stats[k.name] ??= { sent: 0, failed: 0 });
      s.sent++;
      let err;
      try {
        err = await k.run();
      } catch (e) {
        err = String(e);
      }
      if (err && k.cls !== 'abort') {
        s.failed++;
        if (failures.length < 20) failures.push(`${k.name}: ${err}`);
      }
    }
  }
  await Promise.all(Array.from({ length: CLIENTS }, client));
  const seconds = (Date.now() - started) / 1000;

  // The server still answers, the same process as before.
  const after = await exchange(port, [req('GET', '/')], [false]);
  const stillAnswers = !after.error && expectFile(after.responses[0], '/', false) === null;
  const alive = server.child.exitCode === null && server.child.signalCode === null;
  await stop(server.child);

  const goodFailed = Object.entries(stats).filter(([n]) => kinds[n][1] === 'good')
    .reduce((a, [, s]) => a + s.failed, 0);
  const hostileFailed = Object.entries(stats).filter(([n]) => kinds[n][1] === 'hostile')
    .reduce((a, [, s]) => a + s.failed, 0);
  return { seed, clients: CLIENTS, requests: issued, seconds, late, stats, failures, goodFailed,
    hostileFailed, hostileOutcomes, stillAnswers, alive };
}

// A hostile request may be answered with an error, with one of the served files, or by closing
// or ignoring the connection (the client gives up after a second, as a real one would), but never
// with a 5xx, never with bytes other than a served file's, and never after a stall the client
// notices as a time-out.
const hostileOutcomes = {};
async function hostile(port, chunks, files) {
  const { responses, error } = await exchange(port, chunks, [false], { giveUpMs: 1000 });
  const outcome = responses.length ? String(responses[0].status) : error;
  hostileOutcomes[outcome] = (hostileOutcomes[outcome] || 0) + 1;
  if (responses.length === 0) return error === 'gave up' || error === 'closed' ||
    error === 'ECONNRESET' || error === 'EPIPE' ? null : error;
  const r = responses[0];
  if (r.status >= 500) return `status ${r.status}`;
  if (r.status === 200 && !Object.values(files).some((f) => f.equals(r.body))) {
    return 'answered 200 with bytes of no served file';
  }
  if (r.status === 206) {
    const m = /^bytes (\d+)-(\d+)\/(\d+)$/.exec(r.headers['content-range'] ?? '');
    if (!m || !Object.values(files).some((f) => f.length === Number(m[3]) &&
      f.subarray(Number(m[1]), Number(m[2]) + 1).equals(r.body))) return 'part of no served file';
  }
  return null;
}

// Writes the chunks, waits `ms`, and drops the connection without reading an answer.
function dropAfter(port, chunks, ms) {
  return new Promise((resolvePromise) => {
    const sock = net.connect({ host: '127.0.0.1', port });
    sock.on('error', () => {});
    sock.on('connect', () => {
      for (const c of chunks) sock.write(c);
      setTimeout(() => {
        sock.resetAndDestroy ? sock.resetAndDestroy() : sock.destroy();
        resolvePromise(null);
      }, ms);
    });
    sock.on('close', () => resolvePromise(null));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const buildDir = resolve(process.argv[2] || 'build');
  const total = Number(process.argv[3] || 12_000);
  const r = await runLoad(buildDir, total);
  const checks = [
    [`${r.requests} requests from ${r.clients} clients within the deadline (${r.seconds.toFixed(1)} s)`,
      !r.late && r.requests >= total],
    [`no well-formed request failed (${r.goodFailed} failed)`, r.goodFailed === 0],
    [`no hostile request got a server error or foreign bytes (${r.hostileFailed} failed)`,
      r.hostileFailed === 0],
    ['the server still answers afterwards', r.stillAnswers && r.alive],
  ];
  for (const [name, ok] of checks) console.log(`${ok ? 'ok' : 'not ok'} - load: ${name}`);
  for (const f of r.failures) console.log(`# ${f}`);
  console.log('# requests by kind: ' + JSON.stringify(r.stats));
  console.log('# hostile requests by outcome: ' + JSON.stringify(r.hostileOutcomes));
  process.exit(checks.every(([, ok]) => ok) ? 0 : 1);
}

// Process helpers for the robustness runs and the host benchmarks: the asset server and an X
// server started as children, the process tree under a pid, its listening sockets and peak memory,
// all read from /proc.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { once } from 'node:events';
import { limit } from '../lib/slow.js';

export function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// Resolves with the first line the child prints on stdout, or rejects when it exits first or
// stays silent for `ms`.
function firstLine(child, ms) {
  return new Promise((resolve, reject) => {
    let buf = '';
    const timer = setTimeout(() => reject(new Error(`no output within ${ms} ms`)), ms);
    child.stdout.on('data', (d) => {
      buf += d;
      const nl = buf.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        resolve(buf.slice(0, nl).trim());
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`exited with ${code} before printing`));
    });
  });
}

// build/asset-serve, optionally on a given port; resolves to { child, url, port }.
export async function startAssetServe(bin, port) {
  const args = port === undefined ? [] : ['--port', String(port)];
  const child = spawn(bin, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await firstLine(child, limit(10_000));
  const m = /^http:\/\/127\.0\.0\.1:(\d+)\/$/.exec(url);
  if (!m) throw new Error(`asset-serve printed ${url}`);
  return { child, url, port: Number(m[1]) };
}

// A private Xvfb on a display it picks itself; resolves to { child, display }.
export async function startXvfb(width = 1600, height = 1000) {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`,
    '-nolisten', 'tcp', '-noreset'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let buf = '';
    const timer = setTimeout(() => reject(new Error('Xvfb did not start')), limit(10_000));
    child.stdio[3].on('data', (d) => {
      buf += d;
      if (buf.includes('\n')) {
        clearTimeout(timer);
        resolve(':' + buf.trim());
      }
    });
    child.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return { child, display };
}

// Stops a child we started (by its pid) and waits for it to go, escalating after `ms`.
export async function stop(child, ms = 3000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const gone = once(child, 'exit');
  child.kill('SIGTERM');
  const t = setTimeout(() => child.kill('SIGKILL'), ms);
  await gone;
  clearTimeout(t);
}

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name may hold spaces and parentheses; the fields resume after the last ')'.
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return -1;
  }
}

export function commOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
}

// pid and every process below it.
export function processTree(pid) {
  const all = readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number);
  const children = new Map();
  for (const p of all) {
    const pp = parentOf(p);
    if (!children.has(pp)) children.set(pp, []);
    children.get(pp).push(p);
  }
  const out = [];
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    out.push(p);
    todo.push(...(children.get(p) || []));
  }
  return out;
}

function socketInodes(pid) {
  const inodes = new Set();
  let fds = [];
  try {
    fds = readdirSync(`/proc/${pid}/fd`);
  } catch {
    return inodes;
  }
  for (const fd of fds) {
    try {
      const m = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
      if (m) inodes.add(m[1]);
    } catch {
      // the descriptor closed while we looked
    }
  }
  return inodes;
}

// "0100007F" (little-endian IPv4 as /proc prints it) -> "127.0.0.1"; IPv6 in its 32 hex digits.
function procAddress(hex) {
  if (hex.length === 8) {
    return [3, 2, 1, 0].map((i) => parseInt(hex.slice(i * 2, i * 2 + 2), 16)).join('.');
  }
  const words = [];
  for (let w = 0; w < 4; w++) {
    const le = hex.slice(w * 8, w * 8 + 8);
    const be = le.match(/../g).reverse().join('');
    words.push(be.slice(0, 4), be.slice(4, 8));
  }
  return words.map((x) => x.replace(/^0+(?=.)/, '').toLowerCase()).join(':');
}

// Every TCP socket in the LISTEN state held by one of the pids: { pid, family, address, port }.
export function listeners(pids) {
  const owner = new Map();
  for (const pid of pids) for (const inode of socketInodes(pid)) owner.set(inode, pid);
  const found = [];
  for (const [family, file] of [['tcp', '/proc/net/tcp'], ['tcp6', '/proc/net/tcp6']]) {
    let text = '';
    try {
      text = readFileSync(file, 'utf8');
    } catch {
      continue;
    }
    for (const line of text.split('\n').slice(1)) {
      const f = line.trim().split(/\s+/);
      if (f.length < 10 || f[3] !== '0A') continue; // 0A: LISTEN
      const inode = f[9];
      if (!owner.has(inode)) continue;
      const [addr, port] = f[1].split(':');
      found.push({ pid: owner.get(inode), family, address: procAddress(addr),
        port: parseInt(port, 16) });
    }
  }
  return found;
}

// Peak resident set (VmHWM) of a live process in KiB, or null when it is gone.
export function peakRssKiB(pid) {
  try {
    const m = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) : null;
  } catch {
    return null;
  }
}

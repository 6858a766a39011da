// The asset server listens on the loopback address alone: while build/asset-serve and the game
// itself (build/moodhurl in a private Xvfb) run, every listening TCP socket of their process
// trees, read from the kernel's socket table (/proc/net/tcp and tcp6), is on 127.0.0.1.
//   node e2e/robust/listener.mjs <build dir>
import { mkdtempSync, rmSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { get } from 'node:http';
import { listeners, processTree, sleep, startAssetServe, startXvfb, stop } from './proc.mjs';
import { limit } from '../lib/slow.js';

function fetchStatus(port) {
  return new Promise((res) => {
    const r = get({ host: '127.0.0.1', port, path: '/', timeout: 5000 }, (m) => {
      m.resume();
      res(m.statusCode);
    });
    r.on('error', () => res(0));
    r.on('timeout', () => r.destroy());
  });
}

// Waits until the process tree holds at least one listener; returns them all.
async function waitForListeners(pid, ms) {
  const until = Date.now() + ms;
  for (;;) {
    const found = listeners(processTree(pid));
    if (found.length || Date.now() > until) return found;
    await sleep(50);
  }
}

async function check(label, pid) {
  const found = await waitForListeners(pid, limit(20_000));
  const results = [];
  results.push([`${label}: holds a listening socket`, found.length > 0]);
  const shown = found.map((l) => `${l.family} ${l.address}:${l.port}`).join(', ') || 'none';
  results.push([`${label}: listens on 127.0.0.1 only (${shown})`,
    found.length > 0 && found.every((l) => l.family === 'tcp' && l.address === '127.0.0.1')]);
  if (found.length) {
    const status = await fetchStatus(found[0].port);
    results.push([`${label}: answers on 127.0.0.1:${found[0].port} (status ${status})`, status === 200]);
  }
  return results;
}

export async function runListenerChecks(buildDir) {
  const results = [];
  const server = await startAssetServe(join(buildDir, 'asset-serve'));
  try {
    results.push(...(await check('asset-serve', server.child.pid)));
  } finally {
    await stop(server.child);
  }

  const home = mkdtempSync(join(tmpdir(), 'mh-listen-'));
  const x = await startXvfb();
  let game;
  try {
    game = spawn(join(buildDir, 'moodhurl'), [], {
      stdio: 'ignore',
      env: { ...process.env, DISPLAY: x.display, GDK_BACKEND: 'x11', HOME: home,
        XDG_CONFIG_HOME: join(home, 'config'), XDG_CACHE_HOME: join(home, 'cache') },
    });
    results.push(...(await check('moodhurl', game.pid)));
  } finally {
    await stop(game);
    await stop(x.child);
    rmSync(home, { recursive: true, force: true });
  }
  return results;
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const results = await runListenerChecks(resolve(process.argv[2] || 'build'));
  for (const [name, ok] of results) console.log(`${ok ? 'ok' : 'not ok'} - listener: ${name}`);
  process.exit(results.every(([, ok]) => ok) ? 0 : 1);
}

// Starts the real asset server test executable on a free loopback port.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { limit } from './slow.js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

/** The build tree: $BUILD (relative to the repository root) or build/. */
export const buildDir = () => resolve(root, process.env.BUILD || 'build');

/**
 * Spawns `<build>/asset-serve --port 0`, which serves the embedded page and prints its URL
 * ("http://127.0.0.1:PORT/") as its first line, within timeoutMs (scaled for this machine).
 * Resolves to { url, port, close }; close() stops the server and waits for it to exit.
 */
export async function startServer({ timeoutMs = limit(10_000) } = {}) {
  const bin = resolve(buildDir(), 'asset-serve');
  if (!existsSync(bin)) throw new Error(`${bin} is missing: run "make build" first`);
  const child = spawn(bin, ['--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const stopOnExit = () => child.kill('SIGKILL');
  process.once('exit', stopOnExit);
  const exited = new Promise((res) => child.once('exit', res));

  const url = await new Promise((res, rej) => {
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => rej(new Error(`${bin} printed no URL within ${timeoutMs} ms`)), timeoutMs);
    lines.once('line', (line) => {
      clearTimeout(timer);
      const m = /^http:\/\/127\.0\.0\.1:(\d+)\/$/.exec(line.trim());
      m ? res(line.trim()) : rej(new Error(`${bin} printed "${line}" instead of its URL`));
    });
    child.once('error', (e) => { clearTimeout(timer); rej(e); });
    child.once('exit', (code, sig) => { clearTimeout(timer); rej(new Error(`${bin} exited (${code ?? sig}) before printing its URL`)); });
  }).catch((e) => { child.kill('SIGKILL'); process.off('exit', stopOnExit); throw e; });
  child.stdout.resume(); // keep draining later output so the server never blocks on a full pipe

  return {
    url,
    port: Number(new URL(url).port),
    async close() {
      process.off('exit', stopOnExit);
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
    },
  };
}

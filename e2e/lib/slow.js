// How long a test may wait for what it needs: a generous limit, scaled for a slow or busy machine
// by the one factor of e2e/lib/machine.sh (MH_SLOW when set), read once per test process.
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

function factor() {
  try {
    const out = execFileSync('sh', [join(dirname(fileURLToPath(import.meta.url)), 'machine.sh'), 'slow'], { encoding: 'utf8' });
    const n = Number(out.trim());
    return n >= 1 ? n : 4;
  } catch {
    return 4;
  }
}

/** The factor every wait is scaled by: 4 with two cores or more free, up to 8 on a starved machine. */
export const SLOW = factor();

/** ms scaled by the factor: give ms as ten times what the wait takes on an idle machine. */
export const limit = (ms) => Math.round(ms * SLOW);

/**
 * Calls check() (it may be async) every `every` ms of real time until it returns something truthy,
 * and resolves to that; gives up after limit(ms), resolving to the last falsy result. For what
 * comes on real time while the page's clock is fake (image decoding, audio state).
 */
export async function waitUntil(check, { ms = 10_000, every = 25 } = {}) {
  const end = Date.now() + limit(ms);
  for (;;) {
    const got = await check();
    if (got || Date.now() > end) return got;
    await new Promise((r) => setTimeout(r, every));
  }
}

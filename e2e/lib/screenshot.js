// Compares a screenshot with a reference image under e2e/reference/, with a tolerance.
import { PNG } from 'pngjs';
import pixelmatch from 'pixelmatch';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildDir } from './server.js';

export const referenceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../reference');

/**
 * Checks a PNG buffer against e2e/reference/<name>.png. Passes when at most maxDiffRatio of the
 * pixels differ by more than pixelmatch's colour threshold (0..1). With UPDATE_REFERENCE=1 it
 * (re)writes the reference instead. A missing reference or a size change is an error. On a
 * mismatch the actual image and the diff go to <build>/e2e-diff/ and the error names them.
 * Returns { diffPixels, ratio }.
 */
export function matchReference(png, name, { maxDiffRatio = 0.002, threshold = 0.1 } = {}) {
  const ref = join(referenceDir, `${name}.png`);
  if (process.env.UPDATE_REFERENCE === '1') {
    mkdirSync(referenceDir, { recursive: true });
    writeFileSync(ref, png);
    return { diffPixels: 0, ratio: 0 };
  }
  if (!existsSync(ref)) throw new Error(`no reference ${ref}: run with UPDATE_REFERENCE=1 and look at it`);
  const want = PNG.sync.read(readFileSync(ref));
  const got = PNG.sync.read(png);
  if (want.width !== got.width || want.height !== got.height) {
    throw new Error(`${name}: ${got.width}x${got.height} screenshot, ${want.width}x${want.height} reference`);
  }
  const diff = new PNG({ width: got.width, height: got.height });
  const diffPixels = pixelmatch(want.data, got.data, diff.data, got.width, got.height, { threshold });
  const ratio = diffPixels / (got.width * got.height);
  if (ratio > maxDiffRatio) {
    const dir = join(buildDir(), 'e2e-diff');
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, `${name}.actual.png`), png);
    writeFileSync(join(dir, `${name}.diff.png`), PNG.sync.write(diff));
    throw new Error(`${name}: ${diffPixels} pixels (${(ratio * 100).toFixed(2)} %) differ from the reference; see ${dir}`);
  }
  return { diffPixels, ratio };
}

// Builds the served web tree: bundles web/src/main.js into one IIFE, inlines it into
// web/index.html in place of the page-script marker, and copies the companion scripts.
//   node tools/build-web.mjs [outDir]      (default: build/web)
import { build } from 'esbuild';
import { mkdirSync, readFileSync, writeFileSync, copyFileSync, existsSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const out = resolve(root, process.argv[2] || 'build/web');
const MARKER = '<!--page-script-->';

const result = await build({
  entryPoints: [join(root, 'web/src/main.js')],
  bundle: true,
  format: 'iife',
  target: ['chrome100', 'safari15'],
  minify: false,
  legalComments: 'none',
  write: false,
  logLevel: 'warning',
});
// An inline script ends at the first "</script": keep the bundle from closing it early.
const js = result.outputFiles[0].text.replace(/<\/script/gi, '<\\/script');

const html = readFileSync(join(root, 'web/index.html'), 'utf8');
const at = html.indexOf(MARKER);
if (at < 0 || html.indexOf(MARKER, at + 1) >= 0) {
  console.error(`web/index.html must hold the marker ${MARKER} exactly once`);
  process.exit(1);
}
mkdirSync(out, { recursive: true });
const page = html.slice(0, at) + '<script>\n' + js + '</script>' + html.slice(at + MARKER.length);
writeFileSync(join(out, 'index.html'), page);
copyFileSync(join(root, 'node_modules/three/build/three.min.js'), join(out, 'three.min.js'));
// The voice pack is generated offline by tools/; the page runs without it.
const vo = join(root, 'web/vo.js');
if (existsSync(vo)) copyFileSync(vo, join(out, 'vo.js'));
else rmSync(join(out, 'vo.js'), { force: true });

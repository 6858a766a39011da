// The game with and without its voice pack, for the benchmarks' comparisons. When the build
// carries the real pack (build/web/vo.js), "with" is the build itself and "without" is a copy of its
// tree less vo.js; before there was a pack, "with" was a copy plus a stand-in pack of the shipped
// size and "without" the build. The copy's programs (asset-serve, moodhurl) are built the way the
// CMake build does: the tree embedded by host/cmake/embed_tree.cmake, the same sources, Release
// flags. Only benchmarks use this; the web folder and the build tree are left as they are.
import { execFile, execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { writeVoicePack } from '../page/voice_pack.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const run = promisify(execFile);
const pkg = (...mods) => execFileSync('pkg-config', ['--cflags', '--libs', ...mods], { encoding: 'utf8' })
  .trim().split(/\s+/);

export async function buildVoiceTree(buildDir, work) {
  const tree = join(work, 'web');
  mkdirSync(tree, { recursive: true });
  const real = existsSync(join(buildDir, 'web', 'vo.js'));
  for (const name of readdirSync(join(buildDir, 'web'))) {
    if (name !== 'vo.js') copyFileSync(join(buildDir, 'web', name), join(tree, name));
  }
  const packBytes = real ? statSync(join(buildDir, 'web', 'vo.js')).size : writeVoicePack(join(tree, 'vo.js'));
  const cpp = join(work, 'embedded_tree.cpp');
  execFileSync('cmake', [`-DTREE_DIR=${tree}`, '-DTREE_NAME=web', `-DOUT=${cpp}`, '-P',
    join(root, 'host/cmake/embed_tree.cmake')], { stdio: 'inherit' });
  const src = (p) => join(root, 'host/src', p);
  // Every source of the host beside its start-up, as the build compiles them (a new one is not
  // left out by a list kept here).
  const core = [...readdirSync(join(root, 'host/src')).filter((f) => f.endsWith('.cpp') && f !== 'main.cpp').sort().map(src), cpp];
  // The application id the build gives the window, read from where the build defines it.
  const appId = /set\(MOODHURL_APP_ID "([^"]+)"\)/.exec(readFileSync(join(root, 'CMakeLists.txt'), 'utf8'))[1];
  const flags = ['-std=c++17', '-O3', '-DNDEBUG', `-I${join(root, 'host/src')}`, `-DMH_APP_ID="${appId}"`];
  const copy = { assetServe: join(work, 'asset-serve'), moodhurl: join(work, 'moodhurl') };
  await Promise.all([
    run('g++', [...flags, '-o', copy.assetServe, join(root, 'host/tests/asset_serve.cpp'), ...core,
      ...pkg('cpp-httplib'), '-lpthread']),
    run('g++', [...flags, '-o', copy.moodhurl, src('main.cpp'), src('platform/gtk_webkit.cpp'), ...core,
      ...pkg('cpp-httplib', 'gtk+-3.0', 'webkit2gtk-4.1'), '-lpthread']),
  ]);
  const build = { assetServe: join(buildDir, 'asset-serve'), moodhurl: join(buildDir, 'moodhurl') };
  const withPack = real ? build : copy;
  return { real, tree: real ? join(buildDir, 'web') : tree, packBytes, ...withPack, without: real ? copy : build };
}

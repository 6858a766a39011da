// The built web tree plus a stand-in voice pack, in a temporary folder, and the game's own
// programs (asset-serve, moodhurl) built over it the way the CMake build does: the tree embedded by
// host/cmake/embed_tree.cmake, the same sources, Release flags. Only benchmarks use this; the web
// folder and the build tree are left as they are.
import { execFile, execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync } from 'node:fs';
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
  for (const name of readdirSync(join(buildDir, 'web'))) copyFileSync(join(buildDir, 'web', name), join(tree, name));
  const packBytes = writeVoicePack(join(tree, 'vo.js'));
  const cpp = join(work, 'embedded_tree.cpp');
  execFileSync('cmake', [`-DTREE_DIR=${tree}`, '-DTREE_NAME=web', `-DOUT=${cpp}`, '-P',
    join(root, 'host/cmake/embed_tree.cmake')], { stdio: 'inherit' });
  const src = (p) => join(root, 'host/src', p);
  const core = [src('asset_server.cpp'), src('assets.cpp'), src('data_dir.cpp'), cpp];
  const flags = ['-std=c++17', '-O3', '-DNDEBUG', `-I${join(root, 'host/src')}`];
  const assetServe = join(work, 'asset-serve');
  const moodhurl = join(work, 'moodhurl');
  await Promise.all([
    run('g++', [...flags, '-o', assetServe, join(root, 'host/tests/asset_serve.cpp'), ...core,
      ...pkg('cpp-httplib'), '-lpthread']),
    run('g++', [...flags, '-o', moodhurl, src('main.cpp'), src('platform/gtk_webkit.cpp'), ...core,
      ...pkg('cpp-httplib', 'gtk+-3.0', 'webkit2gtk-4.1'), '-lpthread']),
  ]);
  return { tree, packBytes, assetServe, moodhurl };
}

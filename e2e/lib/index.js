// The harness every browser test uses. See README.md beside this file.
export { startServer, buildDir } from './server.js';
export { launch, findChromium, runFrames, libLoaded } from './browser.js';
export { matchReference, referenceDir } from './screenshot.js';
export { runRoundFor, KEPT_SECONDS } from './round.js';
export { SLOW, limit, waitUntil } from './slow.js';

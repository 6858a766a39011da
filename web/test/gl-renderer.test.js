import { test } from 'node:test';
import assert from 'node:assert/strict';
import { softwareRenderer } from '../src/gl/engine.js';

test('CPU rasterisers are told apart from graphics cards by the renderer name', () => {
  for (const [name, soft] of [
    ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', true],
    ['Google SwiftShader', true],
    ['llvmpipe (LLVM 15.0.6, 256 bits)', true],
    ['softpipe', true],
    ['ANGLE (Mesa, llvmpipe (LLVM 19.1.7 256 bits), OpenGL 4.5)', true],
    ['ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0, D3D11)', true],
    ['ANGLE (Intel, Intel(R) UHD Graphics 620 Direct3D11 vs_5_0 ps_5_0, D3D11)', false],
    ['AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)', false],
    ['NVIDIA GeForce RTX 3060/PCIe/SSE2', false],
    ['Apple GPU', false], // WebKit hides the real name
    ['WebKit WebGL', false],
    ['', false],
    [null, false],
  ]) {
    assert.equal(softwareRenderer(name), soft, String(name));
  }
});

// The photo controls: a picture the player uploads, the sample portrait, and removing it. The
// photo is only held in memory as an image element; it is never stored and never sent: an upload
// is read by the page from a local object URL.
//
// Object URLs: an uploaded photo's URL stays alive for exactly as long as that image is `photo`
// (so the web view can always decode it again when it draws), and is released when the photo is
// replaced or removed. A file that fails to load, or a load overtaken by a newer choice that has
// loaded or by "Remove photo", releases its URL at once. A newer choice that fails to load changes
// nothing, so an earlier choice still loading becomes the photo when it is ready.
import { S } from '../core/state.js';
import { $ } from '../core/util.js';

export const SAMPLE_SIZE = 600;

let shownUrl = null; // the object URL behind the current photo, if it came from an upload
let tickets = 0; // one per load, in the order they were started
let shownTicket = 0; // the load behind the current photo; an older one finishing later is dropped
let removedAt = 0; // loads started before the last "Remove photo" are dropped

const release = (url) => {
  if (url) URL.revokeObjectURL(url);
};

function setPhoto(img, url) {
  const old = shownUrl;
  S.photo = img;
  shownUrl = url;
  if (old !== url) release(old);
}

/**
 * Loads src into an image; once it has loaded (and only if no newer load has become the photo and
 * no removal came in between) it becomes the photo. `url` is the object URL to release if it never
 * does.
 */
function loadPhoto(src, url) {
  const ticket = ++tickets;
  const img = new Image();
  img.onload = () => {
    if (ticket > shownTicket && ticket > removedAt && img.naturalWidth > 0) {
      shownTicket = ticket;
      setPhoto(img, url);
    } else release(url);
  };
  img.onerror = () => release(url);
  img.src = src;
}

/** An uploaded file; one the web view cannot decode as an image changes nothing. */
export function usePhotoFile(file) {
  if (!file) return;
  const url = URL.createObjectURL(file);
  loadPhoto(url, url);
}

/** Paints the sample portrait, a faceless figure with a masked band, on a 600 × 600 context. */
export function drawSample(g) {
  const bg = g.createLinearGradient(0, 0, 0, SAMPLE_SIZE);
  bg.addColorStop(0, '#3b2a4f');
  bg.addColorStop(1, '#120c1c');
  g.fillStyle = bg;
  g.fillRect(0, 0, SAMPLE_SIZE, SAMPLE_SIZE);

  g.fillStyle = '#e7b96a';
  g.beginPath();
  g.arc(300, 240, 150, 0, Math.PI * 2);
  g.fill();

  g.fillStyle = '#4a3450';
  g.beginPath();
  g.ellipse(300, 250, 150, 170, 0, 0, Math.PI * 2);
  g.fill();

  g.fillStyle = '#120c1c';
  g.fillRect(170, 215, 260, 58);
  g.fillStyle = '#e0475b';
  g.fillRect(200, 250, 200, 6);

  // Shoulders: the upper half of the ellipse, from its left end over the top to its right end.
  g.fillStyle = '#1d1625';
  g.beginPath();
  g.ellipse(300, 520, 260, 160, 0, Math.PI, Math.PI * 2);
  g.fill();
}

/** Makes the sample portrait the photo, loaded back as PNG data. */
export function useSample() {
  const c = document.createElement('canvas');
  c.width = c.height = SAMPLE_SIZE;
  const g = c.getContext('2d');
  if (!g) return;
  drawSample(g);
  loadPhoto(c.toDataURL('image/png'), null);
}

/** Back to the target's drawn face from the next frame on; a load still under way is dropped. */
export function removePhoto() {
  removedAt = tickets;
  setPhoto(null, null);
}

/**
 * Files dropped anywhere on the window: the first one goes where a file chosen through "Upload
 * photo" goes, so a picture the web view can decode becomes the photo and anything else changes
 * nothing. The default is always prevented, so the web view never opens what was dropped (a file,
 * an address, a text) in place of the game.
 */
function wireDrop() {
  window.addEventListener('dragover', (e) => {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    const files = e.dataTransfer && e.dataTransfer.files;
    if (files && files.length) usePhotoFile(files[0]);
  });
}

/**
 * Wires "Upload photo" (the file input behind its label), "Sample portrait", "Remove photo" and
 * files dropped on the window.
 */
export function wirePhoto() {
  wireDrop();
  const file = $('file');
  const sample = $('sample');
  const clear = $('clearPhoto');
  if (file) {
    file.addEventListener('change', () => {
      usePhotoFile(file.files && file.files[0]);
      // Cleared so that choosing the same file again, after removing it, is seen as a change.
      file.value = '';
    });
  }
  if (sample) sample.addEventListener('click', useSample);
  if (clear) clear.addEventListener('click', removePhoto);
}

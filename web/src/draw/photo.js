// The player's photo in a target's window: cover fit with a vertical bias, the colour treatment,
// and the no-photo fill when there is no photo.
//
// The treatment is applied once per photo into an offscreen copy (at most PHOTO_MAX px on its
// long side, plenty for the largest window at DPR 2), which every frame then draws. Where the
// canvas honours `filter` the copy is drawn through the filter chain; where it does not (some
// WebKitGTK builds have no canvas filter, or one that does nothing), the same treatment is done on
// the copy's pixels. Either way the frame draws an already treated image and sets no filter.
import { S } from '../core/state.js';
import { coverBox, filterPixels, PHOTO_FILTER } from '../core/photoFit.js';

const PHOTO_MAX = 1024;

let filterOk = null;
/** Whether the canvas really applies `filter`: a white pixel drawn through brightness(0). */
export function canvasFilterWorks() {
  if (filterOk !== null) return filterOk;
  filterOk = false;
  try {
    const c = document.createElement('canvas');
    c.width = c.height = 1;
    const g = c.getContext('2d', { willReadFrequently: true });
    if (g && typeof g.filter === 'string') {
      g.filter = 'brightness(0)';
      if (g.filter === 'brightness(0)') {
        g.fillStyle = '#ffffff';
        g.fillRect(0, 0, 1, 1);
        filterOk = g.getImageData(0, 0, 1, 1).data[0] < 128;
      }
    }
  } catch (e) {
    filterOk = false;
  }
  return filterOk;
}

let cached = null; // { src, img }: the treated copy of the current photo

/** The treated copy of `photo` (made on first use after the photo changes). */
export function treatedPhoto(photo) {
  if (cached && cached.src === photo) return cached.img;
  const pw = photo.naturalWidth || photo.width;
  const ph = photo.naturalHeight || photo.height;
  const k = Math.min(1, PHOTO_MAX / Math.max(pw, ph));
  const c = document.createElement('canvas');
  c.width = Math.max(1, Math.round(pw * k));
  c.height = Math.max(1, Math.round(ph * k));
  // Read back only without a canvas filter; a copy that is never read stays on the GPU.
  const byHand = !canvasFilterWorks();
  const g = c.getContext('2d', byHand ? { willReadFrequently: true } : undefined);
  let img = c;
  try {
    if (!byHand) {
      g.filter = PHOTO_FILTER;
      g.drawImage(photo, 0, 0, c.width, c.height);
      g.filter = 'none';
    } else {
      g.drawImage(photo, 0, 0, c.width, c.height);
      const d = g.getImageData(0, 0, c.width, c.height);
      filterPixels(d.data);
      g.putImageData(d, 0, 0);
    }
  } catch (e) {
    img = photo; // a photo the page may not read back: shown untreated rather than not at all
  }
  cached = { src: photo, img, pw, ph };
  return img;
}

/**
 * Fills a w × h box centred on the origin with the photo (cover fit, placed by biasY) or, without
 * one, with the no-photo fill. The caller has clipped to the window's shape.
 */
export function facePhoto(w, h, biasY = 0.5) {
  const g = S.g;
  const photo = S.photo;
  if (photo) {
    const img = treatedPhoto(photo);
    const b = coverBox(cached.pw, cached.ph, w, h, biasY);
    g.drawImage(img, b.x, b.y, b.w, b.h);
    return;
  }
  const grad = g.createLinearGradient(0, -h / 2, 0, h / 2);
  grad.addColorStop(0, '#ffe0c2');
  grad.addColorStop(1, '#f3a9b8');
  g.fillStyle = grad;
  g.fillRect(-w / 2, -h / 2, w, h);
}

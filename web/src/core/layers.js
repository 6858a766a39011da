// Where the page's own layers go for a window size: the rules alone, on plain rectangles
// { x, y, w, h } in CSS pixels, with no page or canvas in reach. The page measures its panels
// (ui/layers.js) and the drawing measures its texts; these rules only decide.
import { halfHeight } from './face.js';

/** Share of the window's width a canvas text may take at most. */
export const TEXT_SPAN = 0.92;

/** The font size at which a text measured `width` px wide at `size` px fits in TEXT_SPAN of W. */
export const fitSize = (size, width, W) => (width > TEXT_SPAN * W ? (size * TEXT_SPAN * W) / width : size);

/** Whether two rectangles share any area. */
export const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

/**
 * The top edge for an item of height h that would sit at `top` across `box` (x0 to x1 wide):
 * unchanged when it does not meet the box, else moved just above or just below the box, to the
 * nearer side that keeps it between lo and hi; below when neither side fits.
 */
export function clearOf(top, h, x0, x1, box, lo = -Infinity, hi = Infinity, gap = 4) {
  if (!box || !overlaps({ x: x0, y: top, w: x1 - x0, h }, box)) return top;
  const above = box.y - gap - h;
  const below = box.y + box.h + gap;
  const fitsAbove = above >= lo;
  const fitsBelow = below + h <= hi;
  if (fitsAbove && (!fitsBelow || top - above <= below - top)) return above;
  return below;
}

/**
 * The play field's share of the window once the page's panels are placed, written by the page's
 * layout pass and read by the drawing: `top`, the first row below the top panels and the
 * commentary box; `bottom`, the last row above the bars at the bottom; `banner`, the centre line
 * of the banner (null until the page has been laid out: the drawing then uses 0.16 of H); `comm`,
 * the columns [x0, x1] the commentary box may take, and `commBottom`, the foot of its place.
 */
export const FIELD = { top: 0, bottom: Infinity, banner: null, comm: [0, 0], commBottom: 0 };

/**
 * Room above a target's top for its speech bubble: its centre 26 px up, half its 32 px height,
 * and the 5 px the target bobs.
 */
export const BUBBLE_ROOM = 48;

/** Half the width a line in the bubble takes at most, in the lines the target says. */
const BUBBLE_HALF = 110;

/**
 * The range of a target's home height for target `tg` (its kind, size and home x): its bubble
 * below the top panels (`field.top`), and below the commentary box's place too where the bubble
 * (which leans right of the target's centre) shares the box's columns; its bottom above the
 * bottom bars (`field.bottom`) or the window's foot. Where these cannot all hold, the box's place
 * gives way first, then the bars: the bubble and the HUD stay readable, and the bars can be hidden.
 */
export function homeRange(tg, H, field = FIELD) {
  const hh = halfHeight(tg);
  const hi = Math.min(H, field.bottom) - hh - 4;
  // The commentary box, which comes and goes, yields to the bars; the top row yields to nothing.
  const lo = Math.max(field.top + BUBBLE_ROOM + hh, Math.min(bubbleFloor(tg, field) + BUBBLE_ROOM + hh, hi));
  return { lo, hi: Math.max(lo, hi) };
}

/** The line a target's bubble keeps below: the top row, or the commentary box's place above it. */
function bubbleFloor(tg, field) {
  const [x0, x1] = field.comm;
  // The bubble's columns: it stands 20 px right of the target's centre, about 220 px wide.
  const under = tg.bx + 20 + BUBBLE_HALF > x0 && tg.bx + 20 - BUBBLE_HALF < x1;
  return under ? Math.max(field.top, field.commBottom) : field.top;
}

/** The height target tg (at its home x) may take between its bubble's room and the bottom bars. */
export const freeHeight = (tg, H, field = FIELD) => Math.min(H, field.bottom) - bubbleFloor(tg, field) - BUBBLE_ROOM - 4;

/**
 * In a low window (isLow) target tg shrinks to the height freeHeight leaves it, to half its size
 * at most; elsewhere it keeps its size.
 */
export function fitTarget(tg, W, H, field = FIELD) {
  if (!isLow(W, H)) return;
  const k = Math.max(0.5, Math.min(1, freeHeight(tg, H, field) / (2 * halfHeight(tg))));
  if (tg.kind === 'circle') tg.r *= k;
  else {
    tg.w *= k;
    tg.h *= k;
  }
}

/** Target tg's home height moved into homeRange. */
export function clampHome(tg, H, field = FIELD) {
  const { lo, hi } = homeRange(tg, H, field);
  return Math.min(hi, Math.max(lo, tg.by));
}

/** Height kept for the commentary box below its top: two lines of text beside the badge. */
export const COMM_PLACE = 76;

/**
 * Whether a window W x H has the page's compact look (the CSS of index.html switches at the same
 * sizes: up to 560 px high, or 720 px where it is also at most 700 px wide): the commentary box in
 * two short lines without its badge, COMM_PLACE_LOW high.
 */
export const isLow = (W, H) => H <= 560 || (W <= 700 && H <= 720);
export const COMM_PLACE_LOW = 40;

/**
 * The page layers for a window W x H from the measured panels, all rectangles in CSS pixels:
 * `topBottom` the foot of the top row (0 while the controls are hidden), `bottomTop` the head of
 * the bottom stack (H while hidden), `comm` { h, shown } the commentary box, `banner` the banner's
 * height at full size, `card` { w, h } the card's own size. Returns where the commentary box
 * stands (`commTop`), the play field's free band (`field`), the banner's centre line and the
 * card's band and scale (0: no room, the card yields to the tool bar's start button).
 */
export function placeLayers({ W, H, topBottom, bottomTop, comm, banner, card }) {
  // The box keeps its own place (122 px down, or 64 in a narrow window) unless the top row
  // reaches down to it; then it stands 12 px below the row. In a low window it closes up to 6 px
  // below the row.
  const low = isLow(W, H);
  const commTop = low ? topBottom + 6 : Math.max(W > 700 ? 122 : 64, topBottom + 12);
  // The banner keeps its place at 0.16 of the height unless the top row or a showing line of
  // commentary reaches down to it; then it stands just below them. In a low window its band is
  // kept below the box's place, line or not, and the target shrinks to the rest (fitTarget):
  // there is no room beside or below the target for the banner there.
  let bannerY = Math.max(0.16 * H, topBottom + 8 + banner / 2);
  if (comm.shown) bannerY = Math.max(bannerY, commTop + comm.h + 8 + banner / 2);
  if (low) bannerY = commTop + COMM_PLACE_LOW + 8 + banner / 2;
  // The box's place: up to 460 px from the left, or centred across a narrow window; two lines
  // high whatever the line showing, so a new line never moves the target.
  const commX = W > 700 ? [20, 20 + Math.min(460, W - 40)] : [12, W - 12];
  // The foot of the box's place, and in a low window of the banner's band below it.
  const commBottom = low ? bannerY + banner / 2 + 4 : commTop + COMM_PLACE;
  const cardTop = topBottom + 8;
  const cardBottom = bottomTop - 8;
  const room = cardBottom - cardTop;
  let scale = Math.min(1, room / card.h, (W - 16) / card.w);
  if (scale < 0.45) scale = 0;
  // Centred in the window where it fits there between the panels (as at 1280 x 800); else centred
  // in the band between them, scaled down to it when need be.
  const centred = scale === 1 && H / 2 - card.h / 2 >= cardTop && H / 2 + card.h / 2 <= cardBottom;
  return {
    commTop,
    field: { top: topBottom + 2, bottom: bottomTop - 2, banner: bannerY, comm: commX, commBottom },
    card: centred ? { top: 0, bottom: 0, scale } : { top: cardTop, bottom: H - cardBottom, scale },
  };
}

/** The smallest rectangle holding both a and b (either may be null). */
export function union(a, b) {
  if (!a || !b) return a || b;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}

/**
 * Where a banner w x h px, centred at (W / 2, cy), goes when `avoid` (the target with its bubble)
 * stands in its way: in the band beside it, on the wider side and shrunk to that side's width
 * when it keeps at least half its size there; else just below it, or, where that leaves the
 * H px high window, beside it however small. Returns the banner's centre x, its top edge and its
 * scale.
 */
export function bannerSpot(cy, w, h, W, H, avoid) {
  const at = { x: W / 2, top: cy - h / 2, k: 1 };
  if (!avoid || !overlaps({ x: W / 2 - w / 2, y: at.top, w, h }, avoid)) return at;
  const left = avoid.x - 16;
  const right = W - (avoid.x + avoid.w) - 16;
  const room = Math.max(left, right);
  const beside = () => {
    const k = Math.min(1, room / w);
    return { x: left >= right ? 8 + left / 2 : avoid.x + avoid.w + 8 + right / 2, top: cy - (k * h) / 2, k };
  };
  if (room >= 0.5 * w) return beside();
  const below = clearOf(at.top, h, W / 2 - w / 2, W / 2 + w / 2, avoid, at.top);
  // In a window too low for it below, beside again, however small, while there is a side at all.
  if (below + h > H - 4 && room > 0.2 * w) return beside();
  at.top = below;
  return at;
}

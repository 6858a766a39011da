// Where the page's own layers go for a window size: the rules alone, on plain rectangles
// { x, y, w, h } in CSS pixels, with no page or canvas in reach. The page measures its panels
// (ui/layers.js) and the drawing measures its texts; these rules only decide.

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
 * of the banner (null until the page has been laid out: the drawing then uses 0.16 of H).
 */
export const FIELD = { top: 0, bottom: Infinity, banner: null };

// Measures the page's own panels and places the layers that depend on them: the commentary box
// below the top row, the banner's band, the play field's free band that the target keeps to, the
// card between the top row and the bottom stack, and the hide button's room. The rules are
// core/layers.js; this module only reads sizes and writes the results. It re-runs whenever a
// panel changes size (the HUD wraps, the settings panel opens, a commentary line shows).
import { S } from '../core/state.js';
import { $ } from '../core/util.js';
import { FIELD, isLow, placeLayers, overlaps } from '../core/layers.js';
import { keepTarget, layoutScene } from '../core/layout.js';

let el = null;

/**
 * Whether panels can blur what lies behind them. The web view of the Linux window (WebKitGTK)
 * accepts the property but paints no blur, so it counts as unable.
 */
export function canBlur() {
  const css = typeof CSS !== 'undefined' && CSS.supports;
  const supported = css && (CSS.supports('backdrop-filter', 'blur(1px)') || CSS.supports('-webkit-backdrop-filter', 'blur(1px)'));
  const ua = typeof navigator !== 'undefined' ? navigator.userAgent : '';
  const webkitGtk = /AppleWebKit/.test(ua) && /Linux/.test(ua) && !/Chrom/.test(ua) && !/Android/.test(ua);
  return Boolean(supported) && !webkitGtk;
}

/** Finds the panels, picks the glass look and lays the layers out; called once at start-up. */
export function mountLayers() {
  el = {
    ui: $('ui'),
    top: document.querySelector('#ui .top'),
    bottom: document.querySelector('#ui .bottom'),
    comm: $('comm'),
    toggle: $('toggle'),
    overlay: $('overlay'),
    card: document.querySelector('#overlay .card'),
  };
  // `no-blur` on the root: denser panels in place of the blur (also for machines too slow for it).
  if (!canBlur()) document.documentElement.classList.add('no-blur');
  if (typeof ResizeObserver !== 'undefined') {
    const ro = new ResizeObserver(() => layoutLayers());
    for (const k of ['top', 'bottom', 'comm', 'card', 'toggle']) if (el[k]) ro.observe(el[k]);
  }
  // The controls shown or hidden, the card shown or hidden, a commentary line in or out. A new
  // line replays the box's entrance by taking its class off and on again; that leaves the classes
  // as they were, and measuring the panels for it would lay the page out inside the frame that
  // raised the line (a change of the box's size reaches the resize observer above).
  const mo = new MutationObserver(() => {
    if (classState() !== laidOutFor) layoutLayers();
  });
  for (const k of ['ui', 'comm', 'overlay']) mo.observe(el[k], { attributes: true, attributeFilter: ['class'] });
  layoutLayers();
}

const px = (v) => `${Math.round(v)}px`;

// The classes of the observed elements when the layers were last placed.
let laidOutFor = '';
const classState = () => `${el.ui.className}|${el.comm.className}|${el.overlay.className}`;

/** Measures the panels and places the layers for the window's current size. */
export function layoutLayers() {
  if (!el) return;
  laidOutFor = classState();
  const W = window.innerWidth;
  const H = window.innerHeight;
  const shown = !el.ui.classList.contains('off');
  // The hide button's room: the bottom stack is lifted above it where a panel of the stack would
  // reach under it. Measured with the lift off, so the choice does not feed back on itself.
  el.ui.style.paddingBottom = '';
  let lift = false;
  if (shown) {
    const t = el.toggle.getBoundingClientRect();
    const box = { x: t.left - 8, y: t.top - 8, w: t.width + 16, h: t.height + 16 };
    for (const p of el.bottom.children) {
      const r = p.getBoundingClientRect();
      if (r.width && overlaps(box, { x: r.left, y: r.top, w: r.width, h: r.height })) lift = true;
    }
    if (lift) el.ui.style.paddingBottom = px(18 + t.height + 14);
  }
  const commShown = el.comm.classList.contains('show');
  const at = placeLayers({
    W,
    H,
    topBottom: shown ? el.top.getBoundingClientRect().bottom : 0,
    bottomTop: shown ? el.bottom.getBoundingClientRect().top : H,
    comm: { h: el.comm.offsetHeight, shown: commShown },
    banner: 1.3 * Math.round(0.07 * Math.min(W, H)),
    card: { w: el.card.offsetWidth || 1, h: el.card.offsetHeight || 1 },
  });
  el.comm.style.top = px(at.commTop);
  el.overlay.style.paddingTop = px(at.card.top);
  el.overlay.style.paddingBottom = px(at.card.bottom);
  el.card.style.transform = at.card.scale < 1 ? `scale(${at.card.scale.toFixed(3)})` : '';
  el.card.style.visibility = at.card.scale > 0 ? '' : 'hidden';
  const moved = ['top', 'bottom', 'commBottom'].some((k) => FIELD[k] !== at.field[k]) || FIELD.comm[1] !== at.field.comm[1];
  Object.assign(FIELD, at.field);
  // The target is only moved into the new band; its size and motion stay (the scene is laid out
  // afresh on the next resize or scene change). In a low window, where its size follows the band,
  // the scene is laid out afresh.
  if (moved && S.sc) {
    if (isLow(W, H)) layoutScene();
    else keepTarget();
  }
}

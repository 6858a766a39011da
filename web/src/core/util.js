// Small helpers shared by every module.
export const TAU = Math.PI * 2;

/** The page element with this id. */
export const $ = (id) => document.getElementById(id);

/** v limited to [a, b]. */
export const clamp = (v, a, b) => Math.max(a, Math.min(b, v));

// Local storage, guarded: storage may be missing, full or throwing (private modes, quotas,
// a profile folder that cannot be written). Reads then give null and writes are skipped, so the
// game plays on with in-memory values.
function store() {
  try {
    return typeof localStorage !== 'undefined' ? localStorage : null;
  } catch (e) {
    return null; // reading the property itself can throw
  }
}

/** The stored string under key, or null when absent or unreadable. */
export function load(key) {
  try {
    const s = store();
    return s ? s.getItem(key) : null;
  } catch (e) {
    return null;
  }
}

/** Stores value (a string) under key; returns false when storage refused it. */
export function save(key, value) {
  try {
    const s = store();
    if (!s) return false;
    s.setItem(key, value);
    return true;
  } catch (e) {
    return false;
  }
}

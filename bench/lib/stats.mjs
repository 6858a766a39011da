// Summaries of repeated measurements: median and spread, and ratios against a reference.
export function summary(values) {
  const s = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (!s.length) return null;
  const at = (q) => {
    const i = (s.length - 1) * q;
    const lo = Math.floor(i);
    return s[lo] + (s[Math.min(lo + 1, s.length - 1)] - s[lo]) * (i - lo);
  };
  return { n: s.length, median: at(0.5), min: s[0], max: s[s.length - 1], p25: at(0.25), p75: at(0.75) };
}

// Ratio of medians, and the range of the ratios of runs paired by index (same round).
export function ratio(values, reference) {
  const a = summary(values);
  const b = summary(reference);
  if (!a || !b || b.median === 0) return null;
  const paired = values.map((v, i) => v / reference[i]).filter((v) => Number.isFinite(v));
  return { ofMedians: a.median / b.median, paired: summary(paired) };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

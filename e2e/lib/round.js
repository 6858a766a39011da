// Playing a round on to its end in the browser without playing all of its minute.

/** Seconds of a round that a shortened run still plays: the last-ten call and the five ticks. */
export const KEPT_SECONDS = 12;

/**
 * Runs the page's fake clock `ms` on, as page.clock.runFor(ms) would, but first moves the round
 * clock of a running round on to its last KEPT_SECONDS seconds (MH_PROBE.S, so the test defines
 * MH_PROBE before load) and leaves out the skipped time: the run ends at the same moment of the
 * round as the full one would, after the same last seconds, the end of the round and whatever
 * follows it. A round with less left, or none running, is run as it is; with MH_FULL_ROUNDS=1
 * (make test-full) every round is.
 */
export async function runRoundFor(page, ms) {
  if (process.env.MH_FULL_ROUNDS === '1') return page.clock.runFor(ms);
  const skipped = await page.evaluate((keep) => {
    const S = window.MH_PROBE.S;
    if (!S.running || S.timeLeft <= keep) return 0;
    const d = S.timeLeft - keep;
    S.timeLeft = keep;
    return d;
  }, KEPT_SECONDS);
  await page.clock.runFor(Math.max(0, ms - Math.round(skipped * 1000)));
}

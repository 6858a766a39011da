// Live commentary. Not built yet: events raise nothing.
export function comment(ev, vars) {}

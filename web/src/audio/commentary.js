// Live commentary. Not built yet: events raise nothing.
export { COMM_ORDER, COMM_NAME } from './commLines.js';

export function comment(ev, vars) {}

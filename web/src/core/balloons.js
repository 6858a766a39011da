// Bonus balloons: spawning, popping, rising. Not built yet: no balloons appear.
export function spawnBalloon() {}
export function popBalloon(b, p) {}
export function updateBalloons(dt, secs) {}

// Particles, score popups and the banner: the emitters and their drawing. Not built yet.
export function burstAt(x, y, col, n, shape) {}
export function confetti(x, y, n, col) {}
export function gulal(x, y, color) {}
export function updateParticles(dt) {}
export function drawParticles() {}
export function updatePopups(secs) {}
export function drawBanner(secs) {}

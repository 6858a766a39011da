// Particles, score popups and the banner: the emitters and their drawing. Not built yet.
export function burstAt(x, y, n, color, type) {}
export function confetti(x, y, n) {}
export function gulal(x, y, color) {}
export function updateParticles(dt) {}
export function drawParticles() {}
export function updatePopups(secs) {}
export function drawBanner(secs) {}

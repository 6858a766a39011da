// Projectile shapes, trails, stuck items and grounded debris. Not built yet: draws nothing.
export function drawShape(kind, ex) {}
export function drawProjectiles() {}
export function drawGrounded(dt) {}

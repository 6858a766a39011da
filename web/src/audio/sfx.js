// Synthesised sound effects. Not built yet: every call is silent.
export function sfx(name) {}

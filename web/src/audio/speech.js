// The target's voice and the commentator's speech output. Not built yet: silent.
export function speak(text) {}

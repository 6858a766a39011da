// The target's cartoon face, moods and speech bubble. Not built yet.
export function setMood(mood, secs) {}
export function say(text) {}
export function updateFace(secs) {}
export function drawFaceFx() {}

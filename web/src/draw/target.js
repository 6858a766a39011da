// The target bodies of the scenes with the player's photo. Not built yet: draws nothing.
export function drawTarget() {}

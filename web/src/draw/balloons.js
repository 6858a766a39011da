// Drawing of the bonus balloons. Not built yet.
export function drawBalloons() {}

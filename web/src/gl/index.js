// The WebGL backdrop engine. Not built yet: it never turns on, so the 2D backdrops are drawn.
export const GL = {
  on: false,
  init() {},
  resize() {},
  set(sceneId) {},
  off() { this.on = false; },
  err() {},
  render(raw, now) {},
  hit(strength) {},
  aiming(v) {},
  goal() {},
  ptr(x, y) {},
  tilt(x, y) {},
};

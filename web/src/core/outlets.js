// The rules' one way out. Everything the rules want the page, the speakers, the 3D backdrop or the
// device to do leaves through one of these outlets, each named after what it announces. They do
// nothing until the page connects them (web/src/wire.js), so the rules play the same under node,
// where nothing listens. Callers reach them at run time as `out.name(...)`, never by copying one.
export const out = {
  // The page: HUD values, the scene and result card, the scene bar, the controls layer.
  /** Score, hits, accuracy, combo, time or best may have changed. */
  updateHud() {},
  /** Fill and show the card; a null score hides the big number, and hides the star row. */
  showOverlay(eyebrow, title, text, score, btn) {},
  /** Light the first n of the card's three stars. */
  showStars(n) {},
  /** Hide the card. */
  hideOverlay() {},
  /** Scene i is now current: mark its button, show its name and tip, the curl control in football. */
  showScene(i) {},
  /** Hiding or showing the controls layer may have changed (S.manualOff, S.autoHidden). */
  applyUI() {},

  // Sound and voice.
  /** Play the named sound effect. */
  sfx(name) {},
  /** A commentary event with its values ({ n, s }). */
  comment(ev, vars) {},
  /** The target says `text` (its bubble is already up). */
  speak(text) {},

  // The device.
  /** Vibrate for ms milliseconds where the device can. */
  buzz(ms) {},

  // The 3D backdrop.
  /** A strike or goal of strength str: the camera's kick and shake. */
  hit3D(str) {},
  /** Where the 2D goal line lies ({ y, w }, CSS px), or null outside football. */
  goal3D(info) {},
  /** Scene sc became current while the 3D backdrop is wanted: show its 3D scene, or none. */
  scene3D(sc) {},
  /** The play field took a new size. */
  resize3D() {},
  /** The player started (true) or ended (false) a drag. */
  aiming3D(on) {},
  /** The pointer is at (x, y) on the play field, aiming or not. */
  pointer3D(x, y) {},
};

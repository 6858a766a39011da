// The scene bar: one button per scene, in table order, its icon above its short name. Pressing a
// button selects its scene; a scene switch marks the selected button with the class `on`.
import { S } from '../core/state.js';
import { $ } from '../core/util.js';
import { SC_LIST } from '../core/scenes.js';
import { setScene } from '../core/layout.js';

const SVG = 'http://www.w3.org/2000/svg';

/** Fills the scene bar; called once at start-up. */
export function buildSceneButtons() {
  const bar = $('scenes');
  if (!bar) return;
  SC_LIST.forEach((sc, i) => {
    const b = document.createElement('button');
    b.className = 'scene';
    b.type = 'button';
    const icon = document.createElementNS(SVG, 'svg');
    icon.setAttribute('viewBox', '0 0 32 32');
    icon.setAttribute('aria-hidden', 'true');
    // The icon shapes are the scene table's own markup constants, never outside input.
    icon.innerHTML = sc.icon;
    const name = document.createElement('span');
    name.textContent = sc.short;
    b.append(icon, name);
    b.addEventListener('click', () => setScene(i));
    bar.appendChild(b);
  });
}

/** The page parts of a switch to scene i: the chosen button, the title and tip, the curl control. */
export function showScene(i) {
  if (typeof document === 'undefined') return;
  const box = $('scenes');
  if (box) Array.from(box.children).forEach((b, j) => b.classList.toggle('on', j === i));
  const name = $('sceneName');
  if (name) name.textContent = S.sc.name;
  const info = $('sceneInfo');
  if (info) info.textContent = S.sc.tip;
  const curl = $('curlWrap');
  if (curl) curl.hidden = S.sc.id !== 'football';
}

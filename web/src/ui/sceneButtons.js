// The scene bar: one button per scene, in table order, its icon above its short name. Pressing a
// button selects its scene; setScene marks the selected button with the class `on`.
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
    b.title = sc.name; // the name stays told where a low window shows the icon alone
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

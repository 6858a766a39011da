// Drawing of the bonus balloons: string, glossy body, knot and badge, swaying gently.
import { S } from '../core/state.js';
import { TAU } from '../core/util.js';
import { starPath } from './face.js';

const FONT = 'Inter, system-ui, sans-serif';

/** Every balloon on screen (popped ones are gone before they are drawn). */
export function drawBalloons() {
  const { g, balloons, T } = S;
  for (const b of balloons) {
    if (b.pop) continue;
    const r = b.r;
    g.save();
    g.translate(b.x, b.y);
    g.rotate(0.08 * Math.sin(0.05 * T + b.p));

    g.strokeStyle = 'rgba(240,235,225,.6)';
    g.lineWidth = 1;
    g.beginPath();
    g.moveTo(0, 1.15 * r);
    g.bezierCurveTo(0.4 * r, 1.8 * r, -0.4 * r, 2.4 * r, 0, 3 * r);
    g.stroke();

    g.fillStyle = b.col;
    g.beginPath();
    g.ellipse(0, 0, r, 1.15 * r, 0, 0, TAU);
    g.fill();
    const gloss = g.createRadialGradient(-0.35 * r, -0.4 * r, 0.1 * r, 0, 0, 1.2 * r);
    gloss.addColorStop(0, 'rgba(255,255,255,.85)');
    gloss.addColorStop(0.25, b.col);
    gloss.addColorStop(1, 'rgba(0,0,0,.35)');
    g.globalAlpha = 0.7;
    g.fillStyle = gloss;
    g.fill();
    g.globalAlpha = 1;

    g.fillStyle = b.col;
    g.beginPath();
    g.moveTo(0, 1.1 * r);
    g.lineTo(-4, 1.25 * r);
    g.lineTo(4, 1.25 * r);
    g.closePath();
    g.fill();

    if (b.gold) {
      starPath(0, 0, 0.42 * r);
      g.fillStyle = '#fff7d6';
      g.fill();
    } else {
      g.fillStyle = '#ffffff';
      g.font = `700 ${Math.round(0.6 * r)}px ${FONT}`;
      g.textAlign = 'center';
      g.textBaseline = 'middle';
      g.fillText('+2s', 0, 1);
    }
    g.restore();
  }
}

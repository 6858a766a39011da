// The page shell as served by the asset server: its markup before any script runs, and what its
// style sheet decides once the page script has started (layers, panels, hooks, narrow windows).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, limit, matchReference, startServer } from './lib/index.js';

const WIDE = { width: 1280, height: 800 };
const NARROW = { width: 700, height: 800 };

let server;
before(async () => { server = await startServer(); });
after(async () => { await server?.close(); });

// Colours as getComputedStyle reports them.
const INK = 'rgb(236, 232, 242)';
const MUTED = 'rgb(154, 147, 168)';
const GOLD = 'rgb(231, 185, 106)';
const EMBER = 'rgb(224, 71, 91)';
const GLASS = 'rgba(16, 14, 22, 0.66)';

describe('markup as served, before any script runs', () => {
  let b, page;
  before(async () => {
    b = await launch({ javaScriptEnabled: false, viewport: WIDE });
    page = b.page;
    await b.goto(server.url);
  });
  after(async () => { await b?.close(); });

  test('document head', async () => {
    const head = await page.evaluate(() => ({
      doctype: document.doctype?.name,
      lang: document.documentElement.lang,
      charset: document.characterSet,
      metaCharset: document.querySelector('meta[charset]')?.getAttribute('charset'),
      viewport: document.querySelector('meta[name=viewport]')?.content,
      title: document.title,
      styles: document.querySelectorAll('style').length,
      styleInHead: document.querySelector('style')?.parentElement === document.head,
      links: document.querySelectorAll('link').length,
    }));
    assert.deepEqual(head, {
      doctype: 'html', lang: 'en', charset: 'UTF-8', metaCharset: 'utf-8',
      viewport: 'width=device-width, initial-scale=1', title: 'Moodhurl',
      styles: 1, styleInHead: true, links: 0,
    });
  });

  test('body structure and script order', async () => {
    const got = await page.evaluate(() => {
      // A compact outline of an element's subtree: tag#id.class.class(children...).
      const outline = (el) => {
        const name = el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') +
          [...el.classList].map((c) => '.' + c).join('');
        const kids = [...el.children].map(outline);
        return kids.length ? `${name}(${kids.join(',')})` : name;
      };
      return {
        body: [...document.body.children].map((el) => (el.tagName === 'SCRIPT'
          ? `script[${el.getAttribute('src') ?? (el.textContent.trim() ? 'inline' : 'empty')}]`
          : el.tagName.toLowerCase() + '#' + el.id)),
        ui: outline(document.getElementById('ui')),
        comm: outline(document.getElementById('comm')),
        overlay: outline(document.getElementById('overlay')),
        scriptsAsync: [...document.scripts].map((s) => s.async || s.defer || Boolean(s.type)),
      };
    });
    assert.deepEqual(got.body, [
      'canvas#gl', 'canvas#c', 'div#ui', 'div#comm', 'button#toggle', 'div#overlay',
      'script[vo.js]', 'script[inline]',
    ]);
    // The first frame waits for neither companion: the voice pack loads beside the page script,
    // and the page asks for three.js itself once its first frames are drawn.
    assert.deepEqual(got.scriptsAsync, [true, false], 'the voice pack loads asynchronously');
    const cell = (v) => `div(div.k,${v})`;
    assert.equal(got.ui, 'div#ui(' +
      'div.top(div.glass.brand(h1,h2#sceneName,p#sceneInfo),div.glass.hud(' + [
        cell('div#score.v.gold'), cell('div#hits.v'), cell('div#acc.v'), cell('div#combo.v'),
        cell('div#time.v'), cell('div#best.v'), cell('div.bar(i#relief)'),
      ].join(',') + ')),' +
      'div.bottom(div#scenes.glass.scenes.auto,' +
      'div#setPanel.glass.setpanel.auto(button#commBtn.btn,button#cvoiceBtn.btn,button#langBtn.btn,' +
      'button#voice.btn,button#mute.btn,button#gl3d.btn),' +
      // The photo buttons' second words (span.long) give way in a low window.
      'div.glass.tools.auto(label.btn(span.long),input#file,button#sample.btn(span.long),button#clearPhoto.btn(span.long),' +
      'button#setBtn.btn,div#curlWrap.curl(input#curl),button#start.btn.primary),' +
      'div.hint))');
    assert.equal(got.comm, 'div#comm(div.mic(svg(rect,path)),div(div.live(i,span#commWho),div#commTxt.txt))');
    assert.equal(got.overlay, 'div#overlay(div.glass.card(div#ovEyebrow.eyebrow,h2#ovTitle,p#ovText,' +
      'div#ovScore.big,div#ovStars.stars,button#ovBtn.btn.primary))');
  });

  // id, tag, classes, text content, attributes other than id and class (exactly these).
  const ELEMENTS = [
    ['gl', 'canvas', '', '', {}],
    ['c', 'canvas', '', '', {}],
    ['sceneName', 'h2', '', 'Archery Range', {}],
    ['sceneInfo', 'p', '', '', {}],
    ['score', 'div', 'v gold', '0', {}],
    ['hits', 'div', 'v', '0', {}],
    ['acc', 'div', 'v', '–', {}],
    ['combo', 'div', 'v', '–', {}],
    ['time', 'div', 'v', '60', {}],
    ['best', 'div', 'v', '0', {}],
    ['relief', 'i', '', '', {}],
    ['scenes', 'div', 'glass scenes auto', '', {}],
    ['setPanel', 'div', 'glass setpanel auto', null, { hidden: '' }],
    ['commBtn', 'button', 'btn', 'Commentary: Hindi', {}],
    ['cvoiceBtn', 'button', 'btn', 'Commentator voice: Indian male', {}],
    ['langBtn', 'button', 'btn', 'Bhasha: Desi', {}],
    ['voice', 'button', 'btn', 'Voice: Off', {}],
    ['mute', 'button', 'btn', 'Sound: On', {}],
    ['gl3d', 'button', 'btn', '3D backdrop: On', {}],
    ['file', 'input', '', '', { type: 'file', accept: 'image/*', hidden: '' }],
    ['sample', 'button', 'btn', 'Sample portrait', {}],
    ['clearPhoto', 'button', 'btn', 'Remove photo', {}],
    ['setBtn', 'button', 'btn', 'Settings ▾', { 'aria-expanded': 'false' }],
    ['curlWrap', 'div', 'curl', 'Curl', { hidden: '' }],
    ['curl', 'input', '', '', { type: 'range', min: '-1', max: '1', step: '0.1', value: '0' }],
    ['start', 'button', 'btn primary', 'Start round', {}],
    ['comm', 'div', '', null, { 'aria-live': 'polite' }],
    ['commWho', 'span', '', 'LIVE · Commentary', {}],
    ['commTxt', 'div', 'txt', '', {}],
    ['toggle', 'button', 'btn', 'Hide controls', {}],
    ['ui', 'div', '', null, {}],
    ['overlay', 'div', '', null, {}],
    ['ovEyebrow', 'div', 'eyebrow', 'Scene', {}],
    ['ovTitle', 'h2', '', 'Archery Range', {}],
    ['ovText', 'p', '', '', {}],
    ['ovScore', 'div', 'big', '', { hidden: '' }],
    ['ovStars', 'div', 'stars', '', { hidden: '' }],
    ['ovBtn', 'button', 'btn primary', 'Begin', {}],
    ['voJs', 'script', '', '', { src: 'vo.js', async: '' }],
  ];

  test('every element by id: tag, classes, initial content and attributes', async () => {
    const got = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('[id]')].map((el) => [
      el.id, {
        tag: el.tagName.toLowerCase(),
        cls: [...el.classList].sort().join(' '),
        text: el.textContent.trim(),
        attrs: Object.fromEntries([...el.attributes].filter((a) => a.name !== 'id' && a.name !== 'class')
          .map((a) => [a.name, a.value])),
        count: document.querySelectorAll(`[id="${el.id}"]`).length,
      }])));
    const want = Object.fromEntries(ELEMENTS.map(([id, tag, cls, text, attrs]) => [id, {
      tag, cls: cls.split(' ').filter(Boolean).sort().join(' '),
      text: text ?? got[id]?.text, attrs, count: 1,
    }]));
    assert.deepEqual(got, want);
  });

  test('elements without ids: brand heading, HUD labels, photo label, hint', async () => {
    const got = await page.evaluate(() => ({
      h1: document.querySelector('.brand h1').textContent,
      keys: [...document.querySelectorAll('.hud .k')].map((k) => k.textContent),
      label: [document.querySelector('.tools label').textContent, document.querySelector('.tools label').htmlFor],
      hint: document.querySelector('.hint').textContent,
      liveDot: document.querySelector('#comm .live i').textContent,
    }));
    assert.deepEqual(got, {
      h1: 'Moodhurl',
      keys: ['Score', 'Hits', 'Accuracy', 'Combo', 'Time', 'Best', 'Relief'],
      label: ['Upload photo', 'file'],
      hint: 'Drag back from the launch point to aim and power. Release to throw. ' +
        'Pop the floating balloons for bonus time. Photos never leave your device.',
      liveDot: '',
    });
  });

  test('microphone icon: capsule, arc bulging downwards, stand', async () => {
    const got = await page.evaluate(() => {
      const svg = document.querySelector('#comm .mic svg');
      const rect = svg.querySelector('rect');
      const path = svg.querySelector('path');
      const len = path.getTotalLength();
      const at = (l) => { const p = path.getPointAtLength(l); return [+p.x.toFixed(2), +p.y.toFixed(2)]; };
      const arc = Math.PI * 7;
      return {
        viewBox: svg.getAttribute('viewBox'),
        rect: ['x', 'y', 'width', 'height', 'rx'].map((a) => +rect.getAttribute(a)),
        length: +len.toFixed(2),
        points: [at(0), at(arc / 2), at(arc), at(arc + 1.5), at(len)],
      };
    });
    assert.deepEqual(got, {
      viewBox: '0 0 24 24',
      rect: [9, 3, 6, 11, 3],
      length: +(Math.PI * 7 + 3).toFixed(2),
      // (5,11) down through (12,18) to (19,11), then the stand from (12,18) to (12,21).
      points: [[5, 11], [12, 18], [19, 11], [12, 19.5], [12, 21]],
    });
  });

  // The page as it looks with the card closed, every optional panel open and a commentary line
  // shown; no page script runs, so the picture depends on the markup and style sheet alone.
  const openPanels = () => {
    document.getElementById('overlay').classList.add('hide');
    document.getElementById('setPanel').hidden = false;
    document.getElementById('curlWrap').hidden = false;
    document.getElementById('comm').classList.add('show');
    document.getElementById('commTxt').textContent = 'Seedha nishane pe!';
    document.getElementById('relief').style.width = '60%';
  };

  test('looks like the reference pictures, wide and narrow', async () => {
    await page.setViewportSize(WIDE);
    matchReference(await page.screenshot({ animations: 'disabled' }), 'shell-card-1280');
    await page.evaluate(openPanels);
    for (const vp of [WIDE, NARROW]) {
      await page.setViewportSize(vp);
      matchReference(await page.screenshot({ animations: 'disabled' }), `shell-panels-${vp.width}`);
    }
  });
});

describe('style with the page script running', () => {
  let b, page;
  before(async () => {
    b = await launch({ viewport: WIDE, clock: true, seed: 1 });
    page = b.page;
    await b.goto(server.url);
    await b.frames(60);
  });
  after(async () => { await b?.close(); });

  // Puts the page into a known state whatever the page script did at start-up: controls shown,
  // card closed, transitions off so computed values are the end states.
  const settle = () => page.evaluate(() => {
    if (!document.getElementById('noTransitions')) {
      const s = document.createElement('style');
      s.id = 'noTransitions';
      s.textContent = '*{transition:none!important}';
      document.head.append(s);
    }
    document.getElementById('ui').classList.remove('off');
    document.getElementById('overlay').classList.add('hide');
    document.getElementById('setPanel').hidden = false;
    document.getElementById('curlWrap').hidden = false;
    // The scene bar is filled by the page script; give it two buttons if it has none.
    const bar = document.getElementById('scenes');
    if (!bar.querySelector('.scene')) {
      bar.innerHTML = '<button class="scene"><svg viewBox="0 0 32 32"><circle cx="16" cy="16" r="9"/></svg>' +
        '<span>One</span></button><button class="scene"><svg viewBox="0 0 32 32"></svg><span>Two</span></button>';
    }
    const [first, second] = bar.querySelectorAll('.scene');
    first.classList.add('on');
    second.classList.remove('on');
    // The page places its layers when a panel changes size, at the next rendering update; an
    // observer made now reports at that update, after the page's own.
    return new Promise((done) => new ResizeObserver((_, ro) => { ro.disconnect(); done(); }).observe(document.body));
  });

  // Reads computed style properties: [[selector, property], ...] → values; 'animation*' reads
  // the animation's name, duration, iteration count and direction.
  const styles = (pairs) => page.evaluate((list) => list.map(([sel, prop]) => {
    const el = document.querySelector(sel);
    if (!el) return `no ${sel}`;
    const cs = getComputedStyle(el);
    if (prop === 'animation*') {
      return `${cs.animationName} ${cs.animationDuration} ${cs.animationIterationCount} ${cs.animationDirection}`;
    }
    return prop.startsWith('--') ? cs.getPropertyValue(prop).trim() : cs[prop];
  }), pairs);

  const checkTable = async (rows) => {
    const got = await styles(rows.map(([sel, prop]) => [sel, prop]));
    assert.deepEqual(rows.map(([sel, prop], i) => `${sel} ${prop}: ${got[i]}`),
      rows.map(([sel, prop, want]) => `${sel} ${prop}: ${want}`));
  };

  test('loads and runs with no errors but the missing voice pack, wide and narrow', async () => {
    for (const vp of [WIDE, NARROW]) {
      const from = b.errors.length;
      await page.setViewportSize(vp);
      await page.reload({ waitUntil: 'load' });
      await b.frames(120);
      const unexpected = b.unexpectedErrors(['vo.js']).filter((e) => b.errors.indexOf(e) >= from);
      assert.deepEqual(unexpected, [], `at ${vp.width} px`);
    }
    await page.setViewportSize(WIDE);
  });

  test('design tokens and global rules', async () => {
    await settle();
    await checkTable([
      [':root', '--ink', '#ece8f2'],
      [':root', '--muted', '#9a93a8'],
      [':root', '--gold', '#e7b96a'],
      [':root', '--ember', '#e0475b'],
      [':root', '--glass', 'rgba(16,14,22,.66)'],
      [':root', '--line', 'rgba(255,255,255,.1)'],
      ['html', 'height', '800px'],
      ['html', 'overflow', 'hidden'],
      ['body', 'marginTop', '0px'],
      ['body', 'height', '800px'],
      ['body', 'overflow', 'hidden'],
      ['body', 'backgroundColor', 'rgb(7, 6, 11)'],
      ['body', 'color', INK],
      ['body', 'fontFamily', 'Inter, "Segoe UI", system-ui, sans-serif'],
      ['body', 'webkitFontSmoothing', 'antialiased'],
      ['body', 'userSelect', 'none'],
      ['body', 'webkitTapHighlightColor', 'rgba(0, 0, 0, 0)'],
      ['.hint', 'boxSizing', 'border-box'],
      ['#c', 'boxSizing', 'border-box'],
    ]);
  });

  test('panels, HUD, buttons, commentary box and card', async () => {
    await settle();
    await checkTable([
      // glass panels
      ['.brand', 'backgroundColor', GLASS],
      ['.hud', 'backdropFilter', 'blur(16px) saturate(1.2)'],
      ['.tools', 'borderTop', '1px solid rgba(255, 255, 255, 0.1)'],
      ['.card', 'borderRadius', '16px'],
      ['#scenes', 'boxShadow', 'rgba(0, 0, 0, 0.45) 0px 14px 44px 0px'],
      ['#ui', 'padding', '18px 20px'],
      ['#ui', 'justifyContent', 'space-between'],
      ['.top', 'flexWrap', 'wrap'],
      ['.brand', 'minWidth', '200px'],
      ['.brand h1', 'letterSpacing', '3.6px'],
      ['.brand h1', 'textTransform', 'uppercase'],
      ['.brand h2', 'fontSize', '18px'],
      ['.brand p', 'color', MUTED],
      // HUD
      ['.hud', 'gap', '22px'],
      ['.hud .k', 'color', MUTED],
      ['.hud .k', 'letterSpacing', '2px'],
      ['#score', 'color', GOLD],
      ['#hits', 'color', INK],
      ['#time', 'fontSize', '22px'],
      ['#time', 'fontVariantNumeric', 'tabular-nums'],
      ['.bar', 'width', '120px'],
      ['.bar', 'height', '6px'],
      ['.bar', 'overflow', 'hidden'],
      ['#relief', 'display', 'block'],
      ['#relief', 'backgroundImage', 'linear-gradient(90deg, rgb(224, 71, 91), rgb(231, 185, 106))'],
      // bottom stack
      ['.bottom', 'alignItems', 'center'],
      ['#setPanel', 'display', 'flex'],
      ['#setPanel', 'maxWidth', '1256px'],
      ['#curlWrap', 'display', 'flex'],
      ['#curl', 'width', '110px'],
      ['#curl', 'accentColor', GOLD],
      ['.hint', 'fontSize', '12px'],
      // The hint sits on a soft dark band of its own, so it reads on the snow field.
      ['.hint', 'padding', '4px 14px 5px'],
      // buttons
      ['#sample', 'fontSize', '13px'],
      ['#sample', 'padding', '9px 16px'],
      ['#sample', 'borderRadius', '999px'],
      ['#sample', 'backgroundColor', 'rgba(255, 255, 255, 0.04)'],
      ['#sample', 'cursor', 'pointer'],
      ['.tools label', 'cursor', 'pointer'],
      ['#start', 'backgroundColor', GOLD],
      ['#start', 'color', 'rgb(26, 19, 7)'],
      ['#start', 'fontWeight', '600'],
      ['#start', 'borderTopColor', 'rgba(0, 0, 0, 0)'],
      ['#toggle', 'right', '14px'],
      ['#toggle', 'bottom', '14px'],
      ['#toggle', 'backgroundColor', GLASS],
      ['#toggle', 'backdropFilter', 'blur(12px)'],
      ['#toggle', 'fontSize', '12px'],
      ['#toggle', 'padding', '8px 14px'],
      // scene buttons
      ['.scene', 'minWidth', '84px'],
      ['.scene', 'flexDirection', 'column'],
      ['.scene.on', 'boxShadow', 'rgba(231, 185, 106, 0.55) 0px 0px 0px 1px inset'],
      ['.scene.on', 'color', INK],
      ['.scene:not(.on)', 'color', MUTED],
      ['.scene svg', 'width', '24px'],
      ['.scene svg', 'fill', 'none'],
      ['.scene:not(.on) svg', 'stroke', MUTED],
      // commentary box (not shown)
      ['#comm', 'left', '20px'],
      ['#comm', 'top', '122px'],
      ['#comm', 'opacity', '0'],
      ['#comm', 'transform', 'matrix(1, 0, 0, 1, -24, 0)'],
      ['#comm', 'backgroundImage', 'linear-gradient(90deg, rgba(150, 20, 30, 0.92), rgba(20, 16, 28, 0.88))'],
      ['#comm .mic', 'backgroundColor', 'rgb(255, 255, 255)'],
      ['#comm .mic', 'flexShrink', '0'],
      ['#comm .mic svg', 'stroke', 'rgb(176, 21, 31)'],
      ['#comm .live', 'color', 'rgb(255, 214, 218)'],
      ['#comm .live i', 'backgroundColor', 'rgb(255, 59, 74)'],
      ['#comm .live i', 'width', '7px'],
      // The live dot pulses only while a line shows (an endless animation in a hidden box still
      // costs a redraw every frame).
      ['#comm .live i', 'animation*', 'none 0s 1 normal'],
      ['#commTxt', 'fontSize', '15px'],
      ['#commTxt', 'color', 'rgb(255, 255, 255)'],
      // card
      // The card's dim is the play field's to draw (page-layers' card pictures show it).
      ['#overlay', 'backgroundImage', 'none'],
      ['#overlay', 'backdropFilter', 'blur(5px)'],
      ['.card', 'maxWidth', '400px'],
      ['.card', 'padding', '32px 30px'],
      ['.card', 'textAlign', 'center'],
      ['#ovEyebrow', 'color', GOLD],
      ['#ovEyebrow', 'textTransform', 'uppercase'],
      ['#ovTitle', 'fontSize', '28px'],
      ['#ovTitle', 'margin', '0px 0px 10px'],
      ['#ovText', 'color', MUTED],
      ['#ovText', 'lineHeight', '21.7px'],
      ['#ovScore', 'fontSize', '52px'],
      ['#ovScore', 'color', GOLD],
      ['#ovStars', 'height', '40px'],
    ]);
  });

  test('hooks the page script sets', async () => {
    await settle();
    const got = await page.evaluate(() => {
      const $ = (id) => document.getElementById(id);
      const cs = (el) => getComputedStyle(el);
      const out = {};
      $('time').classList.add('low');
      const a = cs($('time'));
      out.low = [a.color, a.animationName, a.animationDuration, a.animationIterationCount, a.animationDirection];
      $('time').classList.remove('low');
      $('comm').classList.add('show');
      const dot = cs(document.querySelector('#comm .live i'));
      out.show = [cs($('comm')).opacity, cs($('comm')).transform, dot.animationName, dot.animationDuration, dot.animationIterationCount, dot.animationDirection];
      $('ui').classList.add('off');
      const t = $('toggle').getBoundingClientRect();
      out.off = [cs($('ui')).display, cs($('comm')).display, cs($('toggle')).display,
        Math.round(innerWidth - t.right), Math.round(innerHeight - t.bottom)];
      $('ui').classList.remove('off');
      $('comm').classList.remove('show');
      $('overlay').classList.remove('hide');
      out.overlay = cs($('overlay')).display;
      $('overlay').classList.add('hide');
      out.hide = cs($('overlay')).display;
      $('relief').style.width = '50%';
      out.relief = [$('relief').getBoundingClientRect().width, cs($('relief')).transitionProperty];
      const star = document.createElement('span');
      star.textContent = '★';
      $('ovStars').append(star);
      $('ovStars').hidden = false;
      out.star = [cs(star).color, cs(star).display, cs(star).animationName, cs(star).animationDuration,
        cs(star).animationTimingFunction, cs(star).animationFillMode];
      star.classList.add('on');
      out.starOn = [cs(star).color, cs(star).textShadow];
      star.remove();
      $('ovStars').hidden = true;
      $('gl').style.display = 'block';
      const g = $('gl').getBoundingClientRect();
      out.gl = [g.left, g.top, g.width, g.height];
      $('gl').style.display = '';
      out.glOff = cs($('gl')).display;
      return out;
    });
    assert.deepEqual(got, {
      low: [EMBER, 'pulse', '0.5s', 'infinite', 'alternate'],
      show: ['1', 'none', 'pulse', '0.7s', 'infinite', 'alternate'],
      off: ['none', 'flex', 'block', 14, 14],
      overlay: 'flex',
      hide: 'none',
      relief: [60, 'none'], // transitions are off in this state; their timing is checked below
      star: ['rgb(58, 52, 66)', 'inline-block', 'starIn', '0.5s', 'cubic-bezier(0.3, 1.6, 0.5, 1)', 'forwards'],
      starOn: [GOLD, 'rgba(231, 185, 106, 0.7) 0px 0px 18px'],
      gl: [0, 0, 1280, 800],
      glOff: 'none',
    });
  });

  test('transitions and keyframes', async () => {
    const got = await page.evaluate(() => {
      document.getElementById('noTransitions')?.remove();
      const t = (sel) => { const cs = getComputedStyle(document.querySelector(sel)); return `${cs.transitionProperty} ${cs.transitionDuration}`; };
      const frames = {};
      for (const sheet of document.styleSheets) {
        for (const rule of sheet.cssRules) {
          if (rule instanceof CSSKeyframesRule) {
            frames[rule.name] = [...rule.cssRules].map((k) => `${k.keyText} ${k.style.transform}`);
          }
        }
      }
      return {
        relief: t('#relief'), comm: t('#comm'), btn: t('#sample'), scene: t('.scene'),
        frames,
      };
    });
    assert.deepEqual(got, {
      relief: 'width 0.4s',
      comm: 'opacity, transform 0.3s, 0.3s',
      btn: 'background 0.2s',
      scene: 'background, color, transform 0.25s, 0.25s, 0.25s',
      frames: { pulse: ['100% scale(1.15)'], starIn: ['100% scale(1)'] },
    });
  });

  test('hover looks', async () => {
    await settle();
    // [element to hover, selector read, property, value]
    const rows = [
      ['#sample', '#sample', 'backgroundColor', 'rgba(255, 255, 255, 0.1)'],
      ['#start', '#start', 'backgroundColor', GOLD],
      ['#start', '#start', 'filter', 'brightness(1.07)'],
      ['#toggle', '#toggle', 'backgroundColor', GLASS],
      ['.scene:not(.on)', '.scene:not(.on)', 'backgroundColor', 'rgba(255, 255, 255, 0.05)'],
      ['.scene:not(.on)', '.scene:not(.on)', 'color', INK],
      ['.scene:not(.on)', '.scene:not(.on)', 'transform', 'matrix(1, 0, 0, 1, 0, -2)'],
      ['.scene.on', '.scene.on', 'backgroundImage',
        'linear-gradient(rgba(231, 185, 106, 0.2), rgba(231, 185, 106, 0.04))'],
      ['.scene.on', '.scene.on', 'transform', 'matrix(1, 0, 0, 1, 0, -2)'],
    ];
    const got = [];
    for (const [hover, sel, prop] of rows) {
      await page.hover(hover, { timeout: limit(2000) });
      got.push(`${hover} ${prop}: ${(await styles([[sel, prop]]))[0]}`);
    }
    await page.mouse.move(640, 400);
    assert.deepEqual(got, rows.map(([hover, , prop, want]) => `${hover} ${prop}: ${want}`));
  });

  test('layers: order, extent and which of them take pointer input', async () => {
    await settle();
    await page.evaluate(() => document.getElementById('overlay').classList.remove('hide'));
    const got = await page.evaluate(() => Object.fromEntries(['gl', 'c', 'ui', 'comm', 'overlay', 'toggle'].map((id) => {
      const el = document.getElementById(id);
      const cs = getComputedStyle(el);
      const r = el.getBoundingClientRect();
      const whole = r.left === 0 && r.top === 0 && r.width === innerWidth && r.height === innerHeight;
      return [id, [cs.position, cs.zIndex, cs.pointerEvents, id === 'gl' ? 'not displayed' : whole]];
    })));
    assert.deepEqual(got, {
      gl: ['fixed', '0', 'none', 'not displayed'],
      c: ['fixed', '1', 'auto', true],
      overlay: ['fixed', '2', 'none', true],
      ui: ['fixed', '3', 'none', true],
      comm: ['fixed', '4', 'none', false],
      toggle: ['fixed', '6', 'auto', false],
    });
    assert.deepEqual(await styles([['#c', 'touchAction'], ['#c', 'cursor'], ['.card', 'pointerEvents']]),
      ['none', 'crosshair', 'auto']);
  });

  // What a press at the centre of each element lands on.
  const hitAt = (sels) => page.evaluate((list) => list.map((sel) => {
    const el = document.querySelector(sel);
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!hit) return 'nothing';
    if (hit === el || el.contains(hit)) return 'itself';
    return hit.id ? '#' + hit.id : hit.closest('[id]') ? 'inside #' + hit.closest('[id]').id : hit.tagName;
  }), sels);

  test('presses on the brand, HUD, hint and commentary reach the canvas; panels of class auto keep theirs', async () => {
    await settle();
    await page.evaluate(() => {
      document.getElementById('comm').classList.add('show');
      document.getElementById('commTxt').textContent = 'Kya baat hai!';
    });
    const rows = [
      ['.brand', '#c'],
      ['#sceneName', '#c'],
      ['.hud', '#c'],
      ['#score', '#c'],
      ['.top', '#c'], // the gap between the brand panel and the HUD
      ['.hint', '#c'],
      ['#comm', '#c'],
      ['#scenes', 'itself'],
      ['.scene', 'itself'],
      ['#setPanel', 'itself'],
      ['#mute', 'itself'],
      ['.tools', 'itself'],
      ['.tools label', 'itself'],
      ['#start', 'itself'],
      ['#curl', 'itself'],
      ['#toggle', 'itself'],
    ];
    const sels = rows.map(([sel]) => sel);
    assert.deepEqual((await hitAt(sels)).map((h, i) => `${sels[i]} → ${h}`), rows.map(([sel, want]) => `${sel} → ${want}`));

    // With the card shown the card keeps its presses; beside it the controls stay reachable, and
    // the open field goes to the canvas, which throws nothing outside a round.
    await page.evaluate(() => document.getElementById('overlay').classList.remove('hide'));
    assert.deepEqual(await hitAt(['.card', '#ovTitle', '#ovBtn', '.scene', '#start', '#setBtn', '.hud', '#toggle']),
      ['itself', 'itself', 'itself', 'itself', 'itself', 'itself', '#c', 'itself']);
  });

  test('the hidden attribute wins over every display a class gives', async () => {
    await settle();
    const ids = ['setPanel', 'curlWrap', 'voice', 'ovScore', 'ovStars', 'file'];
    const got = await page.evaluate((list) => list.map((id) => {
      const el = document.getElementById(id);
      const was = el.hidden;
      el.hidden = true;
      const hidden = getComputedStyle(el).display;
      el.hidden = false;
      const shown = getComputedStyle(el).display;
      el.hidden = was;
      return `${id}: ${hidden} / ${shown}`;
    }), ids);
    assert.deepEqual(got, ['setPanel: none / flex', 'curlWrap: none / flex', 'voice: none / block',
      'ovScore: none / block', 'ovStars: none / block', 'file: none / block']);
    // Whatever the page script has hidden is out of sight.
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('[hidden]')]
      .filter((el) => getComputedStyle(el).display !== 'none').map((el) => el.id || el.tagName)), []);
  });

  test('narrow rules apply at 700 px and not at 701 px', async () => {
    const LONG = 'Arre wah, kya nishana hai, seedha beech mein, ekdum bullseye, crowd khush ho gaya!';
    // [what, read in the page, at 700, at 701]
    const rows = [
      ['hint', "css('.hint').display", 'none', 'block'],
      ['scene tip', "css('.brand p').display", 'none', 'block'],
      // Where the top row reaches below the box's own place, the box stands 12 px below it, never
      // over the HUD: at 700 px the row's foot is at 80 px; at 701 px the HUD has wrapped under
      // the brand panel and the row ends at 185 px.
      ['box, shown', 'box(true)', 'centred top 92', 'left 20 top 197'],
      ['box, hidden', 'box(false)', 'centred top 82', 'left -4 top 197'],
      ['box max width', "css('#comm').maxWidth", '676px', '460px'],
      // A long line may use the narrow window's width, not only the half right of the centre.
      ['box width, long line', "Math.round(comm.getBoundingClientRect().width) > 400 ? 'wide' : 'squeezed'", 'wide', 'wide'],
      ['line text size', "css('#commTxt').fontSize", '13px', '15px'],
      // Up to 1000 px the HUD closes up so it stays beside the brand panel.
      ['HUD gap and padding', "css('.hud').gap + ' ' + css('.hud').padding", '12px 10px 12px', '14px 10px 14px'],
      ['HUD values', "css('#score').fontSize", '17px', '22px'],
      ['scene button', "css('.scene').minWidth + ' ' + css('.scene').padding", '66px 7px 6px', '84px 9px 12px'],
      ['brand panel', "css('.brand').minWidth + ' ' + css('.brand').padding", '0px 10px 12px', '200px 14px 18px'],
      ['scene name', "css('#sceneName').fontSize", '15px', '18px'],
      ['curl slider', "css('#curl').width", '80px', '110px'],
      ['settings panel', "css('#setPanel').maxWidth", '676px', '677px'],
    ];
    const read = async () => page.evaluate(({ exprs, long }) => {
      const css = (sel) => getComputedStyle(document.querySelector(sel));
      const comm = document.getElementById('comm');
      document.getElementById('commTxt').textContent = long;
      // Where the box sits: centred in the window, or its left edge; and its top edge.
      const box = (shown) => {
        comm.classList.toggle('show', shown);
        const r = comm.getBoundingClientRect();
        const centred = Math.abs(r.left + r.width / 2 - innerWidth / 2) < 1;
        return `${centred ? 'centred' : 'left ' + Math.round(r.left)} top ${Math.round(r.top)}`;
      };
      return exprs.map((e) => String(eval(e)));
    }, { exprs: rows.map((r) => r[1]), long: LONG });

    const got = {};
    for (const width of [700, 701]) {
      await page.setViewportSize({ width, height: 800 });
      await settle();
      got[width] = await read();
    }
    await page.setViewportSize(WIDE);
    for (const [col, width] of [[2, 700], [3, 701]]) {
      assert.deepEqual(rows.map((r, i) => `${r[0]}: ${got[width][i]}`), rows.map((r) => `${r[0]}: ${r[col]}`), `at ${width} px`);
    }
  });
});

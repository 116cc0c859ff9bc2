// Where and how large the canvas stands in the page, and where the page's other parts go. Of a
// few arrangements (the keys and tools below the screen or beside it; roomy, dense or tight
// buttons) the page takes the one that shows the largest picture with every control inside the
// window, each measured as the browser lays it out. The size comes from canvas_fit.js.
import { canvasFit, centredOffset } from './canvas_fit.js';

// Room kept on each side of the picture for the canvas's focus ring (site.css: 3px at 1px out).
export const RING = 4;
// Below this height in CSS pixels a picture under the keys is no picture.
const SMALLEST_PICTURE = 60;

// In the order taken when they show the picture alike. A denser arrangement is taken only for a
// picture larger by more than the share it gives up.
const ARRANGEMENTS = [
  { layout: 'stacked', density: 'roomy', worth: 1 },
  { layout: 'side', density: 'roomy', worth: 1 },
  { layout: 'stacked', density: 'dense', worth: 0.9 },
  { layout: 'side', density: 'dense', worth: 0.9 },
  { layout: 'stacked', density: 'tight', worth: 0.8 },
  { layout: 'side', density: 'tight', worth: 0.8 },
];
const CLASSES = ['layout-stacked', 'layout-side', 'density-roomy', 'density-dense', 'density-tight', 'upright'];

const element = (id) => document.getElementById(id);

// An upright window (a phone or tablet held so): large keys in a grid, under the screen.
const isUpright = () => window.innerHeight >= 1.25 * window.innerWidth;

function arrange({ layout, density }) {
  const { classList } = document.documentElement;
  classList.remove(...CLASSES);
  classList.add(`layout-${layout}`, `density-${density}`);
  if (layout === 'stacked' && isUpright()) classList.add('upright');
  document.documentElement.style.removeProperty('--key-row');
}

// The room the picture has in an arrangement, in CSS pixels, and whether all the rest fits in the
// window beside it.
function measure(arrangement) {
  arrange(arrangement);
  const stage = element('stage');
  const side = element('side');
  const height = window.innerHeight;
  if (arrangement.layout === 'stacked') {
    stage.style.height = '0px';
    const room = height - side.getBoundingClientRect().bottom;
    const across = document.documentElement.scrollWidth <= window.innerWidth;
    return { room: [stage.getBoundingClientRect().width, room], fits: across && room >= SMALLEST_PICTURE + 2 * RING };
  }
  stage.style.height = '';
  // The side column as high as its contents: #side clips, so its own content height counts.
  const bottom = side.getBoundingClientRect().top + side.scrollHeight;
  const across = document.documentElement.scrollWidth <= window.innerWidth;
  const box = stage.getBoundingClientRect();
  return { room: [box.width, height], fits: across && bottom <= height + 0.5 && box.width >= SMALLEST_PICTURE + 2 * RING };
}

// Sizes `view`'s canvas for the window as it is now; state.fit says how.
export function fitScreen(state, view) {
  const ratio = window.devicePixelRatio || 1;
  let best = null;
  for (const arrangement of ARRANGEMENTS) {
    const { room, fits } = measure(arrangement);
    const fit = canvasFit(room[0] - 2 * RING, room[1] - 2 * RING, ratio);
    const worth = fit.width * arrangement.worth * (fits ? 1 : 1e-6);
    if (!best || worth > best.worth) best = { arrangement, room, fit, worth };
  }
  const { arrangement, room, fit } = best;
  measure(arrangement);
  state.fit = { ...fit, ratio, layout: arrangement.layout, density: arrangement.density };
  view.resize(fit.width, fit.height, fit.smooth);
  const { canvas } = view;
  canvas.style.width = `${fit.cssWidth}px`;
  canvas.style.height = `${fit.cssHeight}px`;
  canvas.classList.toggle('smooth', fit.smooth);
  const stageElement = element('stage');
  if (arrangement.layout === 'stacked') {
    // The screen's row as high as the picture; on an upright window the keys grow into the rest.
    stageElement.style.height = `${fit.cssHeight + 2 * RING}px`;
    if (document.documentElement.classList.contains('upright')) growKeys(room[1] - fit.cssHeight - 2 * RING);
  }
  // Centred in its room on whole device pixels: a picture between them would be resampled.
  const stage = stageElement.getBoundingClientRect();
  canvas.style.left = `${centredOffset(stage.left, stage.width, fit.width, ratio)}px`;
  canvas.style.top = `${centredOffset(stage.top, stage.height, fit.height, ratio)}px`;
}

// The rows of keys higher by their share of `spare` CSS pixels, up to 6rem each.
function growKeys(spare) {
  const keys = element('keys');
  const rows = getComputedStyle(keys).gridTemplateRows.split(' ').filter((row) => row.endsWith('px'));
  if (!rows.length || spare <= 0) return;
  const base = parseFloat(rows[0]);
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
  const row = Math.min(6 * rem, base + spare / rows.length);
  document.documentElement.style.setProperty('--key-row', `${Math.floor(row)}px`);
  // As laid out, the keys may not take more than was spare: rounding, a gap.
  const over = element('side').getBoundingClientRect().bottom - window.innerHeight;
  if (over > 0) document.documentElement.style.setProperty('--key-row', `${Math.max(base, Math.floor(row - over / rows.length) - 1)}px`);
}

// Fits the canvas now, and again whenever the window or the page's rows change size (the change
// is seen after layout: the canvas is fitted at the next frame).
export function keepScreenFitted(state, view) {
  fitScreen(state, view);
  let pending = false;
  const later = () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      fitScreen(state, view);
    });
  };
  window.addEventListener('resize', () => fitScreen(state, view));
  const observer = new ResizeObserver(later);
  for (const id of ['top', 'tools', 'side']) observer.observe(element(id));
}

// Full screen shows the whole page, screen, keys and tools, on the whole screen; the canvas is
// fitted again on the way in and out.
export function setUpFullScreen(state, view) {
  const button = element('fullscreen');
  const page = document.documentElement;
  if (!page.requestFullscreen) {
    button.hidden = true;
    return;
  }
  button.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else page.requestFullscreen().then(() => view.canvas.focus(), () => {});
  });
  document.addEventListener('fullscreenchange', () => {
    button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    document.documentElement.classList.toggle('full-screen', document.fullscreenElement !== null);
    fitScreen(state, view);
  });
}

// Where and how large the canvas stands in the page: its room is its column of the page, less
// what the other rows of it need; the size comes from canvas_fit.js.
import { canvasFit, centredOffset, HEIGHT, WIDTH } from './canvas_fit.js';

const isSideLayout = () => getComputedStyle(document.body).getPropertyValue('--layout').trim() === 'side' ||
  document.fullscreenElement !== null;

function canvasRoom() {
  const stage = document.getElementById('stage');
  const box = stage.getBoundingClientRect();
  const fullScreen = document.fullscreenElement === stage;
  if (fullScreen || isSideLayout())
    return [box.width, fullScreen ? box.height : window.innerHeight];
  // The keys below at their smallest: on a phone held upright they then grow into what is left.
  document.body.classList.add('measuring');
  const rowOf = (id) => document.getElementById(id).getBoundingClientRect();
  const others = Math.max(rowOf('top').bottom, rowOf('tools').bottom) + rowOf('side').height;
  document.body.classList.remove('measuring');
  return [box.width, window.innerHeight - others];
}

// Sizes `view`'s canvas for the window as it is now; state.fit says how.
export function fitScreen(state, view) {
  const { canvas } = view;
  const ratio = window.devicePixelRatio || 1;
  const [roomWidth, roomHeight] = canvasRoom();
  const fit = canvasFit(roomWidth, roomHeight, ratio);
  state.fit = { ...fit, ratio };
  const [width, height] = fit.smooth ? [fit.width, fit.height] : [WIDTH * fit.step, HEIGHT * fit.step];
  view.resize(width, height, fit.smooth);
  canvas.style.width = `${fit.width / ratio}px`;
  canvas.style.height = `${fit.height / ratio}px`;
  // Centred in its room on whole device pixels: a picture between them would be resampled. Where
  // the keys go below, the screen's row is as high as the picture.
  const stageElement = document.getElementById('stage');
  stageElement.style.height = isSideLayout() ? '' : `${fit.height / ratio}px`;
  const stage = stageElement.getBoundingClientRect();
  canvas.style.left = `${centredOffset(stage.left, stage.width, fit.width, ratio)}px`;
  canvas.style.top = `${centredOffset(stage.top, Math.min(stage.height, roomHeight), fit.height, ratio)}px`;
  canvas.classList.toggle('smooth', fit.smooth);
}

// Full screen shows the screen's column alone; the canvas is fitted again on the way in and out.
export function setUpFullScreen(state, view) {
  const button = document.getElementById('fullscreen');
  const stage = document.getElementById('stage');
  if (!stage.requestFullscreen) {
    button.hidden = true;
    return;
  }
  button.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().then(() => view.canvas.focus(), () => {});
  });
  document.addEventListener('fullscreenchange', () => {
    button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    fitScreen(state, view);
  });
}

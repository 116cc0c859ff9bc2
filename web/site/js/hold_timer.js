// The timer of the program's holds in the page's own thread. A hidden page's timers fire at most
// about once a second (both browsers throttle them), which would hold a paced program a second at
// each of its many short holds; a dedicated worker's timers keep their time and its messages reach
// a hidden page at once, so while the page is hidden its holds are timed there.
let worker = null;
let nextId = 1;
const pending = new Map();  // id -> what to do when the time is up

function timerWorker() {
  if (!worker) {
    const source = 'onmessage = ({ data }) => setTimeout(() => postMessage(data.id), data.ms);';
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    worker.onmessage = ({ data: id }) => {
      const done = pending.get(id);
      pending.delete(id);
      done?.();
    };
  }
  return worker;
}

// Calls done() after `ms`; returns what cancels it.
export function startHoldTimer(ms, done) {
  if (!document.hidden || typeof Worker !== 'function') {
    const timer = setTimeout(done, ms);
    return () => clearTimeout(timer);
  }
  const id = nextId++;
  pending.set(id, done);
  timerWorker().postMessage({ id, ms });
  return () => pending.delete(id);
}

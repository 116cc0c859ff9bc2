// Pause and single step for the program in the page's own thread: its turns and holds (the
// host's nextTask and waitForKey) go on only while it runs. A step lets it on to its next screen:
// the first frame it draws closes the gate again.
export class PauseGate {
  constructor() {
    this.paused = false;
    this.stepping = false;
    this.release = null;
  }

  // null while the program may go on, else a promise of the moment it may.
  pass() {
    if (!this.paused || this.stepping) return null;
    return new Promise((resolve) => {
      this.release = resolve;
    });
  }

  setPaused(paused) {
    this.paused = paused;
    this.stepping = false;
    if (!paused) this.open();
  }

  step() {
    if (!this.paused) return;
    this.stepping = true;
    this.open();
  }

  // The program drew a frame: a step under way is done.
  shown() {
    this.stepping = false;
  }

  open() {
    const release = this.release;
    this.release = null;
    release?.();
  }
}

// The page's one line of news: what runs, what is fetched, what went wrong.
const line = () => document.getElementById('status');

export function showStatus(text) {
  line().textContent = text;
  line().classList.remove('error');
}

export function showError(text) {
  line().textContent = text;
  line().classList.add('error');
}

export const runningText = (state) => `${state.program}: ${state.paused ? 'paused' : 'running'}` +
  (state.pace ? ` at pace ${state.pace}` : '');

// A failure that ends the page's run: said on the page, and the outcome the tests see.
export function fail(state, text) {
  showError(text);
  state.outcome = { status: -1, message: text };
}

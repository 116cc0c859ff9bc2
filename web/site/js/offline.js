// Keeps the site for use without a network once it has been visited (sw.js, written by the
// build). Browsers offer service workers only to pages served over https or from this machine.
const offered = () => 'serviceWorker' in navigator && window.isSecureContext;
const UPDATED = 'vampires-updated';

// A new build on the server: the browser fetches its service worker as the page loads, which
// keeps the new files and takes charge of the page. The page then loads again at once, unless a
// program has been given keys already, and says so; `untouched()` tells whether it has.
export function keepSiteOffline(untouched = () => true) {
  if (!offered()) return;
  if (sessionStorage.getItem(UPDATED)) {
    sessionStorage.removeItem(UPDATED);
    showUpdateNote('This page was updated to the new version of the site.');
  }
  const hadController = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadController) return;  // a first visit: the worker took charge of the same build
    if (untouched()) {
      sessionStorage.setItem(UPDATED, '1');
      location.reload();
    } else {
      showUpdateNote('A new version of the site has arrived; it shows when the page is loaded again.');
    }
  });
  navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`offline copy: ${error.message}`));
}

function showUpdateNote(text) {
  const note = document.getElementById('update-note') || document.createElement('p');
  note.id = 'update-note';
  note.setAttribute('role', 'status');
  note.textContent = text;
  document.body.prepend(note);
}

// Asks the service worker to keep this page and the data files it fetched (site paths such as
// "data/vamp6gph.dat.gz"), from the browser's cache: it keeps only what a program has used.
// Resolves once they are kept (to null where there is no service worker).
export async function keepDataOffline(files) {
  if (!offered()) return null;
  files = [`run.html${location.search}`, ...files];
  const registration = await navigator.serviceWorker.ready;
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = ({ data }) => {
      if (data.error) console.warn(`offline copy: ${data.error}`);
      resolve(data);
    };
    registration.active.postMessage({ type: 'keep', files }, [channel.port2]);
  });
}

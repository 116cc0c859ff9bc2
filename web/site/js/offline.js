// Keeps the site for use without a network once it has been visited (sw.js, written by the
// build). Browsers offer service workers only to pages served over https or from this machine.
const offered = () => 'serviceWorker' in navigator && window.isSecureContext;

export function keepSiteOffline() {
  if (!offered()) return;
  navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`offline copy: ${error.message}`));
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

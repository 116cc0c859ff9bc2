// Keeps the site for use without a network once it has been visited (sw.js, written by the
// build). Browsers offer service workers only to pages served over https or from this machine.
export function keepSiteOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`offline copy: ${error.message}`));
}

// A plain script, not a module: opened as a file, a browser blocks the page's module scripts
// before they start, so only a script like this one can say why nothing runs.
(function () {
  if (location.protocol !== 'file:') return;
  var text = 'This page must be served by a web server: browsers do not run its program from a ' +
    'file. In this folder, run  python3 -m http.server 8000 --bind 127.0.0.1  and open ' +
    'http://127.0.0.1:8000/ (from the project: make serve).';
  function show() {
    var status = document.getElementById('status');
    var box = document.createElement('p');
    box.className = 'cannot-run';
    box.id = 'served-only';
    box.textContent = text;
    document.body.insertBefore(box, document.body.firstChild);
    if (status) status.textContent = text;
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', show);
  else show();
})();

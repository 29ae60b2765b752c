// Starts the program where the browser can run it, and says in one line on the
// black page why not where it cannot. Served over the web, the page also keeps
// its files for the next start with no network (worker.js).
(function () {
  function say(line) {
    const text = document.createElement('p');
    text.textContent = line;
    document.body.appendChild(text);
  }
  if (typeof WebAssembly !== 'object') {
    say('This page needs a browser that runs WebAssembly.');
    return;
  }
  const probe = document.createElement('canvas');
  if (!probe.getContext || !probe.getContext('2d')) {
    say('This page needs a browser that draws on a 2D canvas.');
    return;
  }
  const fromFile = location.protocol === 'file:';
  // A browser that reads no file beside a page opened from one (Chromium)
  // cannot load the program.
  Rosefall().catch(function () {
    say(fromFile ? 'This page must be served: scripts/serve-web serves it on http://127.0.0.1:8000/.'
                 : 'This page could not load its program, rosefall.wasm.');
  });
  if (!fromFile && 'serviceWorker' in navigator) {
    // Where the browser keeps nothing (a private window), the page runs as ever.
    navigator.serviceWorker.register('worker.js').catch(function () {});
  }
})();

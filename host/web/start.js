// Starts the program where the browser can run it, and says in one line on the
// black page why not where it cannot.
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
  Rosefall();
})();

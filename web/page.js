// The page's side of web/page.h, linked into prismadel.js.
mergeInto(LibraryManager.library, {
  prismadel_showHudLine: function(index, text, x, y) {
    var hud = document.getElementById('hud');
    var line = hud.children[index];
    if (!line) {
      line = document.createElementNS('http://www.w3.org/2000/svg', 'text');
      hud.appendChild(line);
    }
    // SVG places text by its baseline, as the window does; its y grows downwards.
    line.setAttribute('x', x);
    line.setAttribute('y', Module['canvas'].height - y);
    var value = UTF8ToString(text);
    if (line.textContent !== value) {
      line.textContent = value;
    }
  },

  prismadel_showStopped: function() {
    document.getElementById('stopped').hidden = false;
  },
});

// The overlay: its twenty lines as text of the page over the canvas, scaled with it, where
// that text still reads at 10 CSS pixels or more, and as a list under the picture besides;
// where it does not read, a line with the picture names its shader and material.
mergeInto(LibraryManager.library, {
  // The overlay's font size in the canvas's pixels, and the least it may show at.
  $overlayText: {canvasPixels: 12, leastPixels: 10},

  // Shows the overlay on the picture while its text, scaled with the canvas, reads.
  prismadel_watchOverlay__deps: ['$overlayText'],
  prismadel_watchOverlay: function() {
    var canvas = Module['canvas'];
    var column = document.getElementById('stage-column');
    var fit = function() {
      var scale = canvas.getBoundingClientRect().width / canvas.width;
      var reads = overlayText.canvasPixels * scale >= overlayText.leastPixels;
      column.dataset.overlay = reads ? 'shown' : 'hidden';
    };
    new ResizeObserver(fit).observe(canvas);
    fit();
  },

  prismadel_showHudLine: function(index, text, x, y) {
    var hud = document.getElementById('hud');
    var line = hud.children[index];
    var plain = document.getElementById('settings-lines');
    if (!line) {
      line = document.createElementNS('http://www.w3.org/2000/svg', 'text');
      hud.appendChild(line);
      plain.appendChild(document.createElement('li'));
    }
    // SVG places text by its baseline, as the window does; its y grows downwards.
    line.setAttribute('x', x);
    line.setAttribute('y', Module['canvas'].height - y);
    var value = UTF8ToString(text);
    if (line.textContent !== value) {
      line.textContent = value;
      plain.children[index].textContent = value;
    }
  },

  prismadel_showPictureCaption: function(text) {
    var caption = document.getElementById('picture-caption');
    var value = UTF8ToString(text);
    if (caption.textContent !== value) {
      caption.textContent = value;
    }
  },
});

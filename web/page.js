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
    document.querySelectorAll('#keys button').forEach(function(button) {
      button.disabled = true;
    });
  },

  prismadel_addKeyButton: function(index, name, label) {
    var button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = UTF8ToString(name);
    var key = document.createElement('kbd');
    key.textContent = button.dataset.key;
    button.append(key, ' ' + UTF8ToString(label));
    // Pressed, a button keeps no focus: focused, it would take SPACE as a press of its own.
    button.addEventListener('mousedown', function(event) {
      event.preventDefault();
    });
    button.addEventListener('click', function() {
      Module['_prismadel_pressKeyButton'](index);
    });
    document.getElementById('keys').appendChild(button);
  },

  // Emscripten's GLUT listens to touches on the window, where browsers make such listeners
  // passive: its preventDefault then fails with a console error, and the browser's own mouse
  // events for a tap come as well. Those alone place the light, and they leave the page free
  // to scroll under a finger, so GLUT's touch listeners are taken off.
  prismadel_leaveTouchesToTheBrowser__deps: ['$GLUT'],
  prismadel_leaveTouchesToTheBrowser: function() {
    ['touchstart', 'touchmove', 'touchend'].forEach(function(type) {
      window.removeEventListener(type, GLUT.touchHandler, true);
    });
  },

  prismadel_showContextLost: function(shown) {
    document.getElementById('context-lost').hidden = !shown;
  },

  prismadel_watchContext: function(lost, restored) {
    var canvas = Module['canvas'];
    canvas.addEventListener('webglcontextlost', function(event) {
      event.preventDefault();  // without it the browser never gives the context back
      {{{ makeDynCall('v', 'lost') }}}();
    });
    canvas.addEventListener('webglcontextrestored', function() {
      {{{ makeDynCall('v', 'restored') }}}();
    });
  },

  // The context given back holds none of the buffers and programs that Emscripten's GL
  // emulation made in it; making the module's context again, as glutCreateWindow did, makes
  // them anew.
  prismadel_renewContext: function() {
    var attributes = Module.ctx.getContextAttributes();
    Module.ctx = null;  // else createContext hands back the context it has made
    Module['createContext'](Module['canvas'], true, true, attributes);
  },
});

// The page's side of web/page.h, linked into prismadel.js.
mergeInto(LibraryManager.library, {
  // Pressed with a mouse or a finger, a button takes no focus and hands the keys back to the
  // picture, so that the keys go on working there.
  $keepKeysAtThePicture: function(button) {
    button.addEventListener('mousedown', function(event) {
      event.preventDefault();
      Module['canvas'].focus({preventScroll: true});
    });
  },

  // The blob behind the last saved picture, given up when the next is saved.
  $savedPicture: {url: null},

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

  prismadel_showStopped: function() {
    document.getElementById('stopped').hidden = false;
    document.querySelectorAll('#controls button').forEach(function(button) {
      button.disabled = true;
    });
  },

  prismadel_addKeyButton__deps: ['$keepKeysAtThePicture'],
  prismadel_addKeyButton: function(index, name, label) {
    var button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = UTF8ToString(name);
    var key = document.createElement('kbd');
    key.textContent = button.dataset.key;
    button.append(key, ' ' + UTF8ToString(label));
    keepKeysAtThePicture(button);
    button.addEventListener('click', function() {
      Module['_prismadel_pressKeyButton'](index);
    });
    document.getElementById('keys').appendChild(button);
  },

  // GLUT listens to the keys on the whole window, so it would take them from a focused button
  // too, and TAB would never move the focus. On the canvas alone they reach GLUT only while
  // the picture has the focus, where every binding works; Shift+Tab is left to the browser,
  // as the way out.
  prismadel_giveKeysToThePicture__deps: ['$GLUT'],
  prismadel_giveKeysToThePicture: function() {
    var canvas = Module['canvas'];
    window.removeEventListener('keydown', GLUT.onKeydown, true);
    window.removeEventListener('keyup', GLUT.onKeyup, true);
    canvas.addEventListener('keydown', function(event) {
      // GLUT reads keyCode, 9 for TAB, as some engines name the key of Shift+Tab otherwise.
      if (!(event.keyCode === 9 && event.shiftKey)) {
        GLUT.onKeydown(event);
      }
    });
    canvas.addEventListener('keyup', GLUT.onKeyup);
    // GLUT takes away a press's default, and with it the focus that the press would give.
    canvas.addEventListener('mousedown', function() {
      canvas.focus({preventScroll: true});
    });
    canvas.focus({preventScroll: true});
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

  prismadel_afterEachFrame: function(callback) {
    Module['postMainLoop'] = {{{ makeDynCall('v', 'callback') }}};
  },

  prismadel_describePicture: function(name, sentence) {
    Module['canvas'].setAttribute('aria-label', UTF8ToString(name));
    var said = UTF8ToString(sentence);
    if (said) {
      document.getElementById('said').textContent = said;
    }
  },

  prismadel_watchSaveButton__deps: ['$keepKeysAtThePicture'],
  prismadel_watchSaveButton: function() {
    var button = document.getElementById('save-picture');
    keepKeysAtThePicture(button);
    button.addEventListener('click', function() {
      Module['_prismadel_askToSavePicture']();
    });
  },

  // Called in the task that drew the frame, while the canvas still holds it: toBlob copies
  // the pixels at once and encodes them later.
  prismadel_savePicture__deps: ['$savedPicture'],
  prismadel_savePicture: function(name) {
    var fileName = UTF8ToString(name);
    Module['canvas'].toBlob(function(blob) {
      if (savedPicture.url) {
        URL.revokeObjectURL(savedPicture.url);
      }
      savedPicture.url = URL.createObjectURL(blob);
      var link = document.createElement('a');
      link.href = savedPicture.url;
      link.download = fileName;
      document.body.appendChild(link);
      link.click();
      link.remove();
    }, 'image/png');
  },

  // The pointer probes while it is over the canvas. A finger, which has no such hover, probes
  // with a tap while the probe-mode button is pressed, until it is released, and then places
  // no light. The button's aria-pressed is the mode.
  prismadel_watchProbe__deps: ['$Browser', '$keepKeysAtThePicture'],
  prismadel_watchProbe: function() {
    var canvas = Module['canvas'];
    var toggle = document.getElementById('probe-mode');
    var tapsProbe = function() {
      return toggle.getAttribute('aria-pressed') === 'true';
    };
    var probe = function(event) {
      Browser.calculateMouseEvent(event);  // the canvas pixel, found as a click's is
      Module['_prismadel_probePixel'](Browser.mouseX, Browser.mouseY);
    };
    canvas.addEventListener('pointermove', function(event) {
      if (event.pointerType !== 'touch') {
        probe(event);
      }
    });
    canvas.addEventListener('pointerleave', function(event) {
      if (event.pointerType !== 'touch') {
        Module['_prismadel_endProbe']();
      }
    });
    // At the tap's end, so that a swipe that scrolls the page (which cancels the pointer)
    // probes nothing.
    canvas.addEventListener('pointerup', function(event) {
      if (event.pointerType === 'touch' && tapsProbe()) {
        probe(event);
      }
    });
    // A cancelled end of a touch keeps the browser from sending the mouse events of a tap.
    canvas.addEventListener('touchend', function(event) {
      if (tapsProbe()) {
        event.preventDefault();
      }
    });
    keepKeysAtThePicture(toggle);
    toggle.addEventListener('click', function() {
      var on = !tapsProbe();
      toggle.setAttribute('aria-pressed', String(on));
      if (!on) {
        Module['_prismadel_endProbe']();
      }
    });
  },

  prismadel_showProbe: function(x, y, text) {
    var panel = document.getElementById('probe');
    panel.dataset.x = x;
    panel.dataset.y = y;
    var history = document.getElementById('probe-history');
    history.textContent = UTF8ToString(text);
    history.hidden = false;
    document.getElementById('probe-ended').hidden = true;
  },

  prismadel_showProbeEnded: function() {
    document.getElementById('probe-ended').hidden =
        document.getElementById('probe-history').hidden;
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

// What the parts of the page's script share (web/page.h lists every call between the page and
// the C++): the live region, the one rule from a pointer to a canvas pixel, buttons that
// leave the keys with the picture, and the check of Emscripten's internals.
mergeInto(LibraryManager.library, {
  // Says a sentence through the page's polite live region.
  $say: function(sentence) {
    document.getElementById('said').textContent = sentence;
  },

  // The canvas pixel under a pointer's event, counted from the top left, at any scale and
  // device pixel ratio and for fractional positions: the one rule for a click, a tap, a
  // hover and a pin.
  $canvasPixel: function(event) {
    var canvas = Module['canvas'];
    var box = canvas.getBoundingClientRect();
    return [Math.floor((event.clientX - box.left) * canvas.width / box.width),
            Math.floor((event.clientY - box.top) * canvas.height / box.height)];
  },

  // Pressed with a mouse or a finger, a button takes no focus and hands the keys back to the
  // picture, so that the keys go on working there.
  $keepKeysAtThePicture: function(button) {
    button.addEventListener('mousedown', function(event) {
      event.preventDefault();
      Module['canvas'].focus({preventScroll: true});
    });
  },

  prismadel_say__deps: ['$say'],
  prismadel_say: function(sentence) {
    say(UTF8ToString(sentence));
  },

  prismadel_describePicture__deps: ['$say'],
  prismadel_describePicture: function(name, sentence) {
    Module['canvas'].setAttribute('aria-label', UTF8ToString(name));
    var said = UTF8ToString(sentence);
    if (said) {
      say(said);
    }
  },

  // The Emscripten internals the page's code reaches into, each checked at load: a release
  // of Emscripten that renamed one would otherwise fail later, in some handler, silently.
  prismadel_checkInternals__deps: ['$GLUT', '$GL'],
  prismadel_checkInternals: function() {
    var functions = {
      'GLUT.onKeydown': GLUT.onKeydown,
      'GLUT.onKeyup': GLUT.onKeyup,
      'GLUT.onMouseButtonDown': GLUT.onMouseButtonDown,
      'GLUT.touchHandler': GLUT.touchHandler,
      'Module.createContext': Module['createContext'],
      'GL.deleteContext': GL.deleteContext,
    };
    var missing = Object.keys(functions).filter(function(name) {
      return typeof functions[name] !== 'function';
    });
    var tables = {'GL.contexts': GL.contexts, 'GL.buffers': GL.buffers,
                  'GL.programs': GL.programs, 'GL.shaders': GL.shaders};
    Object.keys(tables).forEach(function(name) {
      if (!Array.isArray(tables[name])) {
        missing.push(name);
      }
    });
    if (typeof GL.counter !== 'number') {
      missing.push('GL.counter');
    }
    if (!missing.length) {
      return true;
    }
    var fault = document.getElementById('page-fault');
    fault.textContent = 'Prismadel cannot run on this page: the build of Emscripten it was ' +
        'made with lacks ' + missing.join(', ') + ', which the page uses. Build it with the ' +
        'Emscripten that scripts/install-deps installs.';
    fault.hidden = false;
    console.error(fault.textContent);
    return false;
  },

  // The focus goes to the button that starts again before the buttons are disabled, so that
  // a focused one never drops it to the body.
  prismadel_showStopped__deps: ['$say'],
  prismadel_showStopped: function() {
    var notice = document.getElementById('stopped');
    notice.hidden = false;
    var again = document.getElementById('start-again');
    again.focus();
    document.querySelectorAll('#controls button').forEach(function(button) {
      button.disabled = true;
    });
    say('Escape stopped Prismadel. Start again restarts it from its load values.');
  },
});

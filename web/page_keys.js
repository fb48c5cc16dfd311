// The keys: those the window binds reach its own callbacks while the picture has the focus;
// those it leaves unbound are the page's, a keyboard cursor over the picture (the arrows),
// a click at it (Enter) and a pin of its pixel (P). And the buttons that press the window's
// keys for screens without them.
mergeInto(LibraryManager.library, {
  // The keyboard's cursor: a picture pixel, and how many frames it has rested since it last
  // moved (a screen reader hears it once it rests).
  $keyboardCursor: {x: 512, y: 400, moved: false, restingFrames: 0, restFrames: 20},

  // The cursor's pixel and its stored colour, as the panel shows them.
  $sayWhereTheCursorIs__deps: ['$keyboardCursor', '$say'],
  $sayWhereTheCursorIs: function() {
    var cursor = keyboardCursor;
    cursor.moved = false;
    say('Cursor at pixel (' + cursor.x + ', ' + cursor.y + '), stored colour ' +
        document.getElementById('probe-stored').textContent + '.');
  },

  // Whether taps and clicks pin pixels rather than place the light.
  $probeMode: function() {
    return document.getElementById('probe-mode').getAttribute('aria-pressed') === 'true';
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
  // as the way out. The keys that the window leaves unbound are the page's: the arrows,
  // Enter and P work the keyboard's cursor, and the keys that scroll go on scrolling the page.
  // While a pixel is pinned the arrows move the cursor and its mark alone: the panel stays on
  // the pin until P or Enter pins anew.
  prismadel_giveKeysToThePicture__deps: ['$GLUT', '$keyboardCursor', '$marks', '$probeMode',
                                         '$sayWhereTheCursorIs'],
  prismadel_giveKeysToThePicture: function() {
    var canvas = Module['canvas'];
    window.removeEventListener('keydown', GLUT.onKeydown, true);
    window.removeEventListener('keyup', GLUT.onKeyup, true);
    var steps = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]};
    var scrolls = ['PageUp', 'PageDown', 'Home', 'End'];
    canvas.addEventListener('keydown', function(event) {
      var step = steps[event.key];
      var cursor = keyboardCursor;
      var stopped = !document.getElementById('stopped').hidden;
      if (step) {
        event.preventDefault();
        var by = event.shiftKey ? 10 : 1;
        cursor.x = Math.min(Math.max(cursor.x + by * step[0], 0), canvas.width - 1);
        cursor.y = Math.min(Math.max(cursor.y + by * step[1], 0), canvas.height - 1);
        cursor.moved = true;
        cursor.restingFrames = 0;
        marks.set('mark-hover', cursor.x, cursor.y);
        if (!marks.pinned) {
          Module['_prismadel_probePixel'](cursor.x, cursor.y);
        }
        // Stopped, no frame comes to count the rest by; the panel has the pixel at once.
        if (stopped) {
          sayWhereTheCursorIs();
        }
      } else if (event.key === 'Enter') {
        event.preventDefault();
        marks.set('mark-hover', cursor.x, cursor.y);
        if (probeMode()) {
          Module['_prismadel_pinPixel'](cursor.x, cursor.y);
        } else {
          Module['_prismadel_clickAt'](cursor.x, cursor.y);
        }
      } else if ((event.key === 'p' || event.key === 'P') && !event.ctrlKey && !event.altKey &&
                 !event.metaKey) {
        event.preventDefault();
        marks.set('mark-hover', cursor.x, cursor.y);
        Module['_prismadel_togglePin'](cursor.x, cursor.y);
      } else if (scrolls.indexOf(event.key) < 0 && !(event.keyCode === 9 && event.shiftKey)) {
        // GLUT reads keyCode, 9 for TAB, as some engines name the key of Shift+Tab otherwise.
        // A key that would change nothing at its limit is said first.
        if (event.key.length === 1) {
          Module['_prismadel_noteKeyAtLimit'](event.key.toUpperCase().charCodeAt(0));
        }
        GLUT.onKeydown(event);
      }
    });
    canvas.addEventListener('keyup', GLUT.onKeyup);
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

  // After each frame: the callback, then the keyboard cursor's rest. A screen reader hears
  // where the cursor is once it has rested some frames, not at every step. The time each
  // frame took, its drawing and this work, is kept for the page's test to read.
  prismadel_afterEachFrame__deps: ['$keyboardCursor', '$sayWhereTheCursorIs'],
  prismadel_afterEachFrame: function(callback) {
    var frame = {{{ makeDynCall('v', 'callback') }}};
    var started = 0;
    var times = Module['frameTimes'] = [];
    Module['preMainLoop'] = function() {
      started = performance.now();
    };
    Module['postMainLoop'] = function() {
      frame();
      var cursor = keyboardCursor;
      if (cursor.moved && ++cursor.restingFrames >= cursor.restFrames) {
        sayWhereTheCursorIs();
      }
      times.push(performance.now() - started);
      if (times.length > 1000) {
        times.shift();
      }
    };
  },
});

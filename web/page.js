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

  // What the page draws over the picture, never into it: the pinned pixel, the pixel under
  // the pointer or the keyboard's cursor, and the light. Coordinates are the canvas's pixels,
  // counted from the top left, as the overlay's viewBox is.
  $marks: {
    set: function(id, x, y) {
      var mark = document.getElementById(id);
      if (x === null) {
        mark.setAttribute('visibility', 'hidden');
        return;
      }
      mark.setAttribute('transform', 'translate(' + (x + 0.5) + ' ' + (y + 0.5) + ')');
      mark.setAttribute('visibility', 'visible');
    },
  },

  // The keyboard's cursor: a picture pixel, and how many frames it has rested since it last
  // moved (a screen reader hears it once it rests).
  $keyboardCursor: {x: 512, y: 400, moved: false, restingFrames: 0, restFrames: 20},

  // Whether taps and clicks pin pixels rather than place the light.
  $probeMode: function() {
    return document.getElementById('probe-mode').getAttribute('aria-pressed') === 'true';
  },

  // Says a sentence through the page's polite live region.
  $say: function(sentence) {
    document.getElementById('said').textContent = sentence;
  },

  // The cursor's pixel and its stored colour, as the panel shows them.
  $sayWhereTheCursorIs__deps: ['$keyboardCursor', '$say'],
  $sayWhereTheCursorIs: function() {
    var cursor = keyboardCursor;
    cursor.moved = false;
    say('Cursor at pixel (' + cursor.x + ', ' + cursor.y + '), stored colour ' +
        document.getElementById('probe-stored').textContent + '.');
  },

  // The Emscripten internals the page's code reaches into, each checked at load: a release
  // of Emscripten that renamed one would otherwise fail later, in some handler, silently.
  prismadel_checkInternals__deps: ['$GLUT', '$Browser', '$GL'],
  prismadel_checkInternals: function() {
    var functions = {
      'GLUT.onKeydown': GLUT.onKeydown,
      'GLUT.onKeyup': GLUT.onKeyup,
      'GLUT.onMouseButtonDown': GLUT.onMouseButtonDown,
      'GLUT.touchHandler': GLUT.touchHandler,
      'Browser.calculateMouseEvent': Browser.calculateMouseEvent,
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
  // as the way out. The keys that the window leaves unbound are the page's: the arrows and
  // Enter work the keyboard's cursor, and the keys that scroll go on scrolling the page.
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
      if (step) {
        event.preventDefault();
        var by = event.shiftKey ? 10 : 1;
        cursor.x = Math.min(Math.max(cursor.x + by * step[0], 0), canvas.width - 1);
        cursor.y = Math.min(Math.max(cursor.y + by * step[1], 0), canvas.height - 1);
        cursor.moved = true;
        cursor.restingFrames = 0;
        marks.set('mark-hover', cursor.x, cursor.y);
        Module['_prismadel_probePixel'](cursor.x, cursor.y);
        // Stopped, no frame comes to count the rest by; the panel has the pixel at once.
        if (!document.getElementById('stopped').hidden) {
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
      } else if (scrolls.indexOf(event.key) < 0 && !(event.keyCode === 9 && event.shiftKey)) {
        // GLUT reads keyCode, 9 for TAB, as some engines name the key of Shift+Tab otherwise.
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

  // After each frame: the callback, then the keyboard cursor's rest. A screen reader hears
  // where the cursor is once it has rested some frames, not at every step.
  prismadel_afterEachFrame__deps: ['$keyboardCursor', '$sayWhereTheCursorIs'],
  prismadel_afterEachFrame: function(callback) {
    var frame = {{{ makeDynCall('v', 'callback') }}};
    Module['postMainLoop'] = function() {
      frame();
      var cursor = keyboardCursor;
      if (cursor.moved && ++cursor.restingFrames >= cursor.restFrames) {
        sayWhereTheCursorIs();
      }
    };
  },

  prismadel_describePicture__deps: ['$say'],
  prismadel_describePicture: function(name, sentence) {
    Module['canvas'].setAttribute('aria-label', UTF8ToString(name));
    var said = UTF8ToString(sentence);
    if (said) {
      say(said);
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

  // A PNG's bytes with a tEXt chunk per "keyword=text" line after its header, as the
  // snapshot tool writes them (tools/png_file.cpp): length, type, data, CRC-32.
  $withPngTexts: function(png, lines) {
    var table = [];
    for (var n = 0; n < 256; ++n) {
      var c = n;
      for (var k = 0; k < 8; ++k) {
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      }
      table.push(c >>> 0);
    }
    var crc = function(bytes) {
      var c = 0xffffffff;
      for (var i = 0; i < bytes.length; ++i) {
        c = table[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
      }
      return (c ^ 0xffffffff) >>> 0;
    };
    var bigEndian = function(value) {
      return [value >>> 24, (value >>> 16) & 0xff, (value >>> 8) & 0xff, value & 0xff];
    };
    var chunks = [];
    lines.split('\n').forEach(function(line) {
      var equals = line.indexOf('=');
      // Latin-1 bytes; the words are ASCII.
      var text = 'tEXt' + line.slice(0, equals) + '\0' + line.slice(equals + 1);
      var body = Uint8Array.from(text, function(ch) { return ch.charCodeAt(0); });
      chunks.push(Uint8Array.from(bigEndian(body.length - 4)), body,
                  Uint8Array.from(bigEndian(crc(body))));
    });
    var afterHeader = 8 + 4 + 4 + 13 + 4;  // the signature, then IHDR
    return new Blob([png.subarray(0, afterHeader)].concat(chunks, [png.subarray(afterHeader)]),
                    {type: 'image/png'});
  },

  // Called in the task that drew the frame, while the canvas still holds it: toBlob copies
  // the pixels at once and encodes them later.
  prismadel_savePicture__deps: ['$savedPicture', '$withPngTexts'],
  prismadel_savePicture: function(name, texts) {
    var fileName = UTF8ToString(name);
    var lines = UTF8ToString(texts);
    Module['canvas'].toBlob(function(encoded) {
      encoded.arrayBuffer().then(function(buffer) {
        var blob = withPngTexts(new Uint8Array(buffer), lines);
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
      });
    }, 'image/png');
  },

  // The pointer previews the pixel under it while it is over the canvas. In probe mode (the
  // button's aria-pressed) a click or a tap pins the pixel under it instead of placing the
  // light; a finger, which has no hover, probes only so. The Unpin button lets the pin go.
  prismadel_watchProbe__deps: ['$Browser', '$GLUT', '$keepKeysAtThePicture', '$marks',
                               '$probeMode'],
  prismadel_watchProbe: function() {
    var canvas = Module['canvas'];
    var toggle = document.getElementById('probe-mode');
    var pixelOf = function(event) {
      Browser.calculateMouseEvent(event);  // the canvas pixel, found as a click's is
      return [Browser.mouseX, Browser.mouseY];
    };
    canvas.addEventListener('pointermove', function(event) {
      if (event.pointerType !== 'touch') {
        var pixel = pixelOf(event);
        marks.set('mark-hover', pixel[0], pixel[1]);
        Module['_prismadel_probePixel'](pixel[0], pixel[1]);
      }
    });
    canvas.addEventListener('pointerleave', function(event) {
      if (event.pointerType !== 'touch') {
        marks.set('mark-hover', null);
        Module['_prismadel_endProbe']();
      }
    });
    // At the press's end, so that a swipe that scrolls the page (which cancels the pointer)
    // pins nothing.
    canvas.addEventListener('pointerup', function(event) {
      if (probeMode()) {
        var pixel = pixelOf(event);
        Module['_prismadel_pinPixel'](pixel[0], pixel[1]);
      }
    });
    // In probe mode a press reaches no mouse callback; a cancelled end of a touch keeps the
    // browser from sending the mouse events of a tap.
    window.removeEventListener('mousedown', GLUT.onMouseButtonDown, true);
    window.addEventListener('mousedown', function(event) {
      if (!(probeMode() && event.target === canvas)) {
        GLUT.onMouseButtonDown(event);
      }
    }, true);
    canvas.addEventListener('touchend', function(event) {
      if (probeMode()) {
        event.preventDefault();
      }
    });
    keepKeysAtThePicture(toggle);
    toggle.addEventListener('click', function() {
      toggle.setAttribute('aria-pressed', String(!probeMode()));
    });
    // aria-disabled rather than disabled, so that a press with the keys keeps its focus.
    var unpin = document.getElementById('unpin');
    unpin.addEventListener('click', function() {
      if (unpin.getAttribute('aria-disabled') !== 'true') {
        Module['_prismadel_unpin']();
      }
    });
  },

  // Only what changed is written again, so that the panel is laid out anew only then.
  prismadel_showProbe: function(x, y, pinned, pixel, stored, verdict, text) {
    var panel = document.getElementById('probe');
    var put = function(id, value) {
      var element = document.getElementById(id);
      if (element.textContent !== value) {
        element.textContent = value;
      }
    };
    panel.dataset.x = x;
    panel.dataset.y = y;
    panel.dataset.pinned = String(!!pinned);
    put('probe-pixel', UTF8ToString(pixel));
    put('probe-stored', UTF8ToString(stored));
    document.getElementById('probe-swatch').style.background = 'rgb' + UTF8ToString(stored);
    put('probe-verdict', UTF8ToString(verdict));
    put('probe-whose', pinned ? 'Pinned, following the frames.' :
        'Under the pointer or the cursor, following the frames.');
    put('probe-history', UTF8ToString(text));
    document.getElementById('probe-lines').hidden = false;
    document.getElementById('probe-history').hidden = false;
    document.getElementById('probe-ended').hidden = true;
  },

  prismadel_showProbeEnded: function() {
    document.getElementById('probe-ended').hidden =
        document.getElementById('probe-history').hidden;
  },

  // The pinned pixel (x < 0: none), marked on the picture.
  prismadel_showPin__deps: ['$marks'],
  prismadel_showPin: function(x, y) {
    marks.set('mark-pin', x < 0 ? null : x, y);
    document.getElementById('unpin').setAttribute('aria-disabled', String(x < 0));
  },

  // The light's marker at the window pixel a click would place it from, labelled with z.
  prismadel_showLight: function(x, y, z) {
    var light = document.getElementById('mark-light');
    light.setAttribute('transform', 'translate(' + x + ' ' + y + ')');
    document.getElementById('mark-light-z').textContent = 'z ' + UTF8ToString(z);
  },

  prismadel_showShare: function(query, command) {
    var link = document.getElementById('share-link');
    link.value = location.origin + location.pathname + '?' + UTF8ToString(query);
    document.getElementById('snapshot-command').value = UTF8ToString(command);
  },

  // The link the page was opened with, without its "?", for the core to read (and free).
  prismadel_pageQuery: function() {
    return allocateUTF8(location.search.slice(1));
  },

  prismadel_showLinkFault: function(reason) {
    var fault = document.getElementById('link-fault');
    fault.textContent = 'The settings of the link this page was opened with cannot be read: ' +
        UTF8ToString(reason) + '. The picture starts from its load values instead.';
    fault.hidden = false;
  },

  // Copying the link, and starting again from the load values: a fresh load of the page's
  // own address, without a link's settings.
  prismadel_watchShareAndRestart__deps: ['$say'],
  prismadel_watchShareAndRestart: function() {
    var link = document.getElementById('share-link');
    document.getElementById('copy-link').addEventListener('click', function() {
      var copied = function() { say('Link copied.'); };
      var byHand = function() {
        link.select();
        if (document.execCommand('copy')) {
          copied();
        } else {
          say('The link could not be copied; it is selected, to copy by hand.');
        }
      };
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(link.value).then(copied, byHand);
      } else {
        byHand();
      }
    });
    document.getElementById('start-again').addEventListener('click', function() {
      location.assign(location.pathname);
    });
  },

  prismadel_contextIsLive: function() {
    return !!Module.ctx && !Module.ctx.isContextLost();
  },

  prismadel_say__deps: ['$say'],
  prismadel_say: function(sentence) {
    say(UTF8ToString(sentence));
  },

  prismadel_showContextLost: function(shown) {
    document.getElementById('context-lost').hidden = !shown;
  },

  prismadel_watchContext__deps: ['$glTablesInUse'],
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
  // emulation made in it. The lost one's entry and the tables of its objects are let go, and
  // the module's context is made again, as glutCreateWindow made it, so that nothing piles
  // up from one loss to the next.
  prismadel_renewContext__deps: ['$GL'],
  prismadel_renewContext: function() {
    var attributes = Module.ctx.getContextAttributes();
    if (GL.currentContext) {
      GL.deleteContext(GL.currentContext.handle);
    }
    ['buffers', 'programs', 'framebuffers', 'renderbuffers', 'textures', 'shaders', 'vaos',
     'queries', 'samplers', 'transformFeedbacks', 'syncs', 'contexts'].forEach(function(name) {
      if (Array.isArray(GL[name])) {
        GL[name].length = 0;
      }
    });
    GL.counter = 1;  // every table is empty, so the names start again
    GL.currArrayBuffer = 0;
    GL.currElementArrayBuffer = 0;
    Module.ctx = null;  // else createContext hands back the context it has made
    Module['createContext'](Module['canvas'], true, true, attributes);
  },

  // What the page's WebGL layer holds, for a test to see that nothing grows: the entries in
  // use in each of Emscripten's GL tables.
  $glTablesInUse__deps: ['$GL'],
  $glTablesInUse__postset: 'Module["glTablesInUse"] = glTablesInUse;',
  $glTablesInUse: function() {
    var inUse = {};
    ['contexts', 'buffers', 'programs', 'shaders', 'textures', 'vaos'].forEach(function(name) {
      inUse[name] = GL[name].filter(function(entry) { return entry; }).length;
    });
    inUse.length = GL.contexts.length;
    return inUse;
  },

  // The probe panel's details, under its first lines (web/probe_details.h says what each
  // argument holds): every write's notes, the six shaders side by side with the current
  // one marked, the vectors' diagram, and a swatch beside every colour and term. Each part
  // is rebuilt only when its text changes.
  prismadel_showProbeDetails__deps: ['$probeSwatch', '$probeDetailsShown'],
  prismadel_showProbeDetails: function(notes, table, svg, swatches) {
    var rows = function(text) {
      return text ? text.replace(/\n$/, '').split('\n').map(function(line) {
        return line.split('\t');
      }) : [];
    };
    var part = function(id, text, build) {
      if (probeDetailsShown[id] !== text) {
        probeDetailsShown[id] = text;
        var element = document.getElementById(id);
        element.replaceChildren.apply(element, build(rows(text), text));
      }
    };
    var cell = function(tag, text) {
      var element = document.createElement(tag);
      element.textContent = text;
      return element;
    };
    document.getElementById('probe-details').hidden = false;
    part('probe-notes', UTF8ToString(notes), function(writes) {
      return writes.map(function(write) {
        var item = document.createElement('li');
        item.append(cell('b', write[0]));
        var list = document.createElement('ul');
        write.slice(1).forEach(function(note) { list.append(cell('li', note)); });
        item.append(list);
        return item;
      });
    });
    part('probe-shaders', UTF8ToString(table), function(shaders) {
      var head = document.createElement('tr');
      ['Shader', 'Stored', 'Colour as computed', 'Notes'].forEach(function(name) {
        var th = cell('th', name);
        th.scope = 'col';
        head.append(th);
      });
      return [cell('caption', 'This pixel under each shader'), head].concat(
          shaders.map(function(shader) {
            var row = document.createElement('tr');
            var name = cell('th', shader[1] === '1' ? shader[0] + ' (current)' : shader[0]);
            name.scope = 'row';
            if (shader[1] === '1') {
              row.setAttribute('aria-current', 'true');
            }
            var stored = document.createElement('td');
            var bytes = shader[2].split(' ');
            stored.append(probeSwatch(bytes), '(' + bytes.join(', ') + ')');
            row.append(name, stored, cell('td', shader[3]), cell('td', shader[4] || '-'));
            return row;
          }));
    });
    part('probe-vectors', UTF8ToString(svg), function(none, text) {
      var drawing = new DOMParser().parseFromString(text, 'image/svg+xml').documentElement;
      return [document.importNode(drawing, true)];
    });
    part('probe-terms', UTF8ToString(swatches), function(terms) {
      return terms.map(function(term) {
        var item = document.createElement('li');
        item.append('Write ' + term[0] + ', ' + term[1] + ' ', probeSwatch(term[2].split(' ')),
                    ' ' + term[3] + ', stored as (' + term[2].split(' ').join(', ') + ')');
        return item;
      });
    });
  },

  // The text each part of the details was last built from.
  $probeDetailsShown: {},

  // A square of a stored colour, beside the numbers that say it.
  $probeSwatch: function(bytes) {
    var swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.setAttribute('aria-hidden', 'true');
    swatch.style.background = 'rgb(' + bytes.join(', ') + ')';
    return swatch;
  },
});

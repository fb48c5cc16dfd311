// The pixel probe: the pointer over the picture previews the pixel under it; in probe mode a
// click or a tap pins the pixel instead of placing the light. The panel shows the core's own
// account of the pixel (web/probe_panel.cpp), the probe's JSON as the snapshot tool prints it,
// with its text, the six shaders side by side, the vectors' drawing and the terms' swatches.
mergeInto(LibraryManager.library, {
  // Where the pointer's press is handled, rather than by GLUT: a left press of the mouse or
  // a pen, or a finger's tap at its end, places the light at the canvas pixel under it,
  // through the window's own mouse callback. In probe mode the press's end pins the pixel
  // instead. Ends only, for a finger, so that a swipe that scrolls the page (which cancels
  // the pointer) does neither; a finger, which has no hover, probes only so. Every position
  // is a pointer event's, fractions and all, and one rule finds the pixel under it.
  prismadel_watchProbe__deps: ['$GLUT', '$canvasPixel', '$keepKeysAtThePicture', '$marks',
                               '$probeMode'],
  prismadel_watchProbe: function() {
    var canvas = Module['canvas'];
    var toggle = document.getElementById('probe-mode');
    var clickAt = function(event) {
      var pixel = canvasPixel(event);
      Module['_prismadel_clickAt'](pixel[0], pixel[1]);
    };
    canvas.addEventListener('pointermove', function(event) {
      if (event.pointerType !== 'touch') {
        var pixel = canvasPixel(event);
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
    canvas.addEventListener('pointerdown', function(event) {
      if (event.pointerType !== 'touch' && event.button === 0 && !probeMode()) {
        clickAt(event);
      }
    });
    canvas.addEventListener('pointerup', function(event) {
      if (event.pointerType === 'touch') {
        canvas.focus({preventScroll: true});
      }
      if (probeMode()) {
        var pixel = canvasPixel(event);
        Module['_prismadel_pinPixel'](pixel[0], pixel[1]);
      } else if (event.pointerType === 'touch') {
        clickAt(event);
      }
    });
    // The press's own default would take the focus away from the picture, and select text.
    window.removeEventListener('mousedown', GLUT.onMouseButtonDown, true);
    canvas.addEventListener('mousedown', function(event) {
      event.preventDefault();
      canvas.focus({preventScroll: true});
    });
    // The tap is handled already: a cancelled end of a touch keeps the browser from sending
    // its mouse events too.
    canvas.addEventListener('touchend', function(event) {
      event.preventDefault();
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

  // The text each part of the panel was last built from: a part is built anew only when its
  // text changes, so that the panel is laid out anew only then.
  $probePanelShown: {},

  // A square of a stored colour, beside the numbers that say it.
  $probeSwatch: function(bytes) {
    var swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.setAttribute('aria-hidden', 'true');
    swatch.style.background = 'rgb(' + bytes.join(', ') + ')';
    return swatch;
  },

  $probeCell: function(tag, text) {
    var element = document.createElement(tag);
    element.textContent = text;
    return element;
  },

  // Each write's heading and notes, each note linked to its entry in the guide.
  $probeNotes__deps: ['$probeCell'],
  $probeNotes: function(history) {
    return history.writes.map(function(write, i) {
      var item = document.createElement('li');
      item.append(probeCell('b', 'Write ' + (i + 1) + ', ' +
                            (write.kind === 'point' ? 'a point' : 'the outline') +
                            ' of triangle ' + write.triangle));
      var list = document.createElement('ul');
      write.notes.forEach(function(note) {
        var entry = document.createElement('li');
        var link = probeCell('a', note.code);
        link.href = 'how-it-works.html#note-' + note.code;
        entry.append(link, ': ' + note.text);
        list.append(entry);
      });
      item.append(list);
      return item;
    });
  },

  // The pixel under each shader, the current one marked.
  $probeShaders__deps: ['$probeCell', '$probeSwatch'],
  $probeShaders: function(shaders) {
    var head = document.createElement('tr');
    ['Shader', 'Stored', 'Colour as computed', 'Notes'].forEach(function(name) {
      var th = probeCell('th', name);
      th.scope = 'col';
      head.append(th);
    });
    return [probeCell('caption', 'This pixel under each shader'), head].concat(
        shaders.map(function(shader) {
          var row = document.createElement('tr');
          var name = probeCell('th', shader.shader + (shader.current ? ' (current)' : ''));
          name.scope = 'row';
          if (shader.current) {
            row.setAttribute('aria-current', 'true');
          }
          var stored = document.createElement('td');
          stored.append(probeSwatch(shader.stored), '(' + shader.stored.join(', ') + ')');
          row.append(name, stored, probeCell('td', shader.colour),
                     probeCell('td', shader.codes.join(', ') || '-'));
          return row;
        }));
  },

  $probeTerms__deps: ['$probeSwatch'],
  $probeTerms: function(terms) {
    return terms.map(function(term) {
      var item = document.createElement('li');
      item.append('Write ' + term.write + ', ' + term.name + ' ', probeSwatch(term.stored),
                  ' ' + term.values + ', stored as (' + term.stored.join(', ') + ')');
      return item;
    });
  },

  // The pixel's account from the core: its first lines beside (or under) the picture, then
  // its details and its history's text.
  prismadel_showProbe__deps: ['$probePanelShown', '$probeNotes', '$probeShaders', '$probeTerms'],
  prismadel_showProbe: function(x, y, pinned, account) {
    var panel = JSON.parse(UTF8ToString(account));
    var history = panel.history;
    var put = function(id, value) {
      var element = document.getElementById(id);
      if (element.textContent !== value) {
        element.textContent = value;
      }
    };
    var part = function(id, key, build) {
      var text = JSON.stringify(key);
      if (probePanelShown[id] !== text) {
        probePanelShown[id] = text;
        var element = document.getElementById(id);
        element.replaceChildren.apply(element, build());
      }
    };
    var section = document.getElementById('probe');
    section.dataset.x = x;
    section.dataset.y = y;
    section.dataset.pinned = String(!!pinned);
    var stored = '(' + history.stored.join(', ') + ')';
    put('probe-pixel', panel.text.slice(0, panel.text.indexOf('\n')));
    put('probe-stored', stored);
    document.getElementById('probe-swatch').style.background = 'rgb' + stored;
    put('probe-verdict', history.verdict);
    var compared = document.getElementById('probe-compared');
    compared.hidden = !panel.compared;
    if (panel.compared) {
      put('probe-compared', 'Theirs (' + panel.compared.theirs.join(', ') +
          '); ours with the diagnosis (' + panel.compared.diagnosed.join(', ') + ').');
    }
    put('probe-whose', pinned ? 'Pinned, following the frames.' :
        'Under the pointer or the cursor, following the frames.');
    put('probe-history', panel.text);
    // The details come once the pixel has rested a frame under the pointer; till then the
    // last pixel's are hidden.
    var details = document.getElementById('probe-details');
    details.hidden = !panel.shaders;
    if (panel.shaders) {
      part('probe-notes', history.writes, function() { return probeNotes(history); });
      part('probe-shaders', panel.shaders, function() { return probeShaders(panel.shaders); });
      part('probe-vectors', panel.svg, function() {
        var drawing = new DOMParser().parseFromString(panel.svg, 'image/svg+xml')
            .documentElement;
        return [document.importNode(drawing, true)];
      });
      part('probe-terms', panel.terms, function() { return probeTerms(panel.terms); });
    }
    document.getElementById('probe-lines').hidden = false;
    document.getElementById('probe-history').hidden = false;
    document.getElementById('probe-ended').hidden = true;
  },

  // The last history stays, no longer following the frames, and no longer the pin's.
  prismadel_showProbeEnded: function() {
    var history = document.getElementById('probe-history');
    document.getElementById('probe-ended').hidden = history.hidden;
    document.getElementById('probe').dataset.pinned = 'false';
    if (!history.hidden) {
      document.getElementById('probe-whose').textContent = 'No longer following the frames.';
    }
  },
});

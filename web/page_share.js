// What the page hands on: the picture saved as a PNG that says how to draw it again, the
// link to the state shown with the snapshot tool's command beside it, the link's settings
// read at load, and the two ways to start again after Escape.
mergeInto(LibraryManager.library, {
  // The blob behind the last saved picture, given up when the next is saved.
  $savedPicture: {url: null},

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

  prismadel_showShare: function(query, command) {
    var link = document.getElementById('share-link');
    var state = UTF8ToString(query);
    link.value = location.origin + location.pathname + '?' + state;
    // For the guide's way back to this state (web/render_guide.py reads it); a browser that
    // keeps no storage leaves the way back at the load values.
    try {
      sessionStorage.setItem('prismadel-state', state);
    } catch (e) {
    }
    document.getElementById('snapshot-command').value = UTF8ToString(command);
  },

  // The link the page was opened with, without its "?", for the core to read (and free).
  prismadel_pageQuery: function() {
    return allocateUTF8(location.search.slice(1));
  },

  prismadel_showLinkFault: function(reason) {
    var fault = document.getElementById('link-fault');
    var why = UTF8ToString(reason);
    // A reason that asks what was meant ends in its own question mark.
    fault.textContent = 'The settings of the link this page was opened with cannot be read: ' +
        why + (why.endsWith('?') ? '' : '.') + ' The picture starts from its load values instead.';
    fault.hidden = false;
  },

  // Copying the link; and after Escape starting again, from the load values (a fresh load of
  // the page's own address, without a link's settings) or from the state shown (its link).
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
    document.getElementById('start-again-here').addEventListener('click', function() {
      location.assign(link.value);
    });
  },
});

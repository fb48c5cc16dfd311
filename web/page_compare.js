// "Compare your picture": a picture dropped on the section, or chosen with its button, goes to
// the core whole; a PNG comes back to be decoded here, by the browser, its colours as stored,
// and its pixels go to the core. The report and the map of differences come from the core.
mergeInto(LibraryManager.library, {
  // The PNG's RGBA pixels as stored: no colour-space conversion and no premultiplied alpha
  // in the bitmap, read back through WebGL, which keeps both as they are (a 2D canvas would
  // premultiply, and so change the colour of any pixel not opaque).
  $pngPixels: function(blob) {
    return createImageBitmap(blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'})
        .then(function(bitmap) {
          var canvas = document.createElement('canvas');
          canvas.width = bitmap.width;
          canvas.height = bitmap.height;
          var gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
          if (!gl) {
            throw new Error('the browser gives no WebGL to read the picture with');
          }
          var texture = gl.createTexture();
          gl.bindTexture(gl.TEXTURE_2D, texture);
          gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
          gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
          gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
          gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
          var framebuffer = gl.createFramebuffer();
          gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
          gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
          // The texture's first row is the picture's top one, and readPixels starts there.
          var pixels = new Uint8Array(bitmap.width * bitmap.height * 4);
          gl.readPixels(0, 0, bitmap.width, bitmap.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
          var result = {width: bitmap.width, height: bitmap.height, rgba: pixels};
          bitmap.close();
          var lose = gl.getExtension('WEBGL_lose_context');
          if (lose) {
            lose.loseContext();
          }
          return result;
        });
  },

  // Bytes into the module's memory, for the length of call(pointer).
  $withBytes__deps: ['malloc', 'free'],
  $withBytes: function(bytes, call) {
    var pointer = _malloc(Math.max(bytes.length, 1));
    HEAPU8.set(bytes, pointer);
    try {
      return call(pointer);
    } finally {
      _free(pointer);
    }
  },

  // Each file chosen takes the next turn; a read or decode of an earlier one that ends
  // later is dropped, so that only the last file chosen is reported.
  $compareTurn: {count: 0},

  $comparePicture__deps: ['$pngPixels', '$withBytes', '$compareTurn'],
  $comparePicture: function(file, folder) {
    var turn = ++compareTurn.count;
    var current = function() { return turn === compareTurn.count; };
    var withName = function(call) {
      return withBytes(new TextEncoder().encode(file.name + '\0'), call);
    };
    var refuse = function(reason) {
      if (current()) {
        withName(function(name) {
          withBytes(new TextEncoder().encode(reason + '\0'), function(text) {
            Module['_prismadel_refuseFile'](name, text);
          });
        });
      }
    };
    document.getElementById('compare-fault').hidden = true;
    var mayRead = withName(function(name) {
      return Module['_prismadel_mayReadPicture'](name, file.size, folder ? 1 : 0);
    });
    if (mayRead !== 1) {
      return;
    }
    file.arrayBuffer().then(function(buffer) {
      if (!current()) {
        return;
      }
      var decode = withName(function(namePointer) {
        return withBytes(new Uint8Array(buffer), function(bytes) {
          return Module['_prismadel_readPicture'](namePointer, bytes, buffer.byteLength);
        });
      });
      if (decode !== 1) {
        return;
      }
      pngPixels(file).then(function(picture) {
        if (current()) {
          withBytes(picture.rgba, function(pixels) {
            Module['_prismadel_comparePixels'](pixels, picture.width, picture.height);
          });
        }
      }, function(reason) {
        refuse('the browser cannot decode it: ' + reason.message);
      });
    }, function(reason) {
      refuse('the browser cannot read it: ' + (reason && reason.message || reason));
    });
  },

  prismadel_watchCompare__deps: ['$comparePicture'],
  prismadel_watchCompare: function() {
    var section = document.getElementById('compare');
    var input = document.getElementById('compare-file');
    input.addEventListener('change', function() {
      if (input.files.length) {
        comparePicture(input.files[0], false);
      }
    });
    section.addEventListener('dragover', function(event) {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    });
    section.addEventListener('drop', function(event) {
      event.preventDefault();
      var item = event.dataTransfer.items && event.dataTransfer.items[0];
      var entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (event.dataTransfer.files.length) {
        comparePicture(event.dataTransfer.files[0], Boolean(entry && entry.isDirectory));
      }
    });
    var shown = document.getElementById('compare-map-shown');
    shown.addEventListener('change', function() {
      document.getElementById('compare-map').hidden = !shown.checked;
    });
  },

  // The legend's colours as swatches, the bar as one gradient.
  $compareLegend: function(legend) {
    var css = function(c) { return 'rgb(' + c.join(', ') + ')'; };
    var swatch = function(background) {
      var square = document.createElement('span');
      square.className = 'swatch';
      square.setAttribute('aria-hidden', 'true');
      square.style.background = background;
      return square;
    };
    var bar = document.createElement('li');
    var gradient = swatch('linear-gradient(to right, ' + legend.bar.map(css).join(', ') + ')');
    gradient.classList.add('bar');
    bar.append(gradient, legend.low + ' to ' + legend.high + ': ' + legend.title);
    return [bar].concat(legend.keys.map(function(key) {
      var item = document.createElement('li');
      item.append(swatch(css(key.colour)), key.meaning);
      return item;
    }));
  },

  prismadel_showComparison__deps: ['$compareLegend'],
  prismadel_showComparison: function(report, map, legend) {
    var keys = document.getElementById('compare-legend');
    keys.replaceChildren.apply(keys, compareLegend(JSON.parse(UTF8ToString(legend))));
    var canvas = document.getElementById('compare-map');
    var context = canvas.getContext('2d');
    var image = context.createImageData(canvas.width, canvas.height);
    var rgb = HEAPU8.subarray(map, map + canvas.width * canvas.height * 3);
    for (var i = 0, j = 0; j < rgb.length; i += 4, j += 3) {
      image.data[i] = rgb[j];
      image.data[i + 1] = rgb[j + 1];
      image.data[i + 2] = rgb[j + 2];
      image.data[i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    canvas.hidden = !document.getElementById('compare-map-shown').checked;
    document.getElementById('compare-report').textContent = UTF8ToString(report);
    document.getElementById('compare-result').hidden = false;
    document.getElementById('compare-fault').hidden = true;
  },

  prismadel_showCompareFault: function(reason) {
    var fault = document.getElementById('compare-fault');
    fault.textContent = 'Not compared: ' + UTF8ToString(reason) + '.';
    fault.hidden = false;
  },
});

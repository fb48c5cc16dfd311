// What the page draws over the picture, never into it: the pinned pixel, the pixel under
// the pointer or the keyboard's cursor, and the light. Coordinates are the canvas's pixels,
// counted from the top left, as the marks' viewBox is.
mergeInto(LibraryManager.library, {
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
    pinned: null,  // the pinned pixel, [x, y], or null
  },

  // The pinned pixel (x < 0: none), marked on the picture.
  prismadel_showPin__deps: ['$marks'],
  prismadel_showPin: function(x, y) {
    marks.pinned = x < 0 ? null : [x, y];
    marks.set('mark-pin', x < 0 ? null : x, y);
    document.getElementById('unpin').setAttribute('aria-disabled', String(x < 0));
  },

  // The light's marker at the window pixel a click would place it from, labelled with z.
  prismadel_showLight: function(x, y, z) {
    var light = document.getElementById('mark-light');
    light.setAttribute('transform', 'translate(' + x + ' ' + y + ')');
    document.getElementById('mark-light-z').textContent = 'z ' + UTF8ToString(z);
  },
});

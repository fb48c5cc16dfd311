// The drawing context, WebGL's, which the browser may take away and give back.
mergeInto(LibraryManager.library, {
  prismadel_contextIsLive: function() {
    return !!Module.ctx && !Module.ctx.isContextLost();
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
});

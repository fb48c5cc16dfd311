"""A lost drawing context: the frames stop and carry on, nothing piles up in Emscripten's GL
tables, and a save waits for a whole frame."""

import os
import shlex
import time

from tests.e2e.window_test import expect
from tests.web.page_common import (SAVE, SHARE, check_console, check_mesh, check_saved,
                                   check_whole_canvas, expect_no_frames, png_texts, step,
                                   wait_until)
from tests.web.page_frames import check_hud
from tests.web.page_states import LAST


def lose_context(engine):
    """Takes the drawing context away through WEBGL_lose_context; the page must prevent the
    default, stop asking for frames and say so."""
    engine.run("""
        const canvas = document.getElementById('prismadel');
        const gl = canvas.getContext('webgl') || canvas.getContext('webgl2');
        const gate = window.frameGate;
        if (!gate.lose) {
          gate.lose = gl.getExtension('WEBGL_lose_context');
          canvas.addEventListener('webglcontextlost', (e) => gate.lost.push(e.defaultPrevented));
        }
        gate.lost = [];  // whether the page prevented the default, as it must
        gate.lose.loseContext();""")
    notice = "return !document.getElementById('context-lost').hidden"
    wait_until(engine, notice, "no notice of the lost context")
    expect(engine.run("return window.frameGate.lost") == [True],
           "the page did not prevent the default of webglcontextlost, so the browser may "
           "never give the context back")
    if engine.run("return window.frameGate.queue.length"):
        step(engine, False)  # asked for before the loss, it draws into nothing
    expect_no_frames(engine, "without a context")
    text = engine.run("return document.getElementById('context-lost').textContent")
    expect("reload" in text, f"the notice of the lost context says nothing to do: {text!r}")
    return text


def restore_context(engine):
    engine.run("window.frameGate.lose.restoreContext()")
    wait_until(engine, "return document.getElementById('context-lost').hidden",
               "the notice stays once the context is back")


def expect_nothing_saved(engine, what):
    time.sleep(0.3)  # a save's encoding and reading back take a moment
    saved = engine.run("return window.frameGate.saved.length")
    expect(saved == 0, f"{what}: {saved} picture(s) saved")


GL_TABLES = "return Module.glTablesInUse()"


CONTEXT_CYCLES = 50


def lose_and_restore(engine, expected, last_hud, note):
    """While the frames run: they stop with the context and carry on when it is back; after
    many losses nothing of the lost contexts is left in Emscripten's GL tables."""
    before = engine.run(GL_TABLES)
    lose_context(engine)  # sets up the extension and the page's watch
    restore_context(engine)
    step(engine, False)
    for _ in range(CONTEXT_CYCLES - 2):
        engine.run("window.frameGate.lose.loseContext()")
        wait_until(engine, "return !document.getElementById('context-lost').hidden",
                   "no notice of the lost context")
        restore_context(engine)
        step(engine, False)
    # "Save the picture" pressed just before the loss, and again while the context is lost:
    # the frame drawn into the lost context and the black one after the restore are not
    # saved; the next whole frame is, with the command that draws it.
    _, command = engine.run(SHARE)
    words = shlex.split(command)
    name = os.path.basename(words[words.index("-o") + 1])
    engine.run(SAVE)
    text = lose_context(engine)
    note(f"context lost: frames stopped, the page says {' '.join(text.split())!r}; "
         f"console: {check_console(engine, 'the context lost')}")
    engine.run(SAVE)
    waiting = engine.run("return document.getElementById('said').textContent")
    expect("once the browser gives the drawing context back" in waiting,
           f"Save pressed while the context is lost: the page says {waiting!r}")
    expect_nothing_saved(engine, "Save pressed around the loss, with no context")
    restore_context(engine)
    # The first frame is cleared to black, as at start-up; then the whole canvas as before.
    for number, whole in ((1, False), (2, True)):
        what = f"frame {number} after the context came back"
        result = step(engine, True)
        check_hud(result, last_hud, what)
        if whole:
            check_whole_canvas(result, expected[LAST], what)
            texts = png_texts(check_saved(engine, name, result, what))
            expect(texts == {"Comment": command, "Software": "Prismadel"},
                   f"{what}: the saved picture says {texts}")
        else:
            check_mesh(result, expected[LAST], what)
            expect_nothing_saved(engine, what)
    note(f"Save pressed before the loss and while the context was lost: nothing saved until "
         f"the second frame after the restore, then {name}, the canvas's pixels exactly, its "
         f"Comment {command!r}")
    after = engine.run(GL_TABLES)
    expect(after == before and after["contexts"] == 1,
           f"after {CONTEXT_CYCLES} losses of the context Emscripten's GL tables hold {after}, "
           f"where they held {before}")
    note(f"context restored: the frames carry on with the same settings, the mesh as the "
         f"snapshot, then the whole canvas; after {CONTEXT_CYCLES} losses the GL tables hold "
         f"{after}, as before")


def lose_and_restore_stopped(engine, expected, last_hud, note):
    """After Escape: given back, the context gets the last picture once more, as it was, and
    the page still says how to start again."""
    lose_context(engine)
    restore_context(engine)
    result = step(engine, True)
    what = "the frame after the context came back, stopped"
    expect(result["frames"] == 1, f"{what}: {result['frames']} frames")
    check_hud(result, last_hud, what)
    check_whole_canvas(result, expected[LAST], what)
    expect_no_frames(engine, "after it")
    stopped = engine.run("return !document.getElementById('stopped').hidden")
    expect(stopped, f"{what}: the page no longer says that Escape stopped it")
    note("stopped, the context lost and given back: the last picture drawn once more, whole "
         "canvas as before, the stopped notice kept, no further frame")

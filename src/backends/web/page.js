// The page around the show: the canvas, as large as the page holds at 4:3,
// with sharp pixels; key presses and taps, queued for the program as key
// presses; the controls beside the canvas (full screen, the text of the page,
// "Run again"); the show's words as text, for a screen reader (a polite live
// region) and to read and select; and, when the show cannot start, why, on
// the page. The program asks for all of it through web_library.js; the words
// come from the program, which prints them.
//
// window.torveld tells a watcher (the tests) where the show is: the number of
// the pause under way or last ended, whether it waits, when each pause began
// and ended, the frames shown, the time after navigation of the first frame
// on the canvas (the page's own picture of it, stand_in.js, where it drew
// one) and of the program's own first frame, whether the program waits for a key with no time limit (the prompt after a
// failure), the exit status at the end, how many key presses (taps and clicks
// among them) have been queued for the program. A watcher that sets
// window.torveldKeepPictures before the page loads also finds the canvas as
// each pause began, as the show gave the display back, and as the program
// put its first frame.
var torveldPage = (function () {
  'use strict';

  var shiftBit = 1, ctrlBit = 2, altBit = 4;  // as web_keys.h
  var wokeByTimer = 0, wokeByKey = 1, wokeByResize = 2;      // as web_host.h
  // A tap or a click is one key press, as if the space bar were pressed.
  var tapKey = { code: 'Space', key: ' ', modifiers: 0 };

  var state = {
    pause: 0,
    waiting: false,
    pauses: [],
    frames: 0,
    firstFrameMs: window.torveldStandIn ? window.torveldStandIn.shownMs : null,
    programFirstFrameMs: null,
    firstPicture: null,
    keyWait: false,
    ended: false,
    status: null,
    runs: 0,
    finalScreen: null,
    presses: 0,
  };
  window.torveld = state;

  var page = null;  // the page's elements, once the show opens
  var context = null;
  // Where the screen's two blink phases differ.
  var blinking = null;
  var keys = [];
  var wakeUp = null;
  // The wait's deadline (see startTimer), as performance.now() tells time.
  var timer = null;
  // The key that pressed "Run again": held down, its repeats are no presses.
  var heldCode = null;

  function elements() {
    if (page) return;
    var byId = function (id) { return document.getElementById(id); };
    page = {
      canvas: byId('screen'), stage: byId('stage'), again: byId('again'), fullScreen: byId('full-screen'),
      textButton: byId('text-button'), pageText: byId('page-text'), pageWords: byId('page-words'),
      spoken: byId('spoken'), hint: byId('hint'),
    };
    // A desynchronized canvas reaches the screen without a whole frame of the
    // page: a blink turn then costs half the CPU.
    context = page.canvas.getContext('2d', { alpha: false, desynchronized: true });
    // The room changes with the window, with full screen and with the
    // controls beside the canvas. The program places the canvas from now on.
    if (window.torveldStandIn) window.torveldStandIn.stop();
    new ResizeObserver(fit).observe(page.stage);
    document.addEventListener('fullscreenchange', fullScreenChanged);
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('keyup', onKeyUp, true);
    document.addEventListener('pointerdown', onPointerDown);
    page.again.addEventListener('click', runAgain);
    page.fullScreen.addEventListener('click', toggleFullScreen);
    page.textButton.addEventListener('click', togglePageText);
  }

  // The canvas keeps the screen's native size and CSS scales it; where to,
  // the program decides (torveld_fit_picture). While it waits, it is woken
  // to do so; before it runs there is nothing to place.
  function fit() {
    if (!page) return;
    if (wakeUp) {
      wake(wokeByResize);
    } else {
      Module._torveld_fit_picture();
    }
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  function fullScreenChanged() {
    page.fullScreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    fit();
  }

  function togglePageText() {
    var open = page.pageText.hidden;
    page.pageText.hidden = !open;
    page.textButton.setAttribute('aria-expanded', open ? 'true' : 'false');
  }

  // The browser's own keys stay the browser's.
  function belongsToBrowser(event) {
    if (event.code === 'F5' || event.code === 'F11' || event.code === 'F12') return true;
    // The Command key's combinations (Cmd+R, Cmd+L, ...) are the browser's on a Mac.
    if (event.metaKey) return true;
    if (!event.ctrlKey || event.altKey) return false;
    var k = event.key.length === 1 ? event.key.toLowerCase() : '';
    return k === 'r' || k === 'w' || k === 't' || k === 'l';
  }

  // Tab moves between the page's controls, Enter and Space press the one
  // that has the focus, and in the text of the page keys select and copy.
  function belongsToPage(event) {
    var plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.key === 'Tab' && plain) return true;
    var target = event.target;
    if (target && target.tagName === 'BUTTON' && plain && (event.key === 'Enter' || event.key === ' ')) return true;
    return page.pageText.contains(target);
  }

  function onKeyDown(event) {
    // Once the show has ended the page is an ordinary page again, but a key
    // held down on "Run again" presses it only once.
    if (state.ended) {
      if (event.target === page.again) {
        if (event.repeat) {
          event.preventDefault();
        } else {
          heldCode = event.code;
        }
      }
      return;
    }
    if (belongsToBrowser(event) || belongsToPage(event)) return;
    event.preventDefault();
    if (event.repeat && event.code === heldCode) return;
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      toggleFullScreen();
      return;
    }
    // AltGr, which browsers on Windows report as Ctrl and Alt held, types
    // the character it names, not an Alt or Ctrl combination.
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    press({
      code: event.code,
      key: event.key,
      modifiers: (event.shiftKey ? shiftBit : 0) | (event.ctrlKey && !altGraph ? ctrlBit : 0) |
                 (event.altKey && !altGraph ? altBit : 0),
    });
  }

  function onKeyUp(event) {
    if (event.code === heldCode) heldCode = null;
  }

  // A tap or a click anywhere on the page but its controls and its text.
  function onPointerDown(event) {
    if (!page || state.ended || !event.isPrimary) return;
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    if (event.target.closest && event.target.closest('button, a, #page-text, #problem')) return;
    press(tapKey);
  }

  function press(key) {
    keys.push(key);
    state.presses += 1;
    wake(wokeByKey);
  }

  function wake(keyWaiting) {
    if (!wakeUp) return;
    var resume = wakeUp;
    wakeUp = null;
    state.keyWait = false;
    stopTimer();
    resume(keyWaiting);
  }

  // A page in the background has its timers throttled by the browser (once
  // a second, or rarer), which would stretch every pause: a wait of 500 ms
  // would last a second, one made of two parts two. A worker's timers are
  // not throttled, so the deadline is kept by a worker, which tells the page
  // when it is due; the page's own timer stands in only where no worker can
  // be had (one that cannot be made, or fails to load).
  var deadlines = null;
  var deadlinesTried = false;

  function deadlineWorker() {
    if (deadlinesTried) return deadlines;
    deadlinesTried = true;
    var source = 'var t = null; onmessage = function (e) { clearTimeout(t); t = null;' +
        ' if (e.data.ms >= 0) t = setTimeout(function () { postMessage(e.data.id); }, e.data.ms); };';
    try {
      deadlines = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    } catch (e) {
      return null;
    }
    deadlines.onmessage = function (event) {
      if (timer !== null && event.data === timer.id) {
        timer = null;
        wake(wokeByTimer);
      }
    };
    deadlines.onerror = function () {
      deadlines = null;
      // The wait under way goes on with the page's own timer.
      if (timer !== null) startTimer(Math.max(0, timer.due - performance.now()));
    };
    return deadlines;
  }

  var timerIds = 0;

  function startTimer(ms) {
    stopTimer();
    timer = { id: ++timerIds, due: performance.now() + ms, own: null };
    var worker = deadlineWorker();
    if (worker) {
      worker.postMessage({ id: timer.id, ms: ms });
      return;
    }
    timer.own = setTimeout(function () { timer = null; wake(wokeByTimer); }, ms);
  }

  function stopTimer() {
    if (timer === null) return;
    if (timer.own !== null) clearTimeout(timer.own);
    else if (deadlines) deadlines.postMessage({ id: timer.id, ms: -1 });
    timer = null;
  }

  function picture() {
    if (!window.torveldKeepPictures) return null;
    return context.getImageData(0, 0, page.canvas.width, page.canvas.height);
  }

  function runAgain() {
    page.again.hidden = true;
    page.hint.hidden = false;
    state.ended = false;
    state.status = null;
    state.pause = 0;
    state.pauses = [];
    state.finalScreen = null;
    fit();
    Module.ccall('torveld_run', null, [], [], { async: true });
  }

  // The lines as paragraphs of the element, in place of what it held.
  function putLines(element, text) {
    var lines = text ? text.split('\n') : [];
    element.replaceChildren.apply(element, lines.map(function (line) {
      var paragraph = document.createElement('p');
      paragraph.textContent = line;
      return paragraph;
    }));
  }

  // What went wrong, on the page: before, it was only in the console.
  function showProblem(reason) {
    var box = document.getElementById('problem');
    if (!box || !box.hidden) return;
    var lines = [(state.runs > 0 ? 'The show stopped: ' : 'The show could not start: ') + reason];
    if (location.protocol === 'file:') {
      lines.push('A browser does not let a page opened from disk load the files beside it. Open ' +
                 'torveld.html instead, the page that holds everything in one file ' +
                 '(build-web/torveld.html beside this site folder), or serve this folder with a web ' +
                 'server (scripts/web.sh).');
    }
    putLines(box, lines.join('\n'));
    if (location.protocol === 'file:') {
      var link = document.createElement('a');
      link.href = '../torveld.html';
      link.textContent = 'Open torveld.html';
      box.appendChild(link);
    }
    box.hidden = false;
  }

  // The script may come before the page has been read; the program, which
  // opens the page's elements as it starts, waits for them.
  if (!Module.preRun) Module.preRun = [];
  Module.preRun.push(function () {
    if (document.readyState !== 'loading') return;
    addRunDependency('the page');
    document.addEventListener('DOMContentLoaded', function () { removeRunDependency('the page'); });
  });

  window.addEventListener('error', function (event) {
    showProblem(event.message || 'an error in the page');
  });
  window.addEventListener('unhandledrejection', function (event) {
    showProblem(String(event.reason));
  });
  Module.onAbort = function (what) {
    showProblem(String(what));
  };

  return {
    open: function () {
      elements();
      state.runs += 1;
      fit();
      page.canvas.focus();
    },

    setScreen: function (width, height, blinkRect) {
      var canvas = page.canvas;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      blinking = blinkRect;
    },

    // Puts the pixels of one blink phase: all of them, or for a blink turn
    // only the rectangle that blinks, so that the browser draws no more than
    // that again.
    show: function (pixels, whole) {
      var image = new ImageData(pixels, page.canvas.width, page.canvas.height);
      var r = blinking;
      if (whole) {
        context.putImageData(image, 0, 0);
      } else {
        context.putImageData(image, 0, 0, r.x, r.y, r.width, r.height);
      }
      state.frames += 1;
      if (state.programFirstFrameMs === null) {
        state.programFirstFrameMs = performance.now();
        if (state.firstFrameMs === null) state.firstFrameMs = state.programFirstFrameMs;
        state.firstPicture = picture();
      }
    },

    // The words new on the screen replace what the live region said, so that
    // it says what the screen shows now, and a key that skips ahead leaves no
    // queue of older lines; the text of the page is the screen's as it
    // stands. Both are in lines.
    text: function (newLines, pageLines) {
      putLines(page.spoken, newLines);
      page.pageWords.textContent = pageLines;
    },

    wait: function (timeoutMs, resume) {
      if (keys.length > 0) {
        resume(wokeByKey);
        return;
      }
      wakeUp = resume;
      state.keyWait = timeoutMs < 0;
      if (timeoutMs >= 0) startTimer(timeoutMs);
    },

    // The room the picture has in device pixels: the page beside its controls.
    room: function () {
      var ratio = window.devicePixelRatio || 1;
      var box = page.stage.getBoundingClientRect();
      return {
        width: Math.max(1, Math.floor(box.width * ratio)),
        height: Math.max(1, Math.floor(box.height * ratio)),
      };
    },

    pictureSize: function () {
      return { width: page.canvas.width, height: page.canvas.height };
    },

    place: function (width, height) {
      var ratio = window.devicePixelRatio || 1;
      page.canvas.style.width = width / ratio + 'px';
      page.canvas.style.height = height / ratio + 'px';
    },

    takeKey: function () {
      return keys.shift();
    },

    pause: function (number, waiting) {
      state.pause = number;
      state.waiting = waiting;
      if (waiting) {
        state.pauses[number - 1] = { beganMs: performance.now(), endedMs: null, picture: picture() };
      } else if (state.pauses[number - 1]) {
        state.pauses[number - 1].endedMs = performance.now();
      }
    },

    keepFinalScreen: function () {
      state.finalScreen = picture();
    },

    // The display given back is a cleared screen: no words are left on it.
    ended: function (status) {
      state.ended = true;
      state.status = status;
      state.waiting = false;
      keys = [];
      putLines(page.spoken, '');
      page.pageWords.textContent = '';
      page.hint.hidden = true;
      page.again.hidden = false;
      fit();
      page.again.focus();
    },
  };
})();

Module.printErr = function (text) { console.error(text); };

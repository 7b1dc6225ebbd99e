// The page around the show: the canvas, scaled to 4:3 with sharp pixels; the
// key events, queued for the program; full screen; the "Run again" button.
// The program asks for all of it through web_library.js.
//
// window.torveld tells a watcher (the tests) where the show is: the number of
// the pause under way or last ended, whether it waits, when each pause began
// and ended, the frames shown, the time of the first one after navigation,
// whether the program waits for a key with no time limit (the prompt after a
// failure), the exit status at the end. A watcher that sets
// window.torveldKeepPictures before the page loads also finds the canvas as
// each pause began, and as the show gave the display back.
var torveldPage = (function () {
  'use strict';

  var shiftBit = 1, ctrlBit = 2, altBit = 4;  // as web_keys.h
  var wokeByTimer = 0, wokeByKey = 1, wokeByResize = 2;      // as web_host.h

  var state = {
    pause: 0,
    waiting: false,
    pauses: [],
    frames: 0,
    firstFrameMs: null,
    keyWait: false,
    ended: false,
    status: null,
    runs: 0,
    finalScreen: null,
  };
  window.torveld = state;

  var canvas = null;
  var context = null;
  var button = null;
  // The screen as ImageData in each blink phase, and where they differ.
  var phases = { visible: null, hidden: null, blinkRect: null };
  var keys = [];
  var wakeUp = null;
  var timer = null;

  function elements() {
    if (canvas) return;
    canvas = document.getElementById('screen');
    // A desynchronized canvas reaches the screen without a whole frame of the
    // page: a blink turn then costs half the CPU.
    context = canvas.getContext('2d', { alpha: false, desynchronized: true });
    button = document.getElementById('again');
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
    window.addEventListener('keydown', onKeyDown, true);
    canvas.addEventListener('dblclick', toggleFullScreen);
    button.addEventListener('click', runAgain);
  }

  // The canvas keeps the screen's native size and CSS scales it; where to,
  // the program decides (torveld_fit_picture). While it waits, it is woken
  // to do so; before it runs there is nothing to place.
  function fit() {
    if (!canvas) return;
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

  // The browser's own keys stay the browser's.
  function belongsToBrowser(event) {
    if (event.code === 'F5' || event.code === 'F11' || event.code === 'F12') return true;
    // The Command key's combinations (Cmd+R, Cmd+L, ...) are the browser's on a Mac.
    if (event.metaKey) return true;
    if (!event.ctrlKey || event.altKey) return false;
    var k = event.key.length === 1 ? event.key.toLowerCase() : '';
    return k === 'r' || k === 'w' || k === 't' || k === 'l';
  }

  function onKeyDown(event) {
    // Once the show has ended the page is an ordinary page again.
    if (state.ended || belongsToBrowser(event)) return;
    event.preventDefault();
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      toggleFullScreen();
      return;
    }
    // AltGr, which browsers on Windows report as Ctrl and Alt held, types
    // the character it names, not an Alt or Ctrl combination.
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    keys.push({
      code: event.code,
      key: event.key,
      modifiers: (event.shiftKey ? shiftBit : 0) | (event.ctrlKey && !altGraph ? ctrlBit : 0) |
                 (event.altKey && !altGraph ? altBit : 0),
    });
    wake(wokeByKey);
  }

  function wake(keyWaiting) {
    if (!wakeUp) return;
    var resume = wakeUp;
    wakeUp = null;
    state.keyWait = false;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    resume(keyWaiting);
  }

  function picture() {
    if (!window.torveldKeepPictures) return null;
    return context.getImageData(0, 0, canvas.width, canvas.height);
  }

  function runAgain() {
    button.hidden = true;
    state.ended = false;
    state.status = null;
    state.pause = 0;
    state.pauses = [];
    state.finalScreen = null;
    fit();
    Module.ccall('torveld_run', null, [], [], { async: true });
  }

  return {
    open: function () {
      elements();
      state.runs += 1;
      fit();
      canvas.focus();
    },

    setScreen: function (visible, hidden, width, height, blinkRect) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      phases.visible = new ImageData(new Uint8ClampedArray(visible), width, height);
      phases.hidden = hidden ? new ImageData(new Uint8ClampedArray(hidden), width, height) : phases.visible;
      phases.blinkRect = blinkRect;
    },

    // A blink turn puts only the rectangle that blinks, so that the browser
    // draws no more than that again.
    show: function (blinkVisible, whole) {
      var image = blinkVisible ? phases.visible : phases.hidden;
      var r = phases.blinkRect;
      if (whole) {
        context.putImageData(image, 0, 0);
      } else {
        context.putImageData(image, 0, 0, r.x, r.y, r.width, r.height);
      }
      state.frames += 1;
      if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
    },

    wait: function (timeoutMs, resume) {
      if (keys.length > 0) {
        resume(wokeByKey);
        return;
      }
      wakeUp = resume;
      state.keyWait = timeoutMs < 0;
      if (timeoutMs >= 0) timer = setTimeout(function () { timer = null; wake(wokeByTimer); }, timeoutMs);
    },

    // The page's room for the picture in device pixels: the window, less
    // the button's line once it shows.
    room: function () {
      var ratio = window.devicePixelRatio || 1;
      var reserved = button.hidden ? 0 : button.offsetHeight * 2;
      return {
        width: Math.max(1, Math.floor(window.innerWidth * ratio)),
        height: Math.max(1, Math.floor((window.innerHeight - reserved) * ratio)),
      };
    },

    pictureSize: function () {
      return { width: canvas.width, height: canvas.height };
    },

    place: function (width, height) {
      var ratio = window.devicePixelRatio || 1;
      canvas.style.width = width / ratio + 'px';
      canvas.style.height = height / ratio + 'px';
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

    ended: function (status) {
      state.ended = true;
      state.status = status;
      state.waiting = false;
      keys = [];
      button.hidden = false;
      fit();
      button.focus();
    },
  };
})();

Module.printErr = function (text) { console.error(text); };

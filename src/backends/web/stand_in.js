// Run as soon as the page's body has been read: the program's first frame,
// recorded by the native program when the page was built, is put on the
// canvas at once, where and as large as the program will put it, while the
// program itself still loads. The program's own first frame, the same
// pixels, replaces it. window.torveldStandIn tells a watcher when it was
// shown (and, with window.torveldKeepPictures, the canvas as it was then)
// and the canvas's CSS size as it last placed it; the page's script, which
// this one starts once the picture is on the screen, stops its placing
// (stop) once the program places the canvas.
(function () {
  'use strict';
  var frame = @FRAME@;

  function decoded(text) {
    var chars = atob(text);
    var bytes = new Uint8Array(chars.length);
    for (var i = 0; i < chars.length; i++) bytes[i] = chars.charCodeAt(i);
    return bytes;
  }

  // Each colour as the canvas's four bytes R, G, B, A read as one number in
  // the machine's own order.
  function pixelValues(palette) {
    var one = new Uint8Array(4);
    var asNumber = new Uint32Array(one.buffer);
    return palette.map(function (rgb) {
      one[0] = rgb >> 16 & 0xFF;
      one[1] = rgb >> 8 & 0xFF;
      one[2] = rgb & 0xFF;
      one[3] = 0xFF;
      return asNumber[0];
    });
  }

  // The picture is filled with its commonest tile colour, and every other
  // tile copied over it a row at a time, by copies within one buffer that
  // holds the picture and, after it, each distinct tile's pixels once.
  function draw() {
    var tw = frame.tileWidth, th = frame.tileHeight, width = frame.width;
    var area = width * frame.height, size = tw * th;
    var records = decoded(frame.tiles);
    var map = decoded(frame.map);
    var recordBytes = 1 + ((size + 7) >> 3);
    var tileCount = records.length / recordBytes;
    var buffer = new ArrayBuffer((area + tileCount * size) * 4);
    var pixels = new Uint32Array(buffer);
    var colours = pixelValues(frame.palette);
    // Eight pixels a byte of the mask, written out: the page's first script
    // runs in the browser's interpreter, where a loop's every turn counts.
    var whole = size >> 3;
    for (var t = 0, p = area; t < tileCount; t++) {
      var at = t * recordBytes;
      var a = colours[records[at] & 0x0F], b = colours[records[at] >> 4];
      var j = at + 1, m;
      for (var last = j + whole; j < last; j++, p += 8) {
        m = records[j];
        pixels[p] = m & 1 ? b : a;
        pixels[p + 1] = m & 2 ? b : a;
        pixels[p + 2] = m & 4 ? b : a;
        pixels[p + 3] = m & 8 ? b : a;
        pixels[p + 4] = m & 16 ? b : a;
        pixels[p + 5] = m & 32 ? b : a;
        pixels[p + 6] = m & 64 ? b : a;
        pixels[p + 7] = m & 128 ? b : a;
      }
      for (var bit = 0; bit < (size & 7); bit++) pixels[p++] = records[j] >> bit & 1 ? b : a;
    }
    pixels.fill(colours[frame.background], 0, area);
    var across = width / tw;
    var count = map.length / (frame.wideMap ? 2 : 1);
    for (var k = 0; k < count; k++) {
      var n = frame.wideMap ? map[2 * k] | map[2 * k + 1] << 8 : map[k];
      if (n === frame.backgroundTile) continue;
      var to = ((k / across) | 0) * th * width + (k % across) * tw;
      for (var row = area + n * size, end = row + size; row < end; row += tw, to += width) {
        pixels.copyWithin(to, row, row + tw);
      }
    }
    return new ImageData(new Uint8ClampedArray(buffer, 0, area * 4), width, frame.height);
  }

  // The program's rule (torveld_fit_picture): the largest 4:3 area of the
  // room beside the controls, in whole device pixels.
  function place(canvas, box) {
    var ratio = window.devicePixelRatio || 1;
    var roomWidth = Math.max(1, Math.floor(box.width * ratio));
    var roomHeight = Math.max(1, Math.floor(box.height * ratio));
    var shape = 4 / 3;
    var width = roomWidth;
    var height = Math.round(width / shape);
    if (height > roomHeight) {
      height = roomHeight;
      width = Math.min(roomWidth, Math.round(height * shape));
    }
    canvas.style.width = Math.max(width, 1) / ratio + 'px';
    canvas.style.height = Math.max(height, 1) / ratio + 'px';
    if (window.torveldStandIn) window.torveldStandIn.placed = [canvas.style.width, canvas.style.height];
  }

  function showPicture() {
    var canvas = document.getElementById('screen');
    canvas.width = frame.width;
    canvas.height = frame.height;
    // The same context the page's script asks for later.
    var context = canvas.getContext('2d', { alpha: false, desynchronized: true });
    var image = draw();
    context.putImageData(image, 0, 0);
    var shownMs = performance.now();
    // Placed as the page is laid out, before it is first painted (a resize
    // observer's first call), and again as the room changes, until the program
    // places the canvas itself.
    var room = new ResizeObserver(function () {
      place(canvas, document.getElementById('stage').getBoundingClientRect());
    });
    room.observe(document.getElementById('stage'));
    window.torveldStandIn = {
      shownMs: shownMs,
      picture: window.torveldKeepPictures ? context.getImageData(0, 0, frame.width, frame.height) : null,
      placed: null,
      stop: function () { room.disconnect(); },
    };
  }

  // The program's script (the page's template "program") starts once the
  // browser has painted the picture: started at once, it would keep the
  // browser busy past its next frame, and the picture would reach the
  // screen only with the program's own. Its wasm is being fetched and
  // compiled meanwhile (early_start.js). A hidden page paints nothing.
  var started = false;
  function startProgram() {
    if (started) return;
    started = true;
    document.head.appendChild(document.importNode(document.getElementById('program').content, true));
  }
  try {
    showPicture();
  } catch (error) {
    // The program draws its own first frame all the same.
    console.error('the first frame could not be drawn before the program: ' + error);
    startProgram();
    return;
  }
  if (document.hidden) {
    startProgram();
  } else {
    // A frame's callbacks run just before it is painted; a task posted from
    // there runs after. A page hidden before its first frame has none.
    requestAnimationFrame(function () { setTimeout(startProgram, 0); });
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) startProgram();
    });
  }
})();

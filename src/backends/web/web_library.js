// The browser's side of the web back end (web_host.h): each function hands
// its work to the page (page.js), which owns the canvas and the key events.
mergeInto(LibraryManager.library, {
  torveld_host_open: function () {
    torveldPage.open();
  },

  torveld_host_set_screen: function (width, height, blinkX, blinkY, blinkWidth, blinkHeight) {
    torveldPage.setScreen(width, height, { x: blinkX, y: blinkY, width: blinkWidth, height: blinkHeight });
  },

  // The pixels are read in the program's memory, without a copy: a view made
  // for this one call, since the memory may move when it grows.
  torveld_host_show: function (rgba, whole) {
    var size = torveldPage.pictureSize();
    torveldPage.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, size.width * size.height * 4), whole !== 0);
  },

  // The program sleeps here (asyncify) while the browser runs; the page wakes
  // it with what ended the wait.
  torveld_host_wait: function (timeoutMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      torveldPage.wait(timeoutMs, wakeUp);
    });
  },

  torveld_host_room_width_px: function () {
    return torveldPage.room().width;
  },

  torveld_host_room_height_px: function () {
    return torveldPage.room().height;
  },

  torveld_host_picture_width_px: function () {
    return torveldPage.pictureSize().width;
  },

  torveld_host_picture_height_px: function () {
    return torveldPage.pictureSize().height;
  },

  torveld_host_place: function (width, height) {
    torveldPage.place(width, height);
  },

  torveld_host_take_key: function (code, codeSize, key, keySize) {
    var event = torveldPage.takeKey();
    if (!event) return -1;
    stringToUTF8(event.code, code, codeSize);
    stringToUTF8(event.key, key, keySize);
    return event.modifiers;
  },

  torveld_host_pause: function (number, waiting) {
    torveldPage.pause(number, waiting !== 0);
  },

  torveld_host_text: function (newLines, pageLines) {
    torveldPage.text(UTF8ToString(newLines), UTF8ToString(pageLines));
  },

  torveld_host_final_screen: function () {
    torveldPage.keepFinalScreen();
  },

  torveld_host_ended: function (status) {
    torveldPage.ended(status);
  },
});

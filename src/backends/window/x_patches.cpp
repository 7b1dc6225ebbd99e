#include "backends/window/x_patches.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <bit>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace torveld::platform::window {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The most pixels a phase's patches may take in the server (8 MiB; the
// notice page's at scale 8 take 0.14 Mi): beyond that (a screen that blinks
// nearly whole at a large scale) the surface puts them, as the server might
// not have the memory, and Xlib would end the process on its refusal.
constexpr std::int64_t most_pixels = std::int64_t{2} << 20;

class XPatchStore final : public PatchStore {
public:
    XPatchStore(Display* display, Window window, Visual* visual, int depth)
        : display_(display), window_(window), visual_(visual), depth_(depth) {
        XGCValues values{};
        values.graphics_exposures = False;
        gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
    }
    ~XPatchStore() override {
        if (display_ == nullptr) return;
        free_pixmaps();
        XFreeGC(display_, gc_);
    }
    XPatchStore(const XPatchStore&) = delete;
    XPatchStore& operator=(const XPatchStore&) = delete;

    bool keep(const std::vector<scaling::Rect>& parts,
              const std::array<std::vector<std::uint32_t>, 2>& words) override;
    void put(bool blink_visible) override;
    void abandon() override { display_ = nullptr; }

private:
    void free_pixmaps();
    void send(Pixmap into, const std::vector<std::uint32_t>& words);

    Display* display_;
    Window window_;
    Visual* visual_;
    int depth_;
    GC gc_{};
    std::array<Pixmap, 2> pixmaps_{};
    std::vector<scaling::Rect> parts_;
    std::vector<int> rows_;  // where each part starts in the pixmaps
};

void XPatchStore::free_pixmaps() {
    for (Pixmap& p : pixmaps_) {
        if (p != 0) XFreePixmap(display_, p);
        p = 0;
    }
    parts_.clear();
    rows_.clear();
}

// The parts lie one below the other in each phase's pixmap, as wide as the
// widest.
bool XPatchStore::keep(const std::vector<scaling::Rect>& parts,
                       const std::array<std::vector<std::uint32_t>, 2>& words) {
    if (display_ == nullptr) return false;
    free_pixmaps();
    int width = 0;
    int height = 0;
    std::int64_t pixels = 0;
    for (const scaling::Rect& part : parts) {
        rows_.push_back(height);
        width = std::max(width, part.width_px);
        height += part.height_px;
        pixels += std::int64_t{part.width_px} * part.height_px;
    }
    if (parts.empty() || pixels > most_pixels || std::int64_t{width} * height > 2 * most_pixels) {
        rows_.clear();
        return false;
    }
    for (std::size_t phase = 0; phase < 2; ++phase) {
        pixmaps_[phase] = XCreatePixmap(display_, window_, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), static_cast<unsigned>(depth_));
    }
    parts_ = parts;
    for (std::size_t phase = 0; phase < 2; ++phase) send(pixmaps_[phase], words[phase]);
    XFlush(display_);
    return true;
}

// Sends each part's words into its place in the pixmap.
void XPatchStore::send(Pixmap into, const std::vector<std::uint32_t>& words) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const scaling::Rect& part = parts_[i];
        // The words are in this machine's byte order; Xlib turns them into
        // the server's where that differs.
        XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                     reinterpret_cast<char*>(const_cast<std::uint32_t*>(words.data() + at)),
                                     static_cast<unsigned>(part.width_px), static_cast<unsigned>(part.height_px), 32,
                                     part.width_px * 4);
        if (image != nullptr) {
            image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
            XPutImage(display_, into, gc_, image, 0, 0, 0, rows_[i], static_cast<unsigned>(part.width_px),
                      static_cast<unsigned>(part.height_px));
            image->data = nullptr;  // the words stay the canvas's
            XDestroyImage(image);
        }
        at += static_cast<std::size_t>(part.width_px) * static_cast<std::size_t>(part.height_px);
    }
}

void XPatchStore::put(bool blink_visible) {
    if (display_ == nullptr || parts_.empty()) return;
    const Pixmap from = pixmaps_[blink_visible ? 1 : 0];
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const scaling::Rect& part = parts_[i];
        XCopyArea(display_, from, window_, gc_, 0, rows_[i], static_cast<unsigned>(part.width_px),
                  static_cast<unsigned>(part.height_px), part.x, part.y);
    }
    XFlush(display_);
}

}  // namespace

std::unique_ptr<PatchStore> x_patch_store(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return nullptr;
    const Visual* visual = attributes.visual;
    if (visual == nullptr || visual->red_mask != 0xFF0000u || visual->green_mask != 0xFF00u ||
        visual->blue_mask != 0xFFu || (attributes.depth != 24 && attributes.depth != 32)) {
        return nullptr;
    }
    // The words go as 32 bits a pixel only where the server keeps the
    // window's depth so.
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool words = false;
    for (int i = 0; i < count; ++i) {
        words = words || (formats[i].depth == attributes.depth && formats[i].bits_per_pixel == 32);
    }
    if (formats != nullptr) XFree(formats);
    if (!words) return nullptr;
    return std::make_unique<XPatchStore>(display, info.info.x11.window, attributes.visual, attributes.depth);
}

#else

std::unique_ptr<PatchStore> x_patch_store(SDL_Window* /*window*/) { return nullptr; }

#endif

}  // namespace torveld::platform::window

#include "sdl/SdlRenderBackend.hpp"
#include "sdl/SdlEvents.hpp"

#include "TextLines.hpp"
#include "engine/BoundedFile.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::sdl {

namespace {

// Takes over the SDL texture it is given and reads the size once, since an SDL texture cannot be
// resized. The weak pointer shows it when the backend has ended without keeping anything alive.
class SdlTexture final : public Texture {
public:
    SdlTexture(SDL_Texture* texture, std::weak_ptr<bool> rendererAlive)
        : texture_(texture), alive_(std::move(rendererAlive)) {
        SDL_QueryTexture(texture_, nullptr, nullptr, &width_, &height_);
    }
    ~SdlTexture() override {
        if (!alive_.expired()) SDL_DestroyTexture(texture_);
    }
    int width() const override { return width_; }
    int height() const override { return height_; }
    SDL_Texture* get() const { return texture_; }

private:
    SDL_Texture* texture_;
    std::weak_ptr<bool> alive_;
    int width_ = 0, height_ = 0;
};

// Values are clamped before the cast, which would otherwise wrap round; 0.5 gives 127.5, rounded
// to 128.
Uint8 channel(float v) {
    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

int ttfAlign(TextAlign align) {
    switch (align) {
    case TextAlign::Center:
        return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlign::Right:
        return TTF_WRAPPED_ALIGN_RIGHT;
    case TextAlign::Left:
        break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

// Fonts are opened at 1 dpi, where a point is 1/72 of a pixel, so a size that falls between whole
// pixels (10 units at 2.13 pixels per unit) is kept instead of rounded: a text then measures alike,
// in content units, on every screen.
constexpr unsigned kFontDpi = 1;
constexpr float kPointsPerPixel = 72.0f / float(kFontDpi);

int fontPoints(float pixelSize) {
    return std::max(1, int(std::lround(pixelSize * kPointsPerPixel)));
}

bool isWrapped(const TextRequest& r) {
    return r.wrapWidth > 0 || r.utf8.find('\n') != std::string::npos;
}

bool isStacked(const TextRequest& r) {
    return r.lineHeight > 0 && r.wrapWidth <= 0;
}

// Stacked lines: each line's top at a whole pixel near its exact place, and room under the last
// for the font's full height so no descender is cut.
struct Stack {
    std::vector<std::string> lines;
    std::vector<int> widths, tops;
    PixelSize size;
};

Stack stackLines(TTF_Font* f, const TextRequest& r) {
    Stack s;
    s.lines = splitAt(r.utf8, '\n');
    const int n = int(s.lines.size());
    for (int i = 0; i < n; ++i) {
        int w = 0, h = 0;
        if (!s.lines[i].empty()) TTF_SizeUTF8(f, s.lines[i].c_str(), &w, &h);
        s.widths.push_back(w);
        s.tops.push_back(int(std::lround(float(i) * r.lineHeight)));
        s.size.width = std::max(s.size.width, w);
    }
    s.size.height = std::max(int(std::lround(float(n) * r.lineHeight)), s.tops.back() + TTF_FontHeight(f));
    return s;
}

// Linear filtering mixes a transparent texel's colour into its visible neighbours. Shapes leave
// their transparent pixels black, which would draw a dark seam around every edge once the texture is
// scaled; giving those pixels the colour of the visible pixels beside them keeps edges clean.
Bitmap withEdgeColour(const Bitmap& in) {
    // Reads come from in and writes go to out, so a filled pixel does not feed its neighbours and
    // the colour spreads by one pixel. Alpha stays 0.
    Bitmap out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            if (in.pixel(x, y)[3] != 0) continue;
            unsigned sum[3] = {0, 0, 0}, weight = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= in.width || ny >= in.height) continue;
                    const uint8_t* n = in.pixel(nx, ny);
                    // Weighting by alpha favours the more solid neighbours: red 200 at alpha 255
                    // and red 100 at alpha 85 give 59500 / 340 = 175.
                    for (int c = 0; c < 3; ++c)
                        sum[c] += unsigned(n[c]) * n[3];
                    weight += n[3];
                }
            if (weight == 0) continue;
            uint8_t* p = out.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(sum[c] / weight);
        }
    return out;
}

// The quad as a whole-pixel rectangle when its edges run along the pixel grid's axes.
std::optional<SDL_Rect> axisAlignedRect(const Vec2 c[4]) {
    // There are two patterns because the first edge may run across or down, as after a quarter
    // turn. The comparison is exact, so a slight tilt fails it and fillQuad falls back to
    // triangles.
    const bool straight = (c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x) ||
                          (c[0].x == c[1].x && c[1].y == c[2].y && c[2].x == c[3].x && c[3].y == c[0].y);
    if (!straight) return std::nullopt;
    // Edges are rounded, not the width, so quads that share an edge stay flush: 10.4 to 20.6
    // becomes 10 to 21, and a neighbour starting at 20.6 also starts at 21.
    const int x0 = int(std::lround(std::min(c[0].x, c[2].x))), x1 = int(std::lround(std::max(c[0].x, c[2].x)));
    const int y0 = int(std::lround(std::min(c[0].y, c[2].y))), y1 = int(std::lround(std::max(c[0].y, c[2].y)));
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// The window's own pixel format when the renderer draws into it, so that showing a frame is a plain
// copy rather than a conversion of every pixel (its alpha is never shown). The format of the
// offscreen surface too, so window and offscreen frames are drawn alike.
Uint32 framePixelFormat(SDL_Renderer* renderer) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 wanted = window ? SDL_GetWindowPixelFormat(window) : SDL_PIXELFORMAT_UNKNOWN;
    SDL_RendererInfo info{};
    if (wanted != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(wanted) == 4 &&
        SDL_GetRendererInfo(renderer, &info) == 0)
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == wanted) return wanted;
    return SDL_PIXELFORMAT_ARGB8888;
}

// Reads an image file within the media bound and decodes it; null when it cannot be read or decoded.
// Safe on any thread: it touches no renderer.
SDL_Surface* decodeImageFile(const std::string& path) {
    BoundedFile file = readBoundedFile(path, kMaxMediaFileBytes);
    if (file.status != BoundedFile::Status::Read) return nullptr;
    // The extension names the format for the few that carry no signature.
    const auto dot = path.rfind('.');
    const std::string type = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    return IMG_LoadTyped_RW(SDL_RWFromConstMem(file.bytes.data(), int(file.bytes.size())), 1,
                            type.empty() ? nullptr : type.c_str());
}

} // namespace

// Decodes files one after the other on its thread; loadImage takes a file's surface from here,
// waiting for it while it is queued or being decoded. Decoding touches no renderer: only
// SDL_image and surfaces, which are safe on any thread.
class SdlRenderBackend::Prefetch {
public:
    ~Prefetch() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
        for (auto& [path, surface] : decoded_)
            if (surface) SDL_FreeSurface(surface);
    }
    void add(const std::vector<std::string>& paths) {
        {
            std::lock_guard lock(mutex_);
            for (const std::string& p : paths)
                if (!waiting_.count(p) && !decoded_.count(p)) {
                    queue_.push_back(p);
                    waiting_.insert(p);
                }
            if (!worker_.joinable() && !queue_.empty()) worker_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }
    // The decoded surface (the caller owns it) if the file was asked for; false when it was not.
    bool take(const std::string& path, SDL_Surface*& surface) {
        std::unique_lock lock(mutex_);
        if (!waiting_.count(path) && !decoded_.count(path)) return false;
        done_.wait(lock, [&] { return decoded_.count(path) > 0; });
        surface = decoded_[path];
        decoded_.erase(path);
        return true;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (queue_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const std::string path = queue_.front();
            queue_.pop_front();
            lock.unlock();
            SDL_Surface* surface = decodeImageFile(path);
            lock.lock();
            waiting_.erase(path);
            decoded_[path] = surface;
            done_.notify_all();
        }
        lock.unlock();
        // SDL keeps its error text per thread; a thread it did not start must free that itself.
        SDL_TLSCleanup();
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::string> queue_;
    std::unordered_set<std::string> waiting_;               // queued or being decoded
    std::unordered_map<std::string, SDL_Surface*> decoded_; // null: the file could not be read
    bool stopping_ = false;
    std::thread worker_;
};

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, int width, int height,
                                   std::string defaultFont)
    : renderer_(renderer), surface_(surface), width_(surface ? surface->w : width),
      height_(surface ? surface->h : height), defaultFont_(std::move(defaultFont)) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    ttfReady_ = TTF_Init() == 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderBackend::~SdlRenderBackend() {
    prefetch_.reset();
    *alive_ = false;
    alive_.reset();
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
    if (frame_) SDL_DestroyTexture(frame_);
}

PixelSize SdlRenderBackend::outputSize() const {
    return {width_, height_};
}

// Takes ownership of the texture; null from a failed creation passes through, so callers need not
// check first. Blending and linear scaling are set here so that images, bitmaps, text and scaled
// copies draw alike.
std::shared_ptr<Texture> SdlRenderBackend::wrap(SDL_Texture* texture) {
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return std::make_shared<SdlTexture>(texture, alive_);
}

void SdlRenderBackend::prefetchImages(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (!prefetch_) prefetch_ = std::make_unique<Prefetch>();
    prefetch_->add(paths);
}

std::shared_ptr<Texture> SdlRenderBackend::loadImage(const std::string& path) {
    SDL_Surface* image = nullptr;
    if (!prefetch_ || !prefetch_->take(path, image)) image = decodeImageFile(path);
    if (!image) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, image);
    SDL_FreeSurface(image);
    return wrap(texture);
}

std::shared_ptr<Texture> SdlRenderBackend::createTexture(const Bitmap& bitmap) {
    // The product is taken in size_t to avoid int overflow, and a short buffer is refused because
    // SDL_UpdateTexture would read past its end.
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.rgba.size() < size_t(bitmap.width) * size_t(bitmap.height) * 4)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             bitmap.width, bitmap.height);
    if (!texture) return nullptr;
    const Bitmap upload = withEdgeColour(bitmap);
    SDL_UpdateTexture(texture, nullptr, upload.rgba.data(), bitmap.width * 4);
    return wrap(texture);
}

// The bold face of the default font sits beside it as "<name>-Bold.ttf".
std::string SdlRenderBackend::fontPath(const TextRequest& request) const {
    if (!request.fontFile.empty()) return request.fontFile;
    if (!request.bold) return defaultFont_;
    // The suffix goes in before the extension: "fonts/Main.ttf" gives "fonts/Main-Bold.ttf". A
    // default font without ".ttf" in its path keeps its regular face.
    const auto dot = defaultFont_.rfind(".ttf");
    if (dot == std::string::npos) return defaultFont_;
    return defaultFont_.substr(0, dot) + "-Bold.ttf";
}

TTF_Font* SdlRenderBackend::font(const std::string& path, float pixelSize) {
    if (!ttfReady_) return nullptr;
    const int points = fontPoints(pixelSize);
    auto key = std::make_pair(path, points);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // A font that fails to open is remembered as missing so it is not retried every frame.
    // SDL_ttf reads a font's bytes as it draws, so they stay here for as long as the backend.
    auto bytes = fontFiles_.find(path);
    if (bytes == fontFiles_.end()) {
        BoundedFile file = readBoundedFile(path, kMaxMediaFileBytes);
        std::optional<std::string> kept;
        if (file.status == BoundedFile::Status::Read) kept = std::move(file.bytes);
        bytes = fontFiles_.emplace(path, std::move(kept)).first;
    }
    const std::optional<std::string>& data = bytes->second;
    TTF_Font* opened = data ? TTF_OpenFontDPIRW(SDL_RWFromConstMem(data->data(), int(data->size())), 1, points,
                                                kFontDpi, kFontDpi)
                            : nullptr;
    // Light hinting snaps only vertically: advances keep their exact widths, so a line is as long,
    // in content units, at every pixel size.
    if (opened) TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
    fonts_.emplace(key, opened);
    return opened;
}

namespace {

// Where a line's glyphs reach below the next line's top, keeps the more covered of the two pixels,
// so neither a descender above nor an accent below is cut. Both surfaces are white ARGB8888.
void keepCoverage(const SDL_Surface* line, int x, int top, SDL_Surface* out, int fromRow) {
    for (int y = std::max(fromRow, top); y < std::min(top + line->h, out->h); ++y) {
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(line->pixels) +
                                                          (y - top) * line->pitch);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch) + x;
        for (int i = 0; i < line->w && x + i < out->w; ++i)
            if ((src[i] >> 24) > (dst[i] >> 24)) dst[i] = src[i];
    }
}

} // namespace

// Lines already broken, each copied in at its own top: a plain copy is far cheaper than blending,
// and only the rows where two lines' boxes meet need both lines' coverage.
SDL_Surface* SdlRenderBackend::stackedText(TTF_Font* f, const TextRequest& request) {
    const Stack stack = stackLines(f, request);
    if (stack.size.width <= 0) return nullptr;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, stack.size.width, stack.size.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* above = nullptr;
    int aboveX = 0, aboveTop = 0;
    for (size_t i = 0; i < stack.lines.size(); ++i) {
        if (stack.lines[i].empty()) continue;
        SDL_Surface* line = TTF_RenderUTF8_Blended(f, stack.lines[i].c_str(), white);
        if (!line || line->format->format != SDL_PIXELFORMAT_ARGB8888) {
            if (line) SDL_FreeSurface(line);
            continue;
        }
        int x = 0;
        if (request.align == TextAlign::Center) x = (stack.size.width - stack.widths[i]) / 2;
        if (request.align == TextAlign::Right) x = stack.size.width - stack.widths[i];
        SDL_Rect at{x, stack.tops[i], line->w, line->h};
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(line, nullptr, out, &at);
        if (above) {
            keepCoverage(above, aboveX, aboveTop, out, stack.tops[i]);
            SDL_FreeSurface(above);
        }
        above = line, aboveX = x, aboveTop = stack.tops[i];
    }
    if (above) SDL_FreeSurface(above);
    return out;
}

SDL_Surface* SdlRenderBackend::rasterise(const TextRequest& request) {
    if (request.utf8.empty()) return nullptr;
    TTF_Font* f = font(fontPath(request), request.pixelSize);
    if (!f) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    if (isStacked(request)) return stackedText(f, request);
    if (!isWrapped(request)) return TTF_RenderUTF8_Blended(f, request.utf8.c_str(), white);
    TTF_SetFontWrappedAlign(f, ttfAlign(request.align));
    return TTF_RenderUTF8_Blended_Wrapped(f, request.utf8.c_str(), white,
                                          Uint32(std::max(0, request.wrapWidth)));
}

std::shared_ptr<Texture> SdlRenderBackend::renderText(const TextRequest& request) {
    SDL_Surface* text = rasterise(request);
    if (!text) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, text);
    SDL_FreeSurface(text);
    return wrap(texture);
}

PixelSize SdlRenderBackend::measureText(const TextRequest& request) {
    TTF_Font* f = font(fontPath(request), request.pixelSize);
    if (!f) return {};
    if (request.utf8.empty()) return {0, TTF_FontHeight(f)};
    if (isStacked(request)) return stackLines(f, request).size;
    PixelSize size;
    if (!isWrapped(request)) {
        TTF_SizeUTF8(f, request.utf8.c_str(), &size.width, &size.height);
        return size;
    }
    // SDL_ttf has no size query for wrapped text; laying it out is the only exact answer.
    if (SDL_Surface* text = rasterise(request)) {
        size = {text->w, text->h};
        SDL_FreeSurface(text);
    }
    return size;
}

void SdlRenderBackend::ensureFrameTexture() {
    if (frame_) return;
    frame_ =
        SDL_CreateTexture(renderer_, framePixelFormat(renderer_), SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!frame_) return;
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeLinear);
}

bool SdlRenderBackend::windowFitsFrame() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w == width_ && h == height_;
}

void SdlRenderBackend::beginFrame(Color clear) {
    if (!surface_) {
        // SDL's software renderer keeps what it drew in the window's surface, so a window of the
        // frame's own size is drawn straight into: no frame texture to copy from at every present.
        if (software_ && windowFitsFrame()) {
            lastFrame_ = LastFrame::InWindow;
            SDL_SetRenderTarget(renderer_, nullptr);
        } else {
            ensureFrameTexture();
            lastFrame_ = frame_ ? LastFrame::InTexture : LastFrame::None;
            SDL_SetRenderTarget(renderer_, frame_);
        }
    }
    setClip(std::nullopt);
    SDL_SetRenderDrawColor(renderer_, channel(clear.r), channel(clear.g), channel(clear.b), 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderBackend::drawQuad(const Texture& texture, const PixelRect& source, const Vec2 corners[4],
                                Color tint) {
    auto* sdlTexture = dynamic_cast<const SdlTexture*>(&texture);
    // A texture of another type has no SDL texture to draw, so the call does nothing, as it does
    // under an empty clip or with zero alpha.
    if (!sdlTexture || clippedOut_ || tint.a <= 0) return;
    const float tw = float(std::max(1, texture.width()));
    const float th = float(std::max(1, texture.height()));
    PixelRect src = source;
    // An empty source stands for the whole texture, as in scaledTexture.
    if (src.width <= 0 || src.height <= 0) src = {0, 0, texture.width(), texture.height()};
    // SDL_RenderGeometry takes texture coordinates from 0 to 1: in a texture 100 pixels wide, a
    // source at x = 25 and 50 wide spans 0.25 to 0.75.
    const float u0 = float(src.x) / tw, v0 = float(src.y) / th;
    const float u1 = float(src.x + src.width) / tw, v1 = float(src.y + src.height) / th;
    const SDL_Color color{channel(tint.r), channel(tint.g), channel(tint.b), channel(tint.a)};
    // The corners go round the quad, matching the source's top left, top right, bottom right and
    // bottom left; another order would twist or flip the image.
    const SDL_Vertex vertices[4] = {
        {{corners[0].x, corners[0].y}, color, {u0, v0}},
        {{corners[1].x, corners[1].y}, color, {u1, v0}},
        {{corners[2].x, corners[2].y}, color, {u1, v1}},
        {{corners[3].x, corners[3].y}, color, {u0, v1}},
    };
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, sdlTexture->get(), vertices, 4, indices, 6);
}

void SdlRenderBackend::fillQuad(const Vec2 corners[4], Color color) {
    if (clippedOut_ || color.a <= 0) return;
    const SDL_Color c{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    if (auto rect = axisAlignedRect(corners)) {
        // Rounding can close a thin quad: edges at 10.1 and 10.3 give width 0, and nothing is
        // drawn.
        if (rect->w <= 0 || rect->h <= 0) return;
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        // An opaque fill overwrites: no blending to pay for.
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &*rect);
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = {{corners[i].x, corners[i].y}, c, {0, 0}};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
}

std::shared_ptr<Texture> SdlRenderBackend::scaledTexture(const Texture& texture, const PixelRect& source,
                                                         int width, int height) {
    auto* sdlTexture = dynamic_cast<const SdlTexture*>(&texture);
    if (!sdlTexture || width <= 0 || height <= 0) return nullptr;
    SDL_Texture* scaled =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!scaled) return nullptr;
    // The target in force is put back below, so a copy can be made in the middle of a frame.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, scaled);
    // Copied as they are, alpha included, so drawing the copy later blends exactly as drawing the
    // original scaled would.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(sdlTexture->get(), &mode);
    SDL_SetTextureBlendMode(sdlTexture->get(), SDL_BLENDMODE_NONE);
    // The software renderer's geometry draws leave the last tint on the texture; a copy made after
    // a faded draw would keep that fade for as long as it is cached.
    SDL_SetTextureColorMod(sdlTexture->get(), 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTexture->get(), 255);
    const SDL_Rect src{source.x, source.y, source.width, source.height};
    const bool whole = source.width <= 0 || source.height <= 0;
    SDL_RenderCopy(renderer_, sdlTexture->get(), whole ? nullptr : &src, nullptr);
    SDL_SetTextureBlendMode(sdlTexture->get(), mode);
    SDL_SetRenderTarget(renderer_, previous);
    // Changing the target drops SDL's clip, so the one in clip_ is set again on the restored
    // target.
    setClip(clip_);
    return wrap(scaled);
}

void SdlRenderBackend::setClip(std::optional<PixelRect> clip) {
    clip_ = clip;
    // An empty clip is kept as a flag that drawQuad and fillQuad test, while SDL's own clip is
    // turned off.
    clippedOut_ = clip && (clip->width <= 0 || clip->height <= 0);
    if (!clip || clippedOut_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect rect{clip->x, clip->y, clip->width, clip->height};
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderBackend::endFrame() {
    if (surface_ || lastFrame_ == LastFrame::InWindow) {
        SDL_RenderPresent(renderer_);
        return;
    }
    refresh();
}

SDL_FRect SdlRenderBackend::fitInto(int windowWidth, int windowHeight) const {
    return fitFrame(width_, height_, windowWidth, windowHeight);
}

bool SdlRenderBackend::refresh() {
    if (surface_) return true;
    if (lastFrame_ == LastFrame::InWindow) {
        // The window's surface went when the window changed size.
        if (!windowFitsFrame()) return false;
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderPresent(renderer_);
        return true;
    }
    if (lastFrame_ != LastFrame::InTexture || !frame_) return false;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const SDL_FRect where = fitInto(w, h);
    // Bars show only where the frame leaves some of the window uncovered.
    if (where.x > 0 || where.y > 0 || where.x + where.w < float(w) || where.y + where.h < float(h)) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopyF(renderer_, frame_, nullptr, &where);
    SDL_RenderPresent(renderer_);
    return true;
}

Bitmap SdlRenderBackend::readPixels() {
    const bool inWindow = !surface_ && lastFrame_ == LastFrame::InWindow;
    if (inWindow ? !windowFitsFrame() : !surface_ && (lastFrame_ != LastFrame::InTexture || !frame_))
        return {};
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (!surface_) SDL_SetRenderTarget(renderer_, inWindow ? nullptr : frame_);
    int w = 0, h = 0;
    if (surface_) {
        w = surface_->w, h = surface_->h;
    } else if (inWindow) {
        w = width_, h = height_;
    } else {
        SDL_QueryTexture(frame_, nullptr, nullptr, &w, &h);
    }
    Bitmap bitmap(w, h);
    const SDL_Rect all{0, 0, w, h};
    if (SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGBA32, bitmap.rgba.data(), w * 4) != 0)
        bitmap = {};
    if (!surface_) SDL_SetRenderTarget(renderer_, previous);
    return bitmap;
}

bool SdlRenderBackend::savePng(const std::string& path) {
    Bitmap bitmap = readPixels();
    if (bitmap.width <= 0) return false;
    // The surface borrows the bitmap's memory without copying it, so bitmap must outlive the
    // surface.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(bitmap.rgba.data(), bitmap.width, bitmap.height,
                                                            32, bitmap.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!image) return false;
    const bool ok = IMG_SavePNG(image, path.c_str()) == 0;
    SDL_FreeSurface(image);
    return ok;
}

} // namespace engine::sdl

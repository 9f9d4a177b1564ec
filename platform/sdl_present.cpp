/// @file The two ways of showing the 8-bit picture in an SDL window, and the choice
/// between them.
#include "platform/sdl_present.h"

#include <algorithm>
#include <cstring>
#include <glob.h>

namespace
{

/// One row of colour indices to 32-bit pixels through the table.
inline void convertRow(const uint8_t* src, uint32_t* dst, int n, const uint32_t* map)
{
    int x = 0;
    for (; x + 4 <= n; x += 4)
    {
        const uint32_t a = map[src[x]], b = map[src[x + 1]], c = map[src[x + 2]], d = map[src[x + 3]];
        dst[x] = a;
        dst[x + 1] = b;
        dst[x + 2] = c;
        dst[x + 3] = d;
    }
    for (; x < n; ++x)
        dst[x] = map[src[x]];
}

/// The same, each pixel repeated scale times.
inline void convertRowScaled(const uint8_t* src, uint32_t* dst, int n, const uint32_t* map, int scale)
{
    for (int x = 0; x < n; ++x, dst += scale)
        std::fill_n(dst, scale, map[src[x]]);
}

/// Shows the picture in the window's framebuffer (on X11 a shared-memory image): the
/// changed rectangles are converted straight into it and only they are sent.
class FramebufferPresenter final : public SdlPresenter
{
public:
    FramebufferPresenter(SDL_Window* window, int width, int height) : window_(window), width_(width), height_(height)
    {
    }

    /// Whether the window has a framebuffer of 32-bit pixels.
    bool usable()
    {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        return s && s->format->BytesPerPixel == 4;
    }

    void present(const uint8_t* pixels, int pitch, const PixelRect* rects, int count, const uint32_t* lut,
                 bool whole) override
    {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s || s->format->BytesPerPixel != 4)
            return;
        // A new surface (the window changed size) holds nothing of the picture yet.
        if (s != surface_ || s->w != surfaceWidth_ || s->h != surfaceHeight_)
        {
            surface_ = s;
            surfaceWidth_ = s->w;
            surfaceHeight_ = s->h;
            whole = true;
        }
        if (whole)
            for (int i = 0; i < 256; ++i)
                map_[i] = SDL_MapRGB(s->format, uint8_t(lut[i] >> 16), uint8_t(lut[i] >> 8), uint8_t(lut[i]));
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
            return;
        const SDL_Rect out = centredWholeMultiple(s->w, s->h, width_, height_);
        const int scale = out.w / width_;
        PixelRect all{0, 0, width_, height_};
        if (whole)
        {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            rects = &all;
            count = 1;
        }
        updates_.clear();
        for (int k = 0; k < count; ++k)
        {
            const PixelRect& r = rects[k];
            const int n = r.right - r.left;
            for (int y = r.top; y < r.bottom; ++y)
            {
                const uint8_t* src = pixels + size_t(y) * pitch + r.left;
                uint8_t* row = static_cast<uint8_t*>(s->pixels) + size_t(out.y + y * scale) * s->pitch;
                uint32_t* dst = reinterpret_cast<uint32_t*>(row) + out.x + r.left * scale;
                if (scale == 1)
                {
                    convertRow(src, dst, n, map_);
                    continue;
                }
                convertRowScaled(src, dst, n, map_, scale);
                for (int copy = 1; copy < scale; ++copy)
                    std::memcpy(row + size_t(copy) * s->pitch + (out.x + r.left * scale) * 4, dst,
                                size_t(n) * scale * 4);
            }
            updates_.push_back(SDL_Rect{out.x + r.left * scale, out.y + r.top * scale, n * scale,
                                        (r.bottom - r.top) * scale});
        }
        if (SDL_MUSTLOCK(s))
            SDL_UnlockSurface(s);
        if (whole)
            SDL_UpdateWindowSurface(window_);
        else if (!updates_.empty())
            SDL_UpdateWindowSurfaceRects(window_, updates_.data(), int(updates_.size()));
    }

    SDL_Rect outputRect() override
    {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        return s ? centredWholeMultiple(s->w, s->h, width_, height_) : SDL_Rect{0, 0, width_, height_};
    }

    bool readOutput(std::vector<uint32_t>& pixels, int& width, int& height) override
    {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s || s->w <= 0 || s->h <= 0)
            return false;
        width = s->w;
        height = s->h;
        pixels.assign(size_t(width) * height, 0);
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
            return false;
        const bool done = SDL_ConvertPixels(width, height, s->format->format, s->pixels, s->pitch,
                                            SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
        if (SDL_MUSTLOCK(s))
            SDL_UnlockSurface(s);
        for (uint32_t& p : pixels)
            p |= 0xFF000000u; // a framebuffer without alpha is opaque
        return done;
    }

    const char* name() const override { return "framebuffer"; }

private:
    SDL_Window* window_;
    int width_;
    int height_;
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    uint32_t map_[256] = {};
    std::vector<SDL_Rect> updates_;
};

/// Shows the picture through a renderer: the changed rectangles go into a streaming
/// texture, which is drawn scaled on the whole output.
class TexturePresenter final : public SdlPresenter
{
public:
    TexturePresenter(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height)
        : renderer_(renderer), texture_(texture), width_(width), height_(height), shadow_(size_t(width) * height)
    {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name)
            name_ = info.name;
    }
    ~TexturePresenter() override
    {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    void present(const uint8_t* pixels, int pitch, const PixelRect* rects, int count, const uint32_t* lut,
                 bool whole) override
    {
        PixelRect all{0, 0, width_, height_};
        if (whole)
        {
            rects = &all;
            count = 1;
        }
        for (int k = 0; k < count; ++k)
        {
            const PixelRect& r = rects[k];
            for (int y = r.top; y < r.bottom; ++y)
                convertRow(pixels + size_t(y) * pitch + r.left, shadow_.data() + size_t(y) * width_ + r.left,
                           r.right - r.left, lut);
            const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
            SDL_UpdateTexture(texture_, &area, shadow_.data() + size_t(r.top) * width_ + r.left, width_ * 4);
        }
        draw();
        SDL_RenderPresent(renderer_);
    }

    SDL_Rect outputRect() override
    {
        int w = width_, h = height_;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0)
            return SDL_Rect{0, 0, width_, height_};
        return centredWholeMultiple(w, h, width_, height_);
    }

    bool readOutput(std::vector<uint32_t>& pixels, int& width, int& height) override
    {
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0)
            return false;
        draw();
        pixels.assign(size_t(width) * height, 0);
        return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
    }

    const char* name() const override { return name_; }

private:
    void draw()
    {
        const SDL_Rect target = outputRect();
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }

    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    int width_;
    int height_;
    std::vector<uint32_t> shadow_; ///< the converted picture: texture updates read it
    const char* name_ = "renderer";
};

/// Whether the machine has a graphics device a renderer could draw with: a render
/// node of the kernel's graphics drivers, or NVIDIA's own device.
bool hasGraphicsDevice()
{
    for (const char* pattern : {"/dev/dri/renderD*", "/dev/nvidia[0-9]*"})
    {
        glob_t found{};
        const bool any = glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0;
        globfree(&found);
        if (any)
            return true;
    }
    return false;
}

/// Whether the renderer's OpenGL draws on the processor (Mesa's llvmpipe, softpipe
/// or swrast): then it costs more than the framebuffer, and starts threads of its own.
bool drawsInSoftware(const SDL_RendererInfo& info)
{
    if (!(info.flags & SDL_RENDERER_ACCELERATED))
        return true;
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const char* text = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!text)
        return false;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(text, soft))
            return true;
    return false;
}

std::unique_ptr<SdlPresenter> texturePresenter(SDL_Renderer* renderer, int width, int height)
{
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture)
    {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return std::make_unique<TexturePresenter>(renderer, texture, width, height);
}

} // namespace

SDL_Rect centredWholeMultiple(int outputWidth, int outputHeight, int width, int height)
{
    const int scale = std::max(1, std::min(outputWidth / width, outputHeight / height));
    return SDL_Rect{(outputWidth - width * scale) / 2, (outputHeight - height * scale) / 2, width * scale,
                    height * scale};
}

std::unique_ptr<SdlPresenter> makeSdlPresenter(SDL_Window* window, int width, int height)
{
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool forced = named && *named;
    if (forced || hasGraphicsDevice())
    {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0))
        {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(renderer, &info);
            if (!forced && drawsInSoftware(info))
                SDL_DestroyRenderer(renderer);
            else if (auto presenter = texturePresenter(renderer, width, height))
                return presenter;
        }
    }
    // The window's own framebuffer, not one that SDL emulates through a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto framebuffer = std::make_unique<FramebufferPresenter>(window, width, height);
    if (framebuffer->usable())
        return framebuffer;
    // A framebuffer of another depth: SDL's software renderer converts to it.
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE))
        return texturePresenter(renderer, width, height);
    return nullptr;
}

/// @file The two ways of showing the 8-bit picture in an SDL window, and the choice
/// between them.
#include "platform/sdl_present.h"

#include "platform/indexed_pixels.h"

#include <algorithm>
#include <cstring>
#include <glob.h>

namespace
{

/// One row of converted pixels, each repeated scale times.
inline void repeatPixels(const uint32_t* src, uint32_t* dst, int n, int scale)
{
    for (int x = 0; x < n; ++x, dst += scale)
        std::fill_n(dst, scale, src[x]);
}

/// Fills the surface outside the rectangle inside (the border around the picture).
void fillOutside(SDL_Surface* s, const SDL_Rect& inside, Uint32 colour)
{
    const SDL_Rect border[] = {{0, 0, s->w, inside.y},
                               {0, inside.y + inside.h, s->w, s->h - inside.y - inside.h},
                               {0, inside.y, inside.x, inside.h},
                               {inside.x + inside.w, inside.y, s->w - inside.x - inside.w, inside.h}};
    for (const SDL_Rect& r : border)
        if (r.w > 0 && r.h > 0)
            SDL_FillRect(s, &r, colour);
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
        {
            uint32_t map[256];
            for (int i = 0; i < 256; ++i)
                map[i] = SDL_MapRGB(s->format, uint8_t(lut[i] >> 16), uint8_t(lut[i] >> 8), uint8_t(lut[i]));
            convert_.setTable(map);
        }
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
            return;
        const SDL_Rect out = centredWholeMultiple(s->w, s->h, width_, height_);
        const int scale = out.w / width_;
        PixelRect all{0, 0, width_, height_};
        if (whole)
        {
            fillOutside(s, out, SDL_MapRGB(s->format, 0, 0, 0));
            rects = &all;
            count = 1;
        }
        updates_.clear();
        for (int k = 0; k < count; ++k)
        {
            const PixelRect& r = rects[k];
            const int n = r.right - r.left;
            const uint8_t* from = pixels + size_t(r.top) * pitch + r.left;
            uint8_t* to = static_cast<uint8_t*>(s->pixels) + size_t(out.y + r.top * scale) * s->pitch +
                          size_t(out.x + r.left * scale) * 4;
            if (scale == 1)
                convert_.convert(from, size_t(pitch), reinterpret_cast<uint32_t*>(to), size_t(s->pitch), n,
                                 r.bottom - r.top);
            else
                for (int y = r.top; y < r.bottom; ++y, from += pitch, to += size_t(scale) * s->pitch)
                {
                    row_.resize(size_t(n));
                    convert_.convert(from, 0, row_.data(), 0, n);
                    repeatPixels(row_.data(), reinterpret_cast<uint32_t*>(to), n, scale);
                    for (int copy = 1; copy < scale; ++copy)
                        std::memcpy(to + size_t(copy) * s->pitch, to, size_t(n) * scale * 4);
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
    IndexedPixels convert_;       ///< through the colours in the surface's format
    std::vector<uint32_t> row_;   ///< one converted row before it is scaled
    std::vector<SDL_Rect> updates_;
};

/// Shows the picture through a renderer: the changed rectangles go into a streaming
/// texture, which is drawn scaled on the whole output.
class TexturePresenter final : public SdlPresenter
{
public:
    TexturePresenter(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height)
        : renderer_(renderer), texture_(texture), width_(width), height_(height)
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
        convert_.setTable(lut);
        // Each rectangle converted straight into the texture's memory; a locked
        // rectangle may hold anything before, so every pixel of it is written.
        for (int k = 0; k < count; ++k)
        {
            const PixelRect& r = rects[k];
            const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
            void* locked = nullptr;
            int lockedPitch = 0;
            if (SDL_LockTexture(texture_, &area, &locked, &lockedPitch) != 0)
                continue;
            convert_.convert(pixels + size_t(r.top) * pitch + r.left, size_t(pitch), static_cast<uint32_t*>(locked),
                             size_t(lockedPitch), area.w, area.h);
            SDL_UnlockTexture(texture_);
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
    IndexedPixels convert_;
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

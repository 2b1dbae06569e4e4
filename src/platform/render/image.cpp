// Image handles: PNG files turned into textures, cells and derived rectangles sharing them.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/detail.h"
#include "platform/kit.h"
#include "platform/render/images.h"
#include "platform/render/png_decoder.h"
#include "platform/render/screen.h"

namespace kit::detail {
namespace {

// One picture and every handle that shows part of it. A screen that draws pictures itself keeps
// its own copy, and the renderer's texture is made from that only if the renderer ever has to draw
// the picture (tests compare the two ways); other screens get the texture at once.
struct SharedTexture {
    SDL_Texture* texture = nullptr;
    // The picture with its alpha forced to opaque, made on first need (opaque draw with opacity).
    SDL_Texture* opaque = nullptr;
    bool opaqueTried = false;
    bool hasAlpha = false;
    int refs = 0;
    std::string path;  // kept only for pictures with alpha, to make `opaque` later
    // The screen's own copy, when it draws pictures itself.
    std::unique_ptr<ScreenPicture> kept;
};

// What a handle shows: a rectangle of a shared texture.
struct Image {
    int shared = -1;
    SDL_Rect rect{};
    bool live = false;
};

std::vector<SharedTexture> g_textures;
std::vector<int> g_freeTextures;
std::vector<Image> g_images;
std::vector<int> g_freeImages;
std::vector<unsigned char> g_fileBytes;  // reused between loads
DecodedImage g_picture;                  // reused between loads

// Handles start at 1 so that a zero-initialised holder never names a real picture.
Image* lookup(int handle) {
    const int index = handle - 1;
    if (index < 0 || index >= int(g_images.size()) || !g_images[index].live) return nullptr;
    return &g_images[index];
}

SDL_Texture* makeTexture(const std::uint32_t* pixels, int width, int height) {
    SDL_Renderer* r = renderer();
    if (!r || !pixels) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, pixels, width * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

bool readPicture(const char* path, DecodedImage& picture) {
    if (!path || !kit::readFile(path, g_fileBytes)) return false;
    return decodePng(g_fileBytes.data(), g_fileBytes.size(), picture);
}

SDL_Texture* makeTexture(const DecodedImage& picture) {
    return makeTexture(picture.pixels.data(), picture.width, picture.height);
}

// The shared picture's texture, made from the screen's copy when it has none yet.
SDL_Texture* textureOf(SharedTexture& s) {
    if (!s.texture && s.kept) s.texture = textureOfKept(*s.kept);
    return s.texture;
}

// A new shared picture; -1 when neither the screen keeps it nor a texture could be made.
int addShared(const DecodedImage& picture, const char* path) {
    std::unique_ptr<ScreenPicture> kept;
    if (Screen* screen = currentScreen()) kept = screen->keepPicture(picture);
    SDL_Texture* texture = kept ? nullptr : makeTexture(picture);
    if (!kept && !texture) return -1;
    int index;
    if (!g_freeTextures.empty()) {
        index = g_freeTextures.back();
        g_freeTextures.pop_back();
    } else {
        index = int(g_textures.size());
        g_textures.emplace_back();
    }
    SharedTexture& s = g_textures[index];
    s = SharedTexture{};
    s.texture = texture;
    s.hasAlpha = picture.hasAlpha;
    if (picture.hasAlpha) s.path = path;
    s.kept = std::move(kept);
    return index;
}

void destroyShared(SharedTexture& s) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.opaque) SDL_DestroyTexture(s.opaque);
    s = SharedTexture{};
}

void releaseShared(int index) {
    SharedTexture& s = g_textures[index];
    if (--s.refs > 0) return;
    destroyShared(s);
    g_freeTextures.push_back(index);
}

int addImage(int shared, const SDL_Rect& rect) {
    int index;
    if (!g_freeImages.empty()) {
        index = g_freeImages.back();
        g_freeImages.pop_back();
    } else {
        index = int(g_images.size());
        g_images.emplace_back();
    }
    g_images[index] = Image{shared, rect, true};
    ++g_textures[shared].refs;
    return index + 1;
}

// Loads a picture into a new shared texture; -1 on any failure.
int loadShared(const char* asked, int* width, int* height) {
    DecodedImage& picture = g_picture;
    const std::string path = picturePath(asked);
    if (!renderer() || !readPicture(path.c_str(), picture)) return -1;
    const int index = addShared(picture, path.c_str());
    if (index < 0) return -1;
    *width = picture.width;
    *height = picture.height;
    return index;
}

// The texture to draw an image with, with its alpha ignored but the opacity still applied.
SDL_Texture* opaqueTexture(SharedTexture& s) {
    if (!s.hasAlpha) return textureOf(s);
    if (!s.opaqueTried) {
        s.opaqueTried = true;
        DecodedImage picture;
        if (readPicture(s.path.c_str(), picture)) {
            for (auto& p : picture.pixels) p |= 0xFF000000u;
            s.opaque = makeTexture(picture);
        }
    }
    return s.opaque ? s.opaque : textureOf(s);
}

}  // namespace

void releaseAllImages() {
    for (auto& s : g_textures)
        if (s.refs > 0 || s.texture) destroyShared(s);
    g_textures.clear();
    g_freeTextures.clear();
    g_images.clear();
    g_freeImages.clear();
    std::vector<unsigned char>().swap(g_fileBytes);
    g_picture = DecodedImage{};
}

int liveImageCount() {
    int n = 0;
    for (const auto& image : g_images) n += image.live;
    return n;
}

SDL_Surface* loadSurface(const char* path) {
    DecodedImage picture;
    if (!readPicture(path, picture)) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    for (int y = 0; y < picture.height; ++y)
        SDL_memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                   &picture.pixels[std::size_t(y) * picture.width], std::size_t(picture.width) * 4);
    return surface;
}

// Draws one image handle; used by kit::drawImage.
int drawImageHandle(int x, int y, int handle, bool transparent) {
    SDL_Renderer* r = renderer();
    Image* image = lookup(handle);
    if (!r || !image) return -1;
    SharedTexture& s = g_textures[image->shared];
    if (s.kept) {
        Screen* screen = currentScreen();
        if (screen && screen->drawPicture(*s.kept, image->rect, x, y, transparent, 0xFFFFFF)) return 0;
    }
    const DrawState& state = drawState();
    SDL_Texture* t = !transparent && state.blendMode == 1 ? opaqueTexture(s) : textureOf(s);
    if (!t) return -1;
    applyDrawState(t);
    // A picture without alpha needs no blending unless the opacity applies: a plain copy.
    if ((!transparent || !s.hasAlpha) && state.blendMode != 1) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    const SDL_Rect dst{x, y, image->rect.w, image->rect.h};
    SDL_RenderCopy(r, t, &image->rect, &dst);
    return 0;
}

std::unique_ptr<ScreenPicture> keepSurface(SDL_Surface* surface) {
    Screen* screen = currentScreen();
    if (!screen || !surface) return nullptr;
    // The conversion SDL_CreateTextureFromSurface makes (a colour key becomes alpha 0).
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    DecodedImage picture;
    picture.width = argb->w;
    picture.height = argb->h;
    picture.pixels.resize(std::size_t(argb->w) * argb->h);
    for (int y = 0; y < argb->h; ++y)
        SDL_memcpy(&picture.pixels[std::size_t(y) * argb->w],
                   static_cast<const Uint8*>(argb->pixels) + y * argb->pitch, std::size_t(argb->w) * 4);
    SDL_FreeSurface(argb);
    for (const std::uint32_t p : picture.pixels) picture.hasAlpha |= (p >> 24) != 255;
    return screen->keepPicture(picture);
}

SDL_Texture* textureOfKept(const ScreenPicture& picture) {
    int width = 0, height = 0;
    const std::uint32_t* pixels = picture.loadedPixels(width, height);
    return pixels ? makeTexture(pixels, width, height) : nullptr;
}

bool drawKeptPicture(const ScreenPicture& picture, int x, int y, int width, int height, Colour colour) {
    Screen* screen = currentScreen();
    return screen && screen->drawPicture(picture, SDL_Rect{0, 0, width, height}, x, y, true, colour);
}

}  // namespace kit::detail

namespace kit {

int loadImage(const char* path, int) {
    int width = 0, height = 0;
    const int shared = detail::loadShared(path, &width, &height);
    if (shared < 0) return -1;
    return detail::addImage(shared, SDL_Rect{0, 0, width, height});
}

int loadImageCells(const char* path, int count, int columns, int rows, int cellWidth, int cellHeight,
                   int* out, int) {
    if (!out || count <= 0) return -1;
    for (int i = 0; i < count; ++i) out[i] = -1;
    if (columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0 || count > columns * rows) return -1;
    int width = 0, height = 0;
    const int shared = detail::loadShared(path, &width, &height);
    if (shared < 0) return -1;
    const int usedRows = (count + columns - 1) / columns;
    const int usedColumns = count < columns ? count : columns;
    if (usedColumns * cellWidth > width || usedRows * cellHeight > height) {
        detail::destroyShared(detail::g_textures[shared]);
        detail::g_freeTextures.push_back(shared);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect rect{(i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight};
        out[i] = detail::addImage(shared, rect);
    }
    return 0;
}

int deriveImage(int x, int y, int width, int height, int source) {
    const detail::Image* src = detail::lookup(source);
    if (!src || width <= 0 || height <= 0) return -1;
    const SDL_Rect wanted{src->rect.x + x, src->rect.y + y, width, height};
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&wanted, &src->rect, &clipped)) return -1;
    return detail::addImage(src->shared, clipped);
}

void freeImage(int image) {
    if (image != -1) deleteImage(image, 0);
}

void deleteImage(int image, int) {
    detail::Image* found = detail::lookup(image);
    if (!found) return;
    found->live = false;
    detail::releaseShared(found->shared);
    detail::g_freeImages.push_back(image - 1);
}

int drawImage(int x, int y, int image, int transparent) {
    return detail::drawImageHandle(x, y, image, transparent != 0);
}

int imageSize(int image, int* width, int* height) {
    const detail::Image* found = detail::lookup(image);
    if (width) *width = found ? found->rect.w : 0;
    if (height) *height = found ? found->rect.h : 0;
    return found ? 0 : -1;
}

}  // namespace kit

/*
 * Ties kit images and sounds to shared holders that load in their constructor and delete in their
 * destructor, and routes drawing and playing through them, so that callers pass a holder instead
 * of a raw handle.
 */
#include "data/resource_handles.h"

#include "platform/kit.h"

// A failed load still builds an object, so the destructor hands deleteImage whatever loadImage
// returned, -1 included.
C_Image::C_Image(const char* path) { handle = kit::loadImage(path, 0); }
C_Image::~C_Image() { kit::deleteImage(handle, 0); }

C_Sound::C_Sound(const char* path) { handle = kit::loadSound(path, 3, -1); }
C_Sound::~C_Sound() { kit::deleteSound(handle); }

ImageRef makeImage(const char* path) { return std::make_shared<C_Image>(path); }
SoundRef makeSound(const char* path) { return std::make_shared<C_Sound>(path); }

// An empty holder is passed on silently, like a handle of -1.
int drawHeldImage(int x, int y, const ImageRef& image, int transparent) {
    return kit::drawImage(x, y, image ? image->handle : -1, transparent);
}
int playHeldSound(const SoundRef& sound, int playType) {
    return kit::playSound(sound ? sound->handle : -1, playType, 1);
}
int stopHeldSound(const SoundRef& sound) { return kit::stopSound(sound ? sound->handle : -1); }
int isHeldSoundPlaying(const SoundRef& sound) { return kit::isSoundPlaying(sound ? sound->handle : -1); }

kit::OwnedFont makeGothicFont(int size) {
    return kit::OwnedFont(kit::createFont("ＭＳ ゴシック", size, 0, 18, -1, -1, 0, -1));
}

// Reference-counted holders of kit images and sounds: the kit handle is freed exactly once,
// when the last holder lets go.
#pragma once

#include <memory>
#include <string>

#include "platform/kit.h"

// Base of the holders: owns one kit handle (-1 when loading failed).
class C_Handle {
public:
    C_Handle() = default;
    C_Handle(const C_Handle&) = delete;
    C_Handle& operator=(const C_Handle&) = delete;
    virtual ~C_Handle() = default;

    int handle = -1;
};

// An image loaded from a file.
class C_Image : public C_Handle {
public:
    explicit C_Image(const char* path);
    ~C_Image() override;
};

// A sound loaded from a file under the kit's current sound data mode, up to three plays at once.
class C_Sound : public C_Handle {
public:
    explicit C_Sound(const char* path);
    ~C_Sound() override;
};

using ImageRef = std::shared_ptr<C_Image>;
using SoundRef = std::shared_ptr<C_Sound>;

ImageRef makeImage(const char* path);
SoundRef makeSound(const char* path);
int drawHeldImage(int x, int y, const ImageRef& image, int transparent);
int playHeldSound(const SoundRef& sound, int playType);
int stopHeldSound(const SoundRef& sound);
int isHeldSoundPlaying(const SoundRef& sound);

// The screens' gothic face at `size` pixels (16 for small print, 20 for the rest).
kit::OwnedFont makeGothicFont(int size);

// Control of the headless backend: no window, no audio device, a virtual clock of 1000/60 ms a
// frame, scripted input, captured frames and recorded message boxes. Used by runepo-headless,
// tests and benchmarks; the game itself never includes this header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit::headless {

// Selects the headless backend; call before initialiseKit.
void enable();
bool enabled();

// The virtual clock starts at `ms` (default 0) and advances 16, 17, 17, ... ms per presented frame.
void setClockStart(int ms);
// Adds `ms` to the virtual clock at once (to make one frame look slow).
void advanceClock(int ms);

// Called by processMessages at the start of every frame with the frame number (1 for the first);
// return true to report the window as closed.
void setFrameHook(std::function<bool(int frame)> hook);
int frameNumber();  // frames begun so far

// Scripted input, applied before the game reads it.
void setKey(int keyCode, bool down);
void setPad(int pad, int bits);  // pad 1..16
void setPadCount(int count);
void setPadName(int pad, const char* name);  // pad 1..16; kept until the next name
// Text typed on the keyboard (UTF-8); dropped unless the game has text input on.
void typeText(const char* text);

// Writes the last presented frame (640 x 480 RGB) as PNG; false on failure.
bool savePresentedFrame(const std::string& pngPath);
// The last presented frame as 0xAARRGGBB pixels, row by row (empty before the first frame).
const std::vector<std::uint32_t>& presentedFrame();
// Called after each flip with the frame number whose picture was just presented.
void setPresentHook(std::function<void(int frame)> hook);
// Called after each flip with the audio the mixer made for that frame (interleaved stereo).
void setAudioHook(std::function<void(const float* stereo, int frames)> hook);

// Pictures and clears are written straight into the offscreen surface with the software
// renderer's exact arithmetic (the default), or, switched off, go through the renderer itself;
// tests and benchmarks compare the two. Kept across initialiseKit..shutdownKit runs.
void setDirectDrawing(bool enabled);

// The size of the desktop a window would have to fit (640 x 480 unless set), which decides the
// window multiples the game offers. Kept across initialiseKit..shutdownKit runs.
void setDesktopSize(int width, int height);

// "caption: text" of every message box, in order.
const std::vector<std::string>& messageBoxes();
std::vector<std::string> missingFiles();
// Every text set while a Latin face was on (another language than Japanese) that still holds
// Japanese characters, once each, in the order first drawn: what such a player met untranslated.
std::vector<std::string> untranslatedTexts();

// Makes every save fail with this error (ENOSPC, EACCES, EIO, ...) as the data is written;
// 0 ends the fault.
void setWriteFault(int errnoValue);

struct LiveHandles {
    int images = 0, sounds = 0, fonts = 0;
};
LiveHandles liveHandles();

// A sound still playing: the file it was loaded from, and whether it loops.
struct PlayingSound {
    std::string file;
    bool looped = false;
};
std::vector<PlayingSound> playingSounds();

}  // namespace kit::headless

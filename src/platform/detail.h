// Internal state and seams shared by the kit's modules (render, text, sound, input, files) and
// its two backends (sdl, headless). Never included outside src/platform/ and its tests.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit.h"

namespace kit::detail {

// Settings made before (and some after) initialiseKit.
struct Settings {
    int width = 640, height = 480, colourBits = 16, refreshRate = 60;
    bool windowed = true;
    int windowScale = 0;   // the window's whole multiple of the back buffer; 0 = the largest that fits
    bool verbose = false;  // say on the error output how the window presents, once at start
    std::string title = "runepo";
    int iconId = -1;
    bool waitVSync = true;
    bool useArchives = false;
    std::string archiveExtension = "k32";
    std::string archiveKey;
    std::string archiveFolder;    // a second place for archives, after the working folder ("" = none)
    std::string pictureLanguage;  // pictures are first sought in Material/Lang/<this>/ ("" = never)
    int fontSize = 16, fontThickness = 6, fontType = 0;
    bool headless = false;  // chosen by kit::headless::enable() before initialiseKit
};
Settings& settings();

// Drawing state applied to every draw call.
struct DrawState {
    int blendMode = 0;  // 0 opaque, 1 alpha with opacity `blendParam`
    int blendParam = 255;
    Uint8 r = 255, g = 255, b = 255;  // brightness
};
DrawState& drawState();

// The renderer every image and text texture belongs to; null outside initialiseKit..shutdownKit.
SDL_Renderer* renderer();

// ---- module lifecycles, called by the backend in this order on start-up (reverse on shutdown)
bool filesInit();  // archives are opened lazily; never fails
void renderInit(SDL_Renderer* r);
void renderShutdown();            // frees every image handle
bool textInit();                  // TTF_Init
void textShutdown();              // frees fonts and the text cache
void soundInit(bool openDevice);  // no device (or openDevice false) means silence, never a failure
void soundShutdown();
void inputInit(bool useSdlJoysticks);
void inputShutdown();

// ---- render (render/)
// Applies blend mode and brightness to a texture before a copy (and has the screen finish its own
// drawing first).
void applyDrawState(SDL_Texture* texture, Uint8 colourR = 255, Uint8 colourG = 255, Uint8 colourB = 255);
int liveImageCount();

// ---- text (text/)
int liveFontCount();
// Strings rendered into glyph textures so far (each cache miss that is drawn counts once).
int textRenderCount();

// ---- sound (sound/)
// Mixes `frames` stereo frames at the mixer rate into `out` (interleaved float, overwritten).
void mixAudio(float* out, int frames);
int mixerRate();
// Headless: advance the mixer by one 60th of a second of audio. Returns the frames mixed (0 when
// a device drives the mixer) and points `mixed`, if given, at them until the next call.
int mixOneFrameHeadless(const float** mixed = nullptr);
int liveSoundCount();
struct PlayingSound {
    std::string file;  // as loadSound was given it
    bool looped = false;
};
// Every sound with a voice playing.
std::vector<PlayingSound> playingSounds();
// The data mode sounds loaded now get (0 decoded, 2 compressed in memory, 3 streamed).
int soundDataMode();

// ---- input (input/)
void inputHandleEvent(const SDL_Event& event);  // keyboard, controller and joystick events
// Headless scripted state.
void inputSetKey(int keyCode, bool down);
void inputSetPad(int pad, int bits);
void inputSetPadCount(int count);
void inputSetPadName(int pad, const char* name);
void inputTypeText(const char* text);  // as typed, while text input is on

// ---- files (files/)
// Resolves a relative game path to an existing plain file, matching components without regard
// to case when the exact spelling does not exist. Empty when there is no such file.
std::string resolveExisting(const std::string& path);
// Whether the folder of saves at `path` may hold them: missing, or the player's alone and reached
// through no link. `why` gets "PATH: it REASON" when not.
bool saveFolderUsable(const char* path, std::string* why);
// Records the paths that were asked for and found nowhere (for the headless report).
const std::vector<std::string>& missingFiles();
void noteMissing(const std::string& path);
// A reader over a game file: a plain file streamed from disk, or an archive entry in memory.
struct FileStream {
    virtual ~FileStream() = default;
    virtual std::size_t read(void* buffer, std::size_t bytes) = 0;
    virtual bool seek(std::int64_t offset, int whence) = 0;  // SEEK_SET / SEEK_CUR / SEEK_END
    virtual std::int64_t tell() = 0;
    virtual std::int64_t size() = 0;
};
// Null when the file exists nowhere.
std::unique_ptr<FileStream> openStream(const char* path);

// ---- folders that hold saves (files/save_folders.cpp)
// A folder on the way to the game's folder may be the player's or the system's and may be shared
// when sticky; the game's own folders (the data folder, SaveData, ...) are the player's alone.
enum class FolderRole { OnTheWay, GameOwn };
struct FolderError {
    FileFault fault = FileFault::None;
    std::string why;  // "belongs to another user", "is a link", ...
    bool missing = false;
};
// Opens the folder `name` of the folder `parentFd` without following a link planted in its place
// (a link on the way is followed only when the player or the system owns it) and checks who may
// write it. Made with `createMode` when missing (0: not made). -1 with the reason on failure.
int openCheckedFolder(int parentFd, const std::string& name, FolderRole role, int createMode,
                      FolderError& error);
FileFault faultOfErrno(int error);
// Opens the absolute folder `folder`, making what is missing private (0700), every folder on the
// way checked; -1 with "PATH reason" in `error` when one may not hold the player's saves.
int openDataFolder(const std::string& folder, std::string* error);

// ---- where the game runs (files/working_folder.cpp)
// The folder of the installed archives when the executable at `exePath` sits in an installed
// layout (its archive Material.k32 found at build_config::kInstalledAssetsFromBin from its folder);
// empty otherwise, as for a program run from the build tree.
std::string installedAssetFolder(const std::string& exePath);
// The player's folder for this game: `xdgDataHome`/runepo when that is an absolute path, else
// `home`/.local/share/runepo. Relative values are ignored; empty when neither gives a folder.
std::string playerDataFolder(const char* xdgDataHome, const char* home);
// kit::settleWorkingFolder with the executable and the environment given; `error` says why not.
bool settleWorkingFolderFor(const std::string& exePath, const char* xdgDataHome, const char* home,
                            std::string* error);

// ---- backend-dependent
void showMessageBox(const char* caption, const char* text);

}  // namespace kit::detail

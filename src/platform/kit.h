// The 2D game kit: window, drawing, text, sound, input, clock, random numbers and game files.
// This is the only header of src/platform/ that the game includes; nothing of SDL or the media
// libraries shows through it. Handles are ints; -1 means "not loaded" and every operation
// accepts it silently (drawing or playing it does nothing).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace kit {

// ---- start-up and shutdown -------------------------------------------------------------------

// Opens the window (or the headless screen) and starts graphics, sound and input with the
// settings made before it. 0, or -1 on failure.
int initialiseKit();
// Releases everything the kit holds; handles become invalid.
void shutdownKit();
// Chooses the working folder before anything else. An installed copy (its executable in
// <prefix>/bin, its archives in <prefix>/share/runepo) works in the player's data folder
// ($XDG_DATA_HOME/runepo, else ~/.local/share/runepo), made on first start, and reads its pictures
// and sounds from the installed archives; any other copy stays in the folder it was started in.
// False, with the reason on stderr, when the data folder cannot be made or entered.
bool settleWorkingFolder();
// Whether the game's pictures and sounds are in reach: a Material folder (any letter case) or a
// Material archive in the working folder, or the archive of an installed copy. When not,
// `searched` (if given) gets the absolute folders that were looked in, one a line.
bool gameMaterialFound(std::string* searched = nullptr);
// Pumps window messages once per frame. 0, or non-zero when the program must end (window closed).
int processMessages();

void setScreenMode(int width, int height, int colourBits, int refreshRate);
// 1 = window, 0 = borderless desktop full screen; may be called at any time, keeping all handles.
// Where no window manager carries out full screen, a borderless window covers the display.
void setWindowed(int windowed);
// The window's size as a whole multiple (1..3) of the back buffer, drawn pixel for pixel; 0 = the
// largest that fits the desktop. A multiple that does not fit gives the largest that does. May be
// called at any time: a window takes the size at once, full screen keeps it for the window.
void setWindowScale(int scale);
// The largest multiple a window may take on this desktop, 1..3 (the headless desktop: its size).
int largestWindowScale();
// 1 = say once at start, on the error output, how the window presents its frames and why.
void setVerbose(int flag);
void setWindowTitle(const char* utf8Title);
// The icon picture of resource `id` is read from "Material/CG/Icon_<id>.png".
void setWindowIcon(int id);
void setGraphicsResetOnModeChange(int flag);
void setRunWhenInactive(int flag);
void setLogOutput(int flag);
void setWaitForVSync(int flag);
void setUseArchives(int flag);
void setArchiveExtension(const char* extension);
void setArchiveKey(const char* key);

// ---- drawing ---------------------------------------------------------------------------------

void setDefaultFontSize(int size);            // -1 = kit default 16
void setDefaultFontThickness(int thickness);  // -1 = kit default 6
void setDefaultFontType(int type);            // -1 = kit default 0; 18 = anti-aliased, no edge
void setDrawTargetBack(int screen);           // -2 = the back buffer (the only target)

struct Rect {
    int x1, y1, x2, y2;
};
// Clears `area` (or the whole back buffer when null) to black.
void clearScreen(const Rect* area);
// Presents the back buffer and paces the loop to 60 frames per second.
void flipScreen();

using Colour = unsigned int;  // 0x00RRGGBB
Colour makeColor(int r, int g, int b);
// Mode 0 = opaque (parameter ignored), 1 = alpha blending with opacity 0..255.
void setBlendMode(int mode, int parameter);
// Per-channel multiplier 0..255 for everything drawn after the call.
void setBrightness(int r, int g, int b);

// PNG picture; -1 on failure. `kind` is ignored (always 0 in the game).
int loadImage(const char* path, int kind = 0);
// Cuts the picture into `count` cells of w x h, left to right then top to bottom, writing one
// handle each into `out`. 0, or -1 (and every entry -1) on failure.
int loadImageCells(const char* path, int count, int columns, int rows, int cellWidth, int cellHeight,
                   int* out, int kind = 0);
// A handle showing the sub-rectangle (x, y, w, h) of `source`; shares its pixels.
int deriveImage(int x, int y, int width, int height, int source);
void deleteImage(int image, int logOutput = 0);
// Draws the image with its top-left at (x, y); transparent 1 = honour the picture's alpha.
int drawImage(int x, int y, int image, int transparent);
// Rectangle from (x1, y1) to (x2, y2), right and bottom edges excluded; filled when `filled` is 1.
int drawBox(int x1, int y1, int x2, int y2, Colour colour, int filled);
// Size of an image handle in pixels; 0 and -1 when the handle is not valid.
int imageSize(int image, int* width, int* height);

// ---- text ------------------------------------------------------------------------------------
// Texts are UTF-8; a byte that does not start a well-formed sequence shows as U+FFFD. Names of
// the ranking are single-byte Shift-JIS (code page 932: half-width katakana, 0x5C, 0xA5) and
// go through the ShiftJis functions, which convert them for display.

// Font of the face (resolved through the system's font configuration), pixel size, thickness,
// type (18 = anti-aliased). The remaining arguments are accepted for compatibility.
int createFont(const char* faceName, int size, int thickness, int type, int characterSet = -1,
               int edgeSize = -1, int italic = 0, int handle = -1);
void deleteFont(int font);
int drawText(int x, int y, const char* text, Colour colour, Colour edgeColour = 0);
int drawTextFormatted(int x, int y, Colour colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int drawTextWithFont(int x, int y, const char* text, Colour colour, int font, Colour edgeColour = 0,
                     int vertical = 0);
int drawTextFormattedWithFont(int x, int y, Colour colour, int font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// A single-byte Shift-JIS string (a ranking name) drawn and measured in `font`.
int drawShiftJisTextWithFont(int x, int y, const char* text, Colour colour, int font);
int shiftJisTextWidthWithFont(int font, const char* text);
// Width in pixels in the default font of the first `byteLength` bytes of `text`.
int textWidth(const char* text, int byteLength, int vertical = 0);
int textWidthFormattedWithFont(int font, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Height in pixels of the box a line of text is drawn in with `font` (-1 = the default font);
// no ink of a line lies outside it. -1 for a font that does not exist.
int textLineHeight(int font = -1);
// The face Latin text is set in when another language than Japanese is on: a UTF-8 text whose
// every character the face has is drawn and measured in it, at its font's size; any other text,
// and every Shift-JIS name, keeps its font's own face. Null or "" = every text in its font's face.
void setLatinTextFace(const char* faceName);
// Converts a single-byte Shift-JIS (code page 932) string to UTF-8; returns the UTF-8 length.
int shiftJisToUtf8(const char* sjis, char* out, int outSize);

// ---- sound -----------------------------------------------------------------------------------

// WAV (PCM 8/16-bit) or Ogg Vorbis; `voices` overlapping plays (3 in the game); -1 on failure.
int loadSound(const char* path, int voices = 3, int shareSource = -1);
// Data mode of sounds loaded after the call: 0 decoded, 2 compressed in memory, 3 streamed;
// 1 counts as 0. Returns 0, or -1 for a value above 3 (the mode is left unchanged).
int setSoundDataMode(int mode);
// Play type 1 = once in the background, 3 = looped; `fromStart` 1 = from the beginning.
int playSound(int sound, int playType, int fromStart = 1);
int stopSound(int sound);
// 1 playing, 0 not, -1 for an invalid handle.
int isSoundPlaying(int sound);
// Where a looped sound jumps back to at its end, in milliseconds; -1 = the beginning.
int setSoundLoopStart(int milliseconds, int sound);
// -10000 (left) .. 10000 (right), clamped.
int setSoundPan(int pan, int sound);
int deleteSound(int sound);

// ---- owned handles ---------------------------------------------------------------------------

// Free one handle of each kind; -1 does nothing.
void freeImage(int image);  // deleteImage(image, 0)
void freeSound(int sound);  // deleteSound
void freeFont(int font);    // deleteFont

// Owns one kit handle and frees it exactly once; move-only. -1 means nothing is held.
// Free owners before shutdownKit: the kit hands out the same numbers again after a restart.
template <void (*Free)(int)>
class Owned {
public:
    Owned() = default;
    explicit Owned(int handle) : handle_(handle) {}
    // The source is left empty.
    Owned(Owned&& other) noexcept : handle_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    int get() const { return handle_; }                       // the handle, -1 when empty
    explicit operator bool() const { return handle_ != -1; }  // a handle is held
    // Frees the held handle, then holds `handle`; resetting to the handle held keeps it.
    void reset(int handle = -1) {
        if (handle == handle_) return;
        const int old = handle_;
        handle_ = handle;
        Free(old);
    }
    // Gives the handle up without freeing it.
    int release() {
        const int handle = handle_;
        handle_ = -1;
        return handle;
    }

private:
    int handle_ = -1;
};

using OwnedImage = Owned<&freeImage>;
using OwnedSound = Owned<&freeSound>;
using OwnedFont = Owned<&freeFont>;

// Loads the cells of a picture into owned handles (freeing what they held first); same cell
// order and result as the int version above.
template <std::size_t N>
int loadImageCells(const char* path, int columns, int rows, int cellWidth, int cellHeight,
                   std::array<OwnedImage, N>& out) {
    static_assert(N > 0);
    for (OwnedImage& cell : out) cell.reset();
    std::array<int, N> handles;
    const int result = loadImageCells(path, int(N), columns, rows, cellWidth, cellHeight, handles.data());
    for (std::size_t i = 0; i < N; ++i) out[i].reset(handles[i]);
    return result;
}

// ---- input -----------------------------------------------------------------------------------

// Fills 256 bytes, one per key code (DirectInput scan-code numbering), non-zero = down.
int keyboardState(unsigned char* keys256);
// Button bits of joypad 1..16 (1 down, 2 left, 4 right, 8 up, 16 << n button n+1); 0 when absent.
int joypadState(int pad);
int joypadCount();
// The name of joypad 1..16 as its driver gives it (a scripted pad's as the script gave it); ""
// when it is absent or has none. At start the player's gamecontrollerdb.txt (the community's
// format) and SDL_GAMECONTROLLERCONFIG add controller mappings; a pad no mapping knows still
// reads as a raw joystick.
const char* joypadName(int pad);
// How the key of kit code `code` is labelled ("Z", "Space", "↑"); "" for a code no key has.
const char* keyName(int code);
// Text typed on the keyboard is collected (as the keyboard's layout and input method make it)
// only while this is on; off at start, so that play keys never open an input method.
void setTextInput(bool on);
// Fills `out` with the text typed since the last read (UTF-8, zero-terminated, cut on a whole
// character to at most size - 1 bytes); returns its length in bytes.
int typedText(char* out, int size);

// Auto-repeat of a held button or direction, counted in frames held (1 = the first): it acts on
// the first frame, then on every multiple of 3 above the caller's threshold.
constexpr bool repeatFires(int heldFrames, int threshold) {
    return heldFrames == 1 || (heldFrames > threshold && heldFrames % 3 == 0);
}

// Key codes the game names.
enum KeyCode : int {
    KEY_ESCAPE = 1,
    KEY_1 = 2,
    KEY_2,
    KEY_3,
    KEY_4,
    KEY_5,
    KEY_6,
    KEY_7,
    KEY_8,
    KEY_9,
    KEY_0,
    KEY_BACKSPACE = 14,
    KEY_Q = 16,
    KEY_W = 17,
    KEY_RETURN = 28,
    KEY_A = 30,
    KEY_S = 31,
    KEY_D = 32,
    KEY_Z = 44,
    KEY_X = 45,
    KEY_C = 46,
    KEY_SPACE = 57,
    KEY_UP = 200,
    KEY_LEFT = 203,
    KEY_RIGHT = 205,
    KEY_DOWN = 208,
};

// ---- clock and random numbers ----------------------------------------------------------------

// Millisecond tick masked to 31 bits.
int nowMs();

// A random generator as plain data: the kit has one, and a match owns one of its own. Copying it
// and restoring it later continues the same sequence (replays and seeking copy whole matches).
struct RandomState {
    std::mt19937 generator;
    std::uint32_t draws = 0;  // numbers drawn since the last seeding

    void seed(int seed);
    // Uniform 0..max inclusive: the high 32 bits of a 32-bit random number times max + 1.
    int upTo(int max);
};
static_assert(std::is_trivially_copyable_v<std::mt19937>);
static_assert(std::is_trivially_copyable_v<RandomState>);

// The kit's own generator, for what only the screens show (music picks, the demonstration's
// characters, the seeds of new rounds).
void seedRandom(int seed);
int randomUpTo(int max);
// Numbers drawn since the generator was last seeded.
std::uint32_t randomDrawsSinceSeed();
RandomState saveRandom();
void restoreRandom(const RandomState& state);

// ---- hashing ---------------------------------------------------------------------------------

// 32-bit FNV-1a: the replay file's checksum of its body and the match's checksum of its state.
struct Fnv1a {
    std::uint32_t value = 2166136261u;

    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 16777619u;
    }
};

// ---- messages and game files -----------------------------------------------------------------

// A message box with an OK button; recorded instead of shown by the headless backend.
void messageBox(const char* caption, const char* text);

// Every game file goes through these. Paths are relative to the working folder; a component
// that does not exist as spelled is matched without regard to letter case, and "./" is accepted.
// Reads fall back from plain files to archives of the archive extension.
bool fileExists(const char* path);
// Reads the file, or its first `maxBytes` bytes when it is longer.
bool readFile(const char* path, std::vector<unsigned char>& out, std::size_t maxBytes = SIZE_MAX);
// Replaces the file atomically (temp file, fsync, rename, fsync of the folder); creates missing
// folders (synced into their parent). The folders on the way must be the player's and writable by
// nobody else, and are never reached through a link. A link in place of the file is written
// through only to a regular file of the player inside the working folder; anything else that is
// not a regular file, and a file the process may not write, is left alone. False when the file
// could not be written; the old file (and a link and what it names) is then untouched.
bool writeFileAtomic(const char* path, const void* data, std::size_t size);

// Pictures in a language other than the game's own lie under Material/Lang/<tag>/ with the
// same names. With a tag set (null or "" = none), every picture is loaded from the path this
// gives: the language's copy of "Material/..." when there is one, else the path itself.
void setPictureLanguage(const char* tag);
std::string picturePath(const char* path);
// The compiled message catalogue (gettext .mo) of `domain` for `language`:
// locale/<language>/LC_MESSAGES/<domain>.mo in the working folder, else beside an installed
// copy's data folder. False (and `out` empty) when there is none.
bool readCatalogue(const char* domain, const char* language, std::vector<unsigned char>& out);

// Why the last writeFileAtomic or removeFile failed.
enum class FileFault {
    None,
    NotAFolder,     // a folder on the way is a file or something else
    ForeignFolder,  // a folder on the way is a link, another user's, or writable by others
    NotAFile,       // the name is taken by a folder, a device, a FIFO or a link to elsewhere
    NoPermission,
    NoSpace,
    ReadOnly,
    Other,
};
struct FileFailure {
    FileFault fault = FileFault::None;
    std::string where;  // the path of the folder or file at fault
};
FileFailure lastFileFailure();

// The names of the entries of a folder of saves, sorted; empty when it is missing, is not a folder
// or may not hold saves.
std::vector<std::string> listFolder(const char* folder);
// Deletes a plain file from a folder of saves; true when it is gone.
bool removeFile(const char* path);
// Deletes the temporary files that a run ended between writing and renaming left in a folder.
void removeLeftoverTemporaries(const char* folder);

}  // namespace kit

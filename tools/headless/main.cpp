// runepo-headless: runs the real game loop on the headless kit (virtual clock, scripted input,
// captured frames) for tests and tools, and reports what the run left behind as JSON.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/entry.h"
#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/language.h"
#include "data/replay_file.h"
#include "data/replay_store.h"
#include "input_script.h"
#include "match/replay_runner.h"
#include "net/online_game.h"
#include "platform/headless.h"
#include "platform/kit.h"

namespace {

// What the command line asks for. parseOptions fills and checks it once, and main only reads it.
// The defaults here are what a run with nothing but --workdir gets.
struct Options {
    std::string workdir;
    int frames = 600;
    std::string inputFile;
    // Keyed by frame number. --shot may name the same frame more than once, and each file then
    // gets the same picture.
    std::map<int, std::vector<std::string>> shots;
    // Kept in command line order and applied in that order, so the last --set of a field is the
    // one that counts.
    std::vector<std::pair<std::string, int>> sets;
    int startScene = SCENE_LOGO;
    int joypads = 0;
    int clockStart = 0;
    int desktopW = 640, desktopH = 480;  // the desktop a window would have to fit
    std::string reportFile;
    // Zero takes no samples. The hook in main tests for more than zero before it divides by this.
    int sampleEvery = 0;     // frames between samples of the live handles and resident memory
    std::string replayFile;  // plays this replay to its end instead of running the game
    // Online versus from the character select on, at 60 frames a second of real time.
    int hostPort = -1;
    std::string joinAddress;
    int onlineRounds = 0;  // > 0: quit the session after this many rounds
    std::string code;      // the join code a host asks for (a fresh one when none) or a joiner brings
    // A port of -1 means not hosting. parseOptions refuses a host port together with a join
    // address, so at most one side is set.
    bool online() const { return hostPort >= 0 || !joinAddress.empty(); }
};

// One sample of a long run: the frame, the live kit handles and the resident memory.
struct Sample {
    int frame;
    kit::headless::LiveHandles live;
    long residentKb;
};

// Takes the second number of statm, which counts resident pages, and turns it into kilobytes.
// Gives 0 when the file cannot be opened or read.
long residentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        // Anything short of two numbers counts as unknown, so a half-read line is not reported as
        // a size.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // The page size is brought to kilobytes first: with 4096-byte pages, 2500 resident pages give
    // 2500 * 4 = 10000.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Ends the process with status 2. Being noreturn, it lets callers use a checked value on the next
// line without a return of their own.
[[noreturn]] void usage(const std::string& why) {
    std::fprintf(
        stderr,
        "runepo-headless: %s\n"
        "usage: runepo-headless --workdir DIR [--frames N] [--input FILE] [--shot FRAME=FILE.png]...\n"
        "                       [--set FIELD=VALUE]... [--start-scene ID] [--joypads N]\n"
        "                       [--clock-start MS] [--report FILE.json] [--sample-every FRAMES]\n"
        "                       [--desktop WxH] [--host PORT | --join ADDRESS:PORT [--rounds N]]\n"
        "                       [--code CODE]\n"
        "       runepo-headless --workdir DIR --replay FILE [--report FILE.json]\n",
        why.c_str());
    std::exit(2);
}

// Takes the text only if all of it is one decimal number that fits an int: "12" passes, "12x" does
// not. On failure out keeps its old value.
bool parseInt(const std::string& text, int& out) {
    // strtol on an empty text gives 0 with end already at the terminator, so the test below would
    // take it for a valid zero.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would look
    // like a bad number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Where long has 64 bits, 3000000000 parses without error and only the range test keeps it
    // from being cut down to an int.
    if (*end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// value is null when the option was the last argument. The position in argv is not moved here:
// each caller steps over the value itself.
int intArgument(const std::string& option, const char* value) {
    int v = 0;
    if (!value || !parseInt(value, v)) usage(option + " needs a whole number");
    return v;
}

// Makes DIR and its parents.
bool makeFolders(const std::string& path) {
    std::string partial;
    std::stringstream parts(path);
    std::string piece;
    // Splitting at slashes loses the leading one, and without it an absolute path would be made
    // under the current folder.
    if (!path.empty() && path[0] == '/') partial = "/";
    while (std::getline(parts, piece, '/')) {
        // A leading or doubled slash gives an empty piece: "/a//b" makes "/a/" and then "/a/b/".
        if (piece.empty()) continue;
        partial += piece + "/";
        // A folder that is already there counts as made, so a run can use an existing working
        // folder.
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Joins the path to the current folder without tidying it, so the answer depends on when it is
// called. Paths from the command line must come through here before main changes folder. An empty
// path stays empty, and a failed getcwd gives the path back as it was.
std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// Walks argv once. Text options take their value through next(), which moves i itself; number
// options hand v to intArgument and then move i in their own branch. A mistake ends the program
// through usage, so the Options returned have passed every check here.
Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null at the last argument, which is how next() and intArgument notice a missing value.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto next = [&]() -> std::string {
            if (!v) usage(a + " needs a value");
            ++i;
            return v;
        };
        if (a == "--workdir")
            o.workdir = next();
        else if (a == "--frames") {
            o.frames = intArgument(a, v);
            // Steps over the number just read. Without it the loop would take the number for an
            // option and stop at "unknown argument".
            ++i;
        } else if (a == "--input")
            o.inputFile = next();
        else if (a == "--shot") {
            const std::string s = next();
            // The split is at the first '=', so a file name may hold one too: "120=a=b.png" is
            // frame 120 and file "a=b.png".
            const auto eq = s.find('=');
            int frame = 0;
            if (eq == std::string::npos || !parseInt(s.substr(0, eq), frame) || frame < 1 ||
                eq + 1 == s.size())
                usage("--shot needs FRAME=FILE.png");
            o.shots[frame].push_back(absolute(s.substr(eq + 1)));
        } else if (a == "--set") {
            const std::string s = next();
            const auto eq = s.find('=');
            int value = 0;
            if (eq == std::string::npos || !parseInt(s.substr(eq + 1), value))
                usage("--set needs FIELD=VALUE");
            const std::string field = s.substr(0, eq);
            // The name is looked up now so that main can later use the result of the same lookup
            // without testing it for null.
            if (!findGameSettingsField(field.c_str())) usage("no settings field named " + field);
            o.sets.emplace_back(field, value);
        } else if (a == "--start-scene") {
            o.startScene = intArgument(a, v);
            ++i;
        } else if (a == "--joypads") {
            o.joypads = intArgument(a, v);
            ++i;
        } else if (a == "--sample-every") {
            o.sampleEvery = intArgument(a, v);
            ++i;
        } else if (a == "--clock-start") {
            o.clockStart = intArgument(a, v);
            ++i;
        } else if (a == "--desktop") {
            const std::string s = next();
            // "800x600" splits at the first x into 800 and 600. Both must be at least 1.
            const auto x = s.find('x');
            if (x == std::string::npos || !parseInt(s.substr(0, x), o.desktopW) ||
                !parseInt(s.substr(x + 1), o.desktopH) || o.desktopW < 1 || o.desktopH < 1)
                usage("--desktop needs WIDTHxHEIGHT");
        } else if (a == "--report")
            o.reportFile = next();
        else if (a == "--replay")
            o.replayFile = absolute(next());
        else if (a == "--host") {
            o.hostPort = intArgument(a, v);
            ++i;
            // The range also makes the later cast to a 16-bit port lose nothing.
            if (o.hostPort < 1 || o.hostPort > 65535) usage("--host needs a port 1..65535");
        } else if (a == "--join")
            o.joinAddress = next();
        else if (a == "--code")
            o.code = next();
        else if (a == "--rounds") {
            o.onlineRounds = intArgument(a, v);
            ++i;
        } else
            usage("unknown argument " + a);
    }
    // Rules that involve several options or a final value wait until the whole line is read, so
    // the order of the options does not matter.
    if (o.workdir.empty()) usage("--workdir is required");
    if (o.frames < 0) usage("--frames must not be negative");
    if (o.joypads < 0 || o.joypads > 16) usage("--joypads must be 0..16");
    if (o.hostPort >= 0 && !o.joinAddress.empty()) usage("--host and --join exclude each other");
    // The parsed address is thrown away here. main parses the same text again with the same
    // default port and relies on this check when it dereferences the result.
    if (!o.joinAddress.empty() && !net::parseJoinAddress(o.joinAddress, net::kDefaultPort))
        usage("--join needs ADDRESS:PORT");
    if (!o.code.empty() && !net::parseJoinCode(o.code)) usage("--code needs a join code");
    return o;
}

// Quotes and escapes one string for the report. Bytes from 0x80 up pass through unchanged, so the
// caller must hand in UTF-8 for the JSON to be valid.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    // Unsigned, because as signed chars the bytes of UTF-8 letters would be negative and fall
    // under the control character test below.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string stringList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + jsonString(items[i]);
    return out + "]";
}

// Each end and router state by name; a switch, so that a new one cannot go unnamed (the compiler
// says so) and never reads past a table.
const char* endName(net::SessionEnd end) {
    switch (end) {
        case net::SessionEnd::None: return "none";
        case net::SessionEnd::LocalQuit: return "local-quit";
        case net::SessionEnd::RemoteQuit: return "remote-quit";
        case net::SessionEnd::Lost: return "lost";
        case net::SessionEnd::TimedOut: return "timed-out";
        case net::SessionEnd::Desync: return "desync";
        case net::SessionEnd::VersionMismatch: return "version-mismatch";
        case net::SessionEnd::Busy: return "busy";
        case net::SessionEnd::BadData: return "bad-data";
        case net::SessionEnd::WrongCode: return "wrong-code";
        case net::SessionEnd::NoAnswer: return "no-answer";
    }
    // Stands after the switch and not in a default case, since a default would silence the
    // compiler's warning about an enumerator left out.
    return "unknown";
}

const char* mappingName(net::MappingState state) {
    switch (state) {
        case net::MappingState::Idle: return "idle";
        case net::MappingState::Asking: return "asking";
        case net::MappingState::Mapped: return "mapped";
        case net::MappingState::NoRouter: return "no-router";
        case net::MappingState::Refused: return "refused";
        case net::MappingState::NoAddress: return "no-address";
        case net::MappingState::TimedOut: return "timed-out";
        case net::MappingState::BadAnswer: return "bad-answer";
    }
    return "unknown";
}

// The router's port as the session's end found it, before closing gave it back.
struct RouterPort {
    net::MappingState state = net::MappingState::Idle;
    // Starts as all zeros, so it reads as an empty text until an address is copied in. netReport
    // prints it as a C string.
    std::array<char, 32> publicAddress{};
};

// What the online session came to: its counters, the router's port and the round it kept.
std::string netReport(const char* role, const net::OnlineGame::Record& rec, const RouterPort& router) {
    std::ostringstream r;
    r << "{\"role\": " << jsonString(role) << ", \"frames\": " << rec.frames
      << ", \"rollbacks\": " << rec.rollbacks << ", \"maxRollback\": " << rec.maxRollback
      << ", \"desyncs\": " << rec.desyncs << ", \"pingMs\": " << rec.pingMs
      << ", \"end\": " << jsonString(endName(rec.end))
      << ", \"router\": {\"state\": " << jsonString(mappingName(router.state))
      << ", \"publicAddress\": " << jsonString(router.publicAddress.data()) << "}";
    // The round's result is read back from the latest kept replay, not from the session's record,
    // so one round appears here however many were played.
    const std::string path = latestReplayPath();
    Replay replay;
    if (!path.empty() && loadReplayFile(path.c_str(), replay) == ReplayStatus::Ok) {
        const ReplayResult& res = replay.result;
        // 1 or 2 for the player who won, and 0 for every other outcome.
        const int winner = res.outcome == ReplayOutcome::Player1Won   ? 1
                           : res.outcome == ReplayOutcome::Player2Won ? 2
                                                                      : 0;
        r << ", \"result\": {\"winner\": " << winner << ", \"score\": " << res.score
          << ", \"score2\": " << res.score2 << ", \"frames\": " << res.frames
          << ", \"outcome\": " << jsonString(replayOutcomeName(res.outcome))
          << "}, \"replay\": " << jsonString(absolute(path));
    } else {
        // Both keys are written even without a readable replay, so a reader of the report can
        // count on them being there.
        r << ", \"result\": null, \"replay\": null";
    }
    r << "}";
    return r.str();
}

// Builds the JSON from its arguments and from live state: the global settings and score table and
// the headless kit's own lists. It must therefore run while those still stand, which is why main
// calls it from beforeShutdown.
std::string report(int frames, const char* exitKind, int sceneId, const std::vector<Sample>& samples,
                   const char* online, const net::OnlineGame::Record& record, const RouterPort& router) {
    std::ostringstream r;
    r << "{\n  \"frames\": " << frames << ",\n  \"exit\": " << jsonString(exitKind)
      << ",\n  \"sceneId\": " << sceneId << ",\n  \"settings\": {";
    bool first = true;
    // The settings come from the field table, so a field added there shows up in the report
    // without a change here.
    for (const GameSettingsField& f : gameSettingsFields()) {
        r << (first ? "" : ", ") << jsonString(f.name) << ": " << f.get(gameSettings);
        first = false;
    }
    r << "},\n  \"hiscore\": {\"rankEntered\": " << hiScoreTable.rankEntered << ", \"lists\": [";
    // Three lists of ten entries. The bounds are written out and must agree with the arrays of the
    // score table.
    for (int t = 0; t < 3; ++t) {
        r << (t ? ",\n    [" : "\n    [");
        for (int i = 0; i < 10; ++i) {
            char name[64];
            // The names are held as Shift-JIS and have to become UTF-8 before jsonString, which
            // does no conversion.
            kit::shiftJisToUtf8(hiScoreTable.names[t][i], name, sizeof name);
            r << (i ? ", " : "") << "{\"score\": " << hiScoreTable.scores[t][i]
              << ", \"extra\": " << hiScoreTable.extras[t][i] << ", \"name\": " << jsonString(name) << "}";
        }
        r << "]";
    }
    const auto live = kit::headless::liveHandles();
    r << "]},\n  \"messageBoxes\": " << stringList(kit::headless::messageBoxes())
      << ",\n  \"missingFiles\": " << stringList(kit::headless::missingFiles())
      << ",\n  \"language\": " << jsonString(currentLanguage() == Language::English ? "en" : "ja")
      << ",\n  \"untranslatedTexts\": " << stringList(kit::headless::untranslatedTexts())
      << ",\n  \"liveHandles\": {\"images\": " << live.images << ", \"sounds\": " << live.sounds
      << ", \"fonts\": " << live.fonts << "},\n  \"soundsPlaying\": [";
    const auto playing = kit::headless::playingSounds();
    for (std::size_t i = 0; i < playing.size(); ++i)
        r << (i ? ", " : "") << "{\"file\": " << jsonString(playing[i].file)
          << ", \"looped\": " << (playing[i].looped ? "true" : "false") << "}";
    r << "],\n  \"samples\": [";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        r << (i ? ",\n    " : "\n    ") << "{\"frame\": " << s.frame << ", \"images\": " << s.live.images
          << ", \"sounds\": " << s.live.sounds << ", \"fonts\": " << s.live.fonts
          << ", \"residentKb\": " << s.residentKb << "}";
    }
    r << "]";
    // The role doubles as the switch: null means no session was begun in this run, and the "net"
    // key is left out.
    if (online) r << ",\n  \"net\": " << netReport(online, record, router);
    r << "\n}\n";
    return r.str();
}

// Plays a replay file to its end without drawing: its status, then what the round came to and
// whether that is what was recorded.
std::string replayReport(const std::string& path) {
    // Read as the game reads a kept replay: never more than a replay can be.
    Replay replay;
    // The status is reported whatever it is; the round's figures follow only when the file loaded.
    const ReplayStatus status = loadReplayFile(path.c_str(), replay);
    std::ostringstream r;
    r << "{\n  \"exit\": \"replay\",\n  \"replay\": {\"status\": " << jsonString(replayStatusName(status));
    if (status == ReplayStatus::Ok) {
        ReplayRunner runner;
        runner.start(replay, false);
        // All the work is in step(), which returns false at the end of the replay. The result is
        // read only after that.
        while (runner.step()) {
        }
        const ReplayResult res = runner.result();
        // "frames" is the runner's total while "time" is the frame count in the result. "outcome"
        // is what this playing reached and "recordedOutcome" what the file holds.
        r << ", \"mode\": " << replay.mode << ", \"frames\": " << runner.totalFrames()
          << ", \"score\": " << res.score << ", \"score2\": " << res.score2 << ", \"time\": " << res.frames
          << ", \"chains\": " << res.bestChain
          << ", \"outcome\": " << jsonString(replayOutcomeName(res.outcome)) << ", \"p1Wins\": " << res.p1Wins
          << ", \"p2Wins\": " << res.p2Wins
          << ", \"recordedOutcome\": " << jsonString(replayOutcomeName(replay.result.outcome))
          << ", \"matchesRecording\": " << (runner.matchesRecording() ? "true" : "false");
    }
    r << "}\n}\n";
    return r.str();
}

}  // namespace

// Sets up in a fixed order: options, input script, report path, working folder, headless kit,
// hooks, then runGame, which drives the hooks. The report is built inside beforeShutdown and
// written after runGame returns. Status 2 means a bad argument, script or folder, 1 a failed start
// or write, 0 success.
int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);

    InputScript script;
    if (!o.inputFile.empty()) {
        std::string error;
        // Read before the change of folder, so a relative script path means what it meant where
        // the command was typed.
        if (!script.load(o.inputFile, error)) {
            std::fprintf(stderr, "runepo-headless: %s\n", error.c_str());
            return 2;
        }
    }
    // Made absolute while the starting folder is still current, because the file is written after
    // chdir.
    const std::string reportPath = o.reportFile.empty() ? std::string() : absolute(o.reportFile);
    if (!makeFolders(o.workdir) || chdir(o.workdir.c_str()) != 0) {
        std::fprintf(stderr, "runepo-headless: cannot use %s as the working folder\n", o.workdir.c_str());
        return 2;
    }

    kit::headless::enable();
    // A replay run ends in this block. The game loop and its hooks are never set up, so frames,
    // shots and the input script have no effect on it.
    if (!o.replayFile.empty()) {
        const std::string json = replayReport(o.replayFile);
        if (!reportPath.empty()) {
            std::ofstream out(reportPath, std::ios::binary);
            out << json;
            if (!out) return 1;
        }
        // Status 0 says only that the run was carried out. Whether the replay loaded and matched
        // its recording stands in the report.
        return 0;
    }
    kit::headless::setClockStart(o.clockStart);
    kit::headless::setPadCount(o.joypads);
    kit::headless::setDesktopSize(o.desktopW, o.desktopH);
    // Online, frames keep to real time as the window's do: the other machine lives in it. A
    // session begun from the menu keeps to it from its first frame on.
    auto realStart = std::chrono::steady_clock::now();
    // The frame real time is counted from, or -1 while the run goes at full speed on the virtual
    // clock.
    int realFrom = o.online() ? 0 : -1;
    // Tells a session that is over from one that has not started, since game.active() is false for
    // both.
    bool onlineBegun = false;
    // Stays null unless a session is begun from the menu. Runs with --host or --join start with
    // realFrom at 0 and never set it.
    const char* menuRole = nullptr;

    // The run's online game, begun here or from its menu.
    net::OnlineGame game;
    bool closedByScript = false;
    bool framesDone = false;
    std::vector<Sample> samples;
    // One more than the division, as the hook samples before it tests the limit: --frames 599 with
    // a sample every 100 still samples frame 600, and 599 / 100 + 1 = 6 has room for it.
    if (o.sampleEvery > 0) samples.reserve(std::size_t(o.frames / o.sampleEvery) + 1);
    // Returning true ends the run. The steps go in order: sample, frame limit, pacing, session,
    // script. The hooks hold main's locals by reference, so those must outlive runGame.
    kit::headless::setFrameHook([&](int frame) {
        if (o.sampleEvery > 0 && frame % o.sampleEvery == 0)
            samples.push_back({frame, kit::headless::liveHandles(), residentKb()});
        // With --frames 600, frame 600 is played and the run stops as 601 begins. The report takes
        // that extra frame off again.
        if (frame > o.frames) {
            framesDone = true;
            return true;
        }
        if (realFrom < 0 && game.active()) {
            // The base moves to the frame where the session was first seen, so the frames that ran
            // on the virtual clock before it do not count towards the deadlines.
            realFrom = frame;
            realStart = std::chrono::steady_clock::now();
            menuRole = game.session()->role() == net::Role::Host ? "host" : "guest";
        }
        // Each deadline is counted from the base and not from the last frame, so small delays do
        // not add up: 90 frames on is due 1500000 microseconds after realStart. The product is
        // 64-bit because an int would overflow at 2148 frames. A deadline already past does not
        // wait, which lets a slow run catch up.
        if (realFrom >= 0)
            std::this_thread::sleep_until(
                realStart + std::chrono::microseconds(std::int64_t(frame - realFrom) * 1000000 / 60));
        if (o.online()) {
            // The run ends with the session, once the screens have let it go.
            if (game.active()) onlineBegun = true;
            // After the rounds asked for, this side quits from the result as a player would.
            net::Session* session = game.session();
            // The choice is made only on the results and only while none is set, so it is not
            // repeated each frame. The session pointer is null when there is none.
            if (session && o.onlineRounds > 0 && session->roundsPlayed() >= o.onlineRounds &&
                session->phase() == net::Session::Phase::Results && !session->localChoice())
                session->choose(net::NextChoice::Quit);
            // Without onlineBegun this would end the run on its first frames, before the game had
            // become active.
            if (onlineBegun && !game.active()) return true;
        }
        // Comes last, so events are applied only to a frame that none of the tests above has
        // ended.
        if (script.apply(frame)) {
            closedByScript = true;
            return true;
        }
        return false;
    });
    bool shotsOk = true;
    // A frame that cannot be saved does not stop the run. It is remembered in shotsOk and turns
    // the exit status to 1 at the end.
    kit::headless::setPresentHook([&](int frame) {
        const auto it = o.shots.find(frame);
        if (it == o.shots.end()) return;
        for (const std::string& file : it->second)
            if (!kit::headless::savePresentedFrame(file)) {
                std::fprintf(stderr, "runepo-headless: cannot write %s\n", file.c_str());
                shotsOk = false;
            }
    });

    std::string json;
    EntryHooks hooks;
    hooks.firstScene = SceneId(o.startScene);
    // Online runs always start at the character select, whatever --start-scene says.
    if (o.online()) hooks.firstScene = SCENE_CHARA_SELECT;
    // Runs once the stored settings are in, so that --set overrides them. The versus mode for
    // --host and --join is set after the --set values and so wins over them.
    hooks.afterSettingsLoaded = [&] {
        for (const auto& [field, value] : o.sets)
            findGameSettingsField(field.c_str())->set(gameSettings, value);
        // Dereferenced without a test because parseOptions has already refused a code that does
        // not parse.
        if (!o.code.empty()) game.fixCode(*net::parseJoinCode(o.code));
        if (o.hostPort >= 0) {
            gameSettings.mode = MODE_VERSUS;
            std::optional<net::JoinCode> code;
            if (!o.code.empty()) code = net::parseJoinCode(o.code);
            if (!game.host(std::uint16_t(o.hostPort), code))
                std::fprintf(stderr, "runepo-headless: %s\n", game.notice().c_str());
        } else if (!o.joinAddress.empty()) {
            gameSettings.mode = MODE_VERSUS;
            game.join(*net::parseJoinAddress(o.joinAddress, net::kDefaultPort),
                      net::parseJoinCode(o.code).value_or(net::JoinCode{}));
        }
    };
    // Works out how the run ended and builds the report here, while the kit's handles and sounds
    // can still be listed.
    hooks.beforeShutdown = [&](const GameSystem& system, LoopExit how) {
        const int begun = kit::headless::frameNumber();
        const char* kind = "close";
        // The default fits a stop by the frame hook: the frame it stopped had begun but was not
        // played, so a stop at 601 reports 600. The exit key and a scene's exit count the frame
        // they came in.
        int frames = begun - 1;
        if (how == LoopExit::ExitKey)
            kind = "escape", frames = begun;
        else if (how == LoopExit::SceneExit)
            kind = "scene12", frames = begun;
        else if (framesDone && !closedByScript)
            kind = "frames";
        const net::PortMapping& mapping = game.portMapping();
        // Copied before game.close(), which gives the port back. The record is read after the
        // close.
        const RouterPort router{mapping.state(), mapping.publicAddress()};
        game.close();
        // The role comes from the option that began the session, or from menuRole for one begun in
        // the game's menu.
        json = report(frames, kind, system.sceneId, samples,
                      o.hostPort >= 0         ? "host"
                      : o.joinAddress.empty() ? menuRole
                                              : "guest",
                      game.record(), router);
    };
    if (runGame(game, hooks) != 0) {
        std::fprintf(stderr, "runepo-headless: the kit could not start\n");
        return 1;
    }
    if (!reportPath.empty()) {
        std::ofstream out(reportPath, std::ios::binary);
        out << json;
        if (!out) {
            std::fprintf(stderr, "runepo-headless: cannot write %s\n", reportPath.c_str());
            return 1;
        }
    }
    // A lost screenshot fails the run even though the report has been written by now.
    return shotsOk ? 0 : 1;
}

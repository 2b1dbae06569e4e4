/*
 * Turns a music number into a track and starts it looping. startPlayMusic reads the user values,
 * lets pickPlayTrackNumber settle a random or unavailable number, and has playTrack supply the
 * path and loop start for the sound it plays. drawAsMusicPick runs the same pick just for its
 * effect on the generator.
 */
#include "data/music_choice.h"

#include <vector>

#include "data/number_reader.h"
#include "platform/kit.h"

UserMusicValues readUserMusicConfig() {
    UserMusicValues values;
    // Filled beforehand because reading stops at the first bad value: "500 x 700" gives 500 and
    // leaves the other four unavailable.
    values.fill(kUnavailable);
    std::vector<unsigned char> bytes;
    if (!kit::readFile(kUserMusicConfigPath, bytes, kNumberFileLimit)) {
        // A failure to write leaves the game without user tracks, which it is already.
        kit::writeFileAtomic(kUserMusicConfigPath, kDefaultUserMusicConfig,
                             sizeof kDefaultUserMusicConfig - 1);
        return values;
    }
    NumberReader reader(bytes);
    for (int& v : values)
        if (!reader.read(v)) break;
    return values;
}

bool isUnavailableUserTrack(int number, const UserMusicValues& user) {
    return number >= kFirstUserTrack && number < kFirstUserTrack + kUserTrackCount &&
           user[number - kFirstUserTrack] == kUnavailable;
}

MusicTrack playTrack(int number, const UserMusicValues& user) {
    // 16 is still in range here and yields an empty path.
    if (number < 1 || number >= kTrackNumberCount) number = 1;
    MusicTrack track = kPlayTracks[number];
    if (number >= kFirstUserTrack && number < kFirstUserTrack + kUserTrackCount)
        track.loopStartMs = user[number - kFirstUserTrack];
    return track;
}

int pickPlayTrackNumber(int bgmNumber, const UserMusicValues& user, kit::RandomState& random) {
    // A draw can land on an unavailable user track and is then repeated; 1 to 10 end the loop. A
    // playable number draws nothing.
    int n = bgmNumber;
    while (n == kRandomTrack || isUnavailableUserTrack(n, user)) n = random.upTo(14) + 1;
    return n;
}

void drawAsMusicPick(int bgmNumber, kit::RandomState& random) {
    constexpr UserMusicValues kNoUserTracks = {kUnavailable, kUnavailable, kUnavailable, kUnavailable,
                                               kUnavailable};
    pickPlayTrackNumber(bgmNumber, kNoUserTracks, random);
}

PlayMusic startPlayMusic(int bgmNumber) {
    const UserMusicValues user = readUserMusicConfig();
    PlayMusic music;
    kit::RandomState random = kit::saveRandom();
    music.number = pickPlayTrackNumber(bgmNumber, user, random);
    // The pick advanced this copy through its reference, so the kit's generator continues after
    // those draws.
    kit::restoreRandom(random);
    const MusicTrack track = playTrack(music.number, user);
    kit::setSoundDataMode(2);
    music.sound = makeSound(track.path);
    kit::setSoundLoopStart(track.loopStartMs, music.sound->handle);
    kit::setSoundDataMode(0);
    kit::playSound(music.sound->handle, 3, 1);
    return music;
}

/*
 * Loads the bank of streamed tracks and switches between them and the looping menu track.
 * readUserTracks() has to run before loadBank(), which takes from userTrackLoop both the user
 * tracks to skip and the points where the others loop. play() and restoreMenuTrack() stop the
 * bank's tracks before they start anything, so that two pieces do not sound together.
 */
#include "frontend/menu/menu_music.h"

#include "platform/kit.h"

void MenuMusic::readUserTracks() { userTrackLoop = readUserMusicConfig(); }

void MenuMusic::loadBank() {
    kit::setSoundDataMode(3);
    for (int n = 1; n <= kBankSize; ++n) {
        // A skipped track leaves its slot as it was: number n stays at index n - 1, so track()
        // finds the later ones unshifted.
        if (isUnavailableUserTrack(n, userTrackLoop)) continue;
        const MusicTrack& entry = kMenuTracks[n];
        trackBank[n - 1] = makeSound(entry.path);
        const int loopStart = entry.loopStartMs >= 0 ? entry.loopStartMs : userTrackLoop[n - kFirstUserTrack];
        kit::setSoundLoopStart(loopStart, trackBank[n - 1] ? trackBank[n - 1]->handle : -1);
    }
    kit::setSoundDataMode(0);
}

void MenuMusic::startMenuTrack() {
    menuBgm = makeSound("Material/Snd/BGM/menubgm.ogg");
    playHeldSound(menuBgm, 3);
}

void MenuMusic::stopTracks(int last) const {
    for (int n = 1; n <= last; ++n) stopHeldSound(track(n));
}

void MenuMusic::play(int number, Use use) {
    const bool soundTest = use == Use::SoundTest;
    const int lastStopped = soundTest ? kBankSize : kFirstUserTrack + kUserTrackCount - 1;
    stopTracks(lastStopped);
    if (number != kRandomTrack) {
        if (isPlaying(number) == 0) {
            stopHeldSound(menuBgm);
            stopTracks(lastStopped);
            if (number != kNoMusicTrack || soundTest) playHeldSound(track(number), 3);
        }
    } else if (isHeldSoundPlaying(menuBgm) == 0) {
        stopTracks(lastStopped);
        playHeldSound(menuBgm, 3);
    }
}

void MenuMusic::restoreMenuTrack() {
    if (isHeldSoundPlaying(menuBgm) != 0) return;
    stopTracks(kBankSize);
    playHeldSound(menuBgm, 3);
}

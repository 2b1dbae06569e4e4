// The menu's music: its own looping track and the bank of tracks 1..16 that the rule page
// previews and the sound test plays, streamed from their files.
#pragma once

#include <array>

#include "data/music_choice.h"
#include "data/resource_handles.h"

class MenuMusic {
public:
    static constexpr int kBankSize = 16;  // tracks 1..16; 16 is the select music

    // Reads the user-music configuration (writing it anew when missing) into userTrackLoop.
    void readUserTracks();
    // The sixteen tracks, streamed, with their loop starts; user tracks only when configured.
    void loadBank();
    // The menu track, started looping.
    void startMenuTrack();

    // The page that plays a number: the rule page previews play music, where 16 means none; the
    // sound test plays every track of the bank, 16 being the select music.
    enum class Use { RulePreview, SoundTest };

    // A music number as `use` plays it: a track restarted from its beginning (nothing for the rule
    // page's "none"), the menu track for random (left alone while it plays). The page's tracks are
    // stopped first.
    void play(int number, Use use);
    // Brings the menu track back, from its beginning, when a track had replaced it.
    void restoreMenuTrack();

    int isPlaying(int number) const { return isHeldSoundPlaying(track(number)); }
    const SoundRef& track(int number) const { return trackBank[number - 1]; }

    SoundRef menuBgm;
    std::array<SoundRef, kBankSize> trackBank;
    UserMusicValues userTrackLoop{};

private:
    void stopTracks(int last) const;
};

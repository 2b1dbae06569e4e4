// The procedural composer: turns a track description into a finished, loop-ready stereo mix.
#pragma once

#include "audio/dsp.h"
#include "audio/music_tracks.h"

namespace forge::audio {

// Composes and renders `plan`. The result's frames from loopFrame(plan.loopMs) to its end form the
// loop: its last frame flows into the loop start, and the intro's end matches it to the frame.
Stereo composeTrack(const TrackPlan& plan);

}  // namespace forge::audio

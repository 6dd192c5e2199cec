#pragma once

#include "foundation/Result.h"
#include "gl/Gl.h"

namespace tessaly {

// The software rasteriser records a frame's commands in memory of its own (about 40 kB for every
// change of texture between draws) and frees them only when it starts recording the next one, so
// a picture that stands still keeps its last frame's commands for as long as it stands. This
// waits for the frames drawn so far and starts one clear of a scratch one-pixel framebuffer in
// their place, which lets them go. The framebuffer and renderbuffer bound before are bound again:
// what is drawn or read afterwards is what it would have been.
Status releaseFinishedFrameCommands(Gl& gl);

} // namespace tessaly

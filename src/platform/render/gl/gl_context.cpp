/*
 * Hands out context serials counting up from 1, so 0 stays free to mean none.
 */
#include "platform/render/gl/gl_context.h"

namespace engine::gl {
namespace {

uint64_t gLive = 0;
uint64_t gNext = 1;

}  // namespace

uint64_t liveContext() {
    return gLive;
}

uint64_t beginContext() {
    gLive = gNext++;
    return gLive;
}

void endContext() {
    gLive = 0;
}

}  // namespace engine::gl

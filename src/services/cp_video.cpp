/*
 * Fills and shows a video panel for a promoted game, and opens that game's address on a tap. Play
 * stores the address that Clicked later reads, and Stop ends the video before hiding the panel.
 */
#include "services/cp_video.h"

#include "platform/anim/animation_events.h"
#include "platform/core/game_object.h"
#include "platform/net/opener.h"
#include "platform/net/video_player.h"
#include "platform/render/texture.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/raw_image.h"
#include "platform/widgets/text.h"

GLIMMET_REGISTER_COMPONENT(CPVideo, "CPVideo");
// The name in quotes is how the handler is looked up, so it must match the scene data.
GLIMMET_ANIMATION_EVENT(CPVideo, "Clicked", &CPVideo::Clicked);

void CPVideo::readFields(engine::FieldReader& r) {
    r("videoPlayer", videoPlayer);
    r("urlClicked", urlClicked);
    r("gameTitle", gameTitle);
    r("screen", screen);
}

void CPVideo::Play(const std::string& title, const std::string& urlVideo,
                   const std::string& clicked) {
    if (engine::Text* t = gameTitle.get()) t->setText(title);
    urlClicked = clicked;
    gameObject().setActive(true);
    gameObject().setAsLastSibling();
    // Without a player the panel still appears with its title and can be tapped.
    if (engine::VideoPlayer* p = videoPlayer.get()) {
        p->url = urlVideo;
        p->play();
        if (engine::RawImage* s = screen.get()) s->texture = p->texture();
    }
}

void CPVideo::Stop() {
    if (engine::VideoPlayer* p = videoPlayer.get()) p->stop();
    gameObject().setActive(false);
}

void CPVideo::Clicked() {
    if (!urlClicked.empty()) engine::Opener::open(urlClicked);
}

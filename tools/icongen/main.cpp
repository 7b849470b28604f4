// icongen: renders every shop item and ball from its template into the sprite atlases.
//
//   icongen DIR     writes DIR/tp1.png (items), DIR/tp2.png (balls) and one sprite
//                   description per icon under DIR/tp1/ and DIR/tp2/
//                   (DIR is content/resources/Sprites/Atlases)
#include <iostream>

#include "boot/boot_options.h"
#include "icon_renderer.h"
#include "platform/resources/resources.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: icongen DIR\n";
        return 2;
    }
    engine::Resources::setRoot(defaultContentDir() / "resources");
    IconRenderer renderer;
    std::string error;
    if (!renderer.open(error)) {
        std::cerr << "icongen: no OpenGL (" << error << ")\n";
        return 1;
    }
    for (const AtlasJob& job : shopAtlases()) {
        const engine::ImageData atlas = renderer.renderAtlas(job);
        if (!writeAtlas(job, atlas, argv[1], error)) {
            std::cerr << "icongen: " << error << "\n";
            return 1;
        }
        std::cout << "wrote " << job.name << " (" << job.icons.size() << " icons)\n";
    }
    return 0;
}

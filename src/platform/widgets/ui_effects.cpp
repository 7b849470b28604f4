/*
 * Parses outline and shadow blocks from a template and later turns them into the painter's style
 * values. Parsing fills a copy, which replaces the caller's effect only after a read without
 * failure, so a bad block leaves the earlier effect as it was.
 */
#include "platform/widgets/ui_effects.h"

#include "platform/render/painter2d.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/ui_field_names.h"
#include "platform/widgets/ui_geometry.h"

namespace engine {

void Shadow::readFields(FieldReader& r) {
    r("offset", offset);
    r("blur", blur);
    r("spread", spread);
    readColor(r, "color", color);
    if (blur < 0) r.fail(r.jsonPath() + "/blur", "must not be negative");
}

void Outline::readFields(FieldReader& r) {
    r("width", width);
    readColor(r, "color", color);
    if (width < 0) r.fail(r.jsonPath() + "/width", "must not be negative");
}

template <class Effect>
void readEffect(FieldReader& r, std::string_view key, std::optional<Effect>& out) {
    const nlohmann::json* v = r.take(key);
    if (!v || r.failed()) return;
    if (v->is_null()) {
        out.reset();
        return;
    }
    const std::string at = r.jsonPath() + "/" + std::string(key);
    if (!v->is_object()) return r.fail(at, "expected an object or null");
    // Starts from the effect already there, so a block giving only "blur" keeps the earlier offset
    // and colour.
    Effect effect = out.value_or(Effect{});
    FieldReader nested(*v, at, r.context());
    effect.readFields(nested);
    // Asked after readFields, so the keys left over are those the effect did not read.
    for (const std::string& unknown : nested.unusedKeys({}))
        return r.fail(at + "/" + unknown, "unknown key");
    if (!r.failed()) out = effect;
}

void addTextEffects(TextStyle& style, const std::optional<Outline>& outline,
                    const std::optional<Shadow>& shadow, const ElementState& state, float opacity) {
    const float px = state.pixelsPerUnit();
    // A width of 0 leaves the style's outline fields as they came in.
    if (outline && outline->width > 0) {
        style.outlineWidth = outline->width * px;
        style.outlineColour = state.shade(outline->color);
        style.outlineColour.a *= opacity;
    }
    if (shadow) {
        style.shadowColour = state.shade(shadow->color);
        style.shadowColour.a *= opacity;
        style.shadowOffset = shadow->offset * px;
        // Half the blur in pixels: blur 8 at 2 pixels per unit gives softness 8.
        style.shadowSoftness = shadow->blur * px * 0.5f;
        style.shadowSpread = shadow->spread * px;
    }
}

// The template's body is in this source file, so an effect type used elsewhere needs its
// instantiation here to link.
template void readEffect<Shadow>(FieldReader&, std::string_view, std::optional<Shadow>&);
template void readEffect<Outline>(FieldReader&, std::string_view, std::optional<Outline>&);

}  // namespace engine

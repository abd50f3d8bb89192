/*
 * Applies a paint number and a logo number to the materials of a model. The setters store a number
 * and call repaint, which works out body, second body part and logo again from the fields; other
 * code may equally set the fields and call repaint itself.
 */
#include "ui/vehical_skin_manager.hpp"

#include <algorithm>
#include <memory>

#include "engine/core/registration.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "flow/vehicle_paint.hpp"
#include "ui/clamp_index.hpp"

void VehicalSkinManager::start() { repaint(); }

// n is stored as given. repaint and paint bring it into range when they use it, so TextureNumer
// itself may lie outside TextureArray.
void VehicalSkinManager::ChangeColour(int n) {
    TextureNumer = n;
    repaint();
}

void VehicalSkinManager::ChangeLogo(int n) {
    logoNumber = n;
    repaint();
}

std::string VehicalSkinManager::paint() const {
    if (TextureArray.empty()) return {};
    int n = std::clamp(TextureNumer, 0, static_cast<int>(TextureArray.size()) - 1);
    return TextureArray[static_cast<size_t>(n)].path;
}

int VehicalSkinManager::paintModel(engine::SceneObject& root, const std::string& body,
                                   const std::string& paint) {
    return paintVehicleModel(root, body, paint);
}

void VehicalSkinManager::repaint() {
    if (!TextureArray.empty()) {
        int n = TextureNumer;
        if (n < 0 || n >= static_cast<int>(TextureArray.size()))
            n = clampIndex(runtime(), n, static_cast<int>(TextureArray.size()), "TextureNumer");
        paintModel(object(), Body, TextureArray[static_cast<size_t>(n)].path);
        if (!OtherBody.empty() && !OtherTextureArray.empty()) {
            // The second part follows the body's paint number within its own array, which may be
            // shorter: paint 4 with 3 entries there uses entry 2.
            int m = std::clamp(n, 0, static_cast<int>(OtherTextureArray.size()) - 1);
            paintModel(object(), OtherBody, OtherTextureArray[static_cast<size_t>(m)].path);
        }
    }
    paintLogo();
}

void VehicalSkinManager::paintLogo() {
    if (LogoBody.empty()) return;
    std::vector<engine::Renderer*> renderers;
    object().getComponentsInChildren(renderers, true);
    for (engine::Renderer* r : renderers) {
        engine::MaterialPtr m = r->sharedMaterial();
        // A logo is recognised by material path or by material name; setting the name to LogoBody
        // below lets the name test match that material.
        if (r->materialRef.path != LogoBody && !(m && m->name == LogoBody)) continue;
        engine::MaterialPtr own = r->material();
        own->name = LogoBody;
        // One fifth of the logo sheet per row; a negative row hides the logo.
        bool hidden = logoNumber < 0;
        own->textureScale = hidden ? engine::Vec2(0, 0) : engine::Vec2(1, 1);
        // Row 3 shifts the sheet by -0.6. A hidden logo keeps its old offset, and a later row of 0
        // or more restores the scale and enables the renderer again.
        if (!hidden) own->textureOffset = engine::Vec2(0, -0.2f * static_cast<float>(logoNumber));
        r->setEnabled(!hidden);
    }
}

void VehicalSkinManager::describe(engine::TypeBuilder<VehicalSkinManager>& b) {
    GW_FIELD(b, TextureArray);
    GW_FIELD(b, LogoTexure);
    GW_FIELD(b, OtherTextureArray);
    GW_FIELD(b, Body);
    GW_FIELD(b, LogoBody);
    GW_FIELD(b, OtherBody);
    GW_FIELD(b, TextureNumer);
    GW_FIELD(b, logoNumber);
    b.op("ChangeColour", &VehicalSkinManager::ChangeColour);
    b.op("ChangeLogo", &VehicalSkinManager::ChangeLogo);
}

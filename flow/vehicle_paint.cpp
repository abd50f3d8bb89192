/*
 * Repaints a model's body parts by swapping their material for one shared copy, leaving parts with
 * other materials alone and the loaded paint material unedited.
 */
#include "flow/vehicle_paint.hpp"

#include <memory>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"

int paintVehicleModel(engine::SceneObject& root, const std::string& body, const std::string& paint) {
    // Zero covers an empty name, no scene renderer and a paint that fails to load, as well as a
    // model with no matching part.
    if (body.empty() || paint.empty()) return 0;
    engine::SceneRenderer* scene = engine::sceneRendererOf(root.runtime());
    if (!scene) return 0;
    engine::MaterialPtr from = scene->materials().load(root.runtime(), paint);
    if (!from) return 0;
    std::vector<engine::Renderer*> renderers;
    root.getComponentsInChildren(renderers, true);
    engine::MaterialPtr coat;
    int painted = 0;
    for (engine::Renderer* r : renderers) {
        // A part drawn with the body material, or one painted before (its copy keeps the name).
        const engine::MaterialRef& ref = r->materialRef;
        engine::MaterialPtr now = r->sharedMaterial();
        bool isBody = ref.path == body || (now && now->name == body);
        if (!isBody) continue;
        if (!coat) {
            // Cloned from the first matching part, so its remaining material settings spread to
            // the later ones too.
            coat = now ? now->clone() : std::make_shared<engine::Material>();
            coat->name = body;
            coat->color = from->color;
            coat->mainTexture = from->mainTexture;
            // Emptied so the clone keeps no texture reference of the old body beside the paint's
            // mainTexture.
            coat->texture = {};
            coat->resolvedTexture.clear();
        }
        r->setSharedMaterial(coat);
        ++painted;
    }
    return painted;
}

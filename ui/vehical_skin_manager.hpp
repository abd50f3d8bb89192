#pragma once
// Paints the model it sits on: the body's colour from the chosen paint, the logo's row on its sheet.
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/material.hpp"

class VehicalSkinManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<VehicalSkinManager>& b);
    // Paints by material: each entry's colour and main texture go onto the body.
    std::vector<engine::MaterialRef> TextureArray;
    std::string LogoTexure;
    std::vector<engine::MaterialRef> OtherTextureArray;
    // Which materials of the model are the body, the logo and the second body part.
    std::string Body, LogoBody, OtherBody;
    int TextureNumer = 0;
    int logoNumber = 0;

    void start() override;
    void ChangeColour(int n);
    void ChangeLogo(int n);
    void repaint();
    // The paint material now on the body (empty when there is none).
    std::string paint() const;

    // Gives every renderer under `root` drawn with `body` one shared copy coloured like `paint`.
    static int paintModel(engine::SceneObject& root, const std::string& body, const std::string& paint);

  private:
    void paintLogo();
};

#pragma once
// What a fade tween drives. A drawable that can fade (an image, a text) derives from its component base
// and from Fadeable; the fade tween finds every Fadeable component on its target object.
namespace engine {

class Fadeable {
  public:
    virtual ~Fadeable() = default;
    virtual float alpha() const = 0;
    virtual void setAlpha(float a) = 0;
};

}  // namespace engine

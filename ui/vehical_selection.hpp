#pragma once
// The garage: the models of the chosen level's machine type, browsed left and right, with their ratings,
// paint, logo and price; locked models are bought with the menu coins.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

class VehicalSelectionManager;

class VehicalSelection : public engine::Component {
  public:
    struct Vehical {
        static void describe(engine::RecordBuilder<Vehical>& b);
        int vehicalNumber = 0;
        std::string VehicalName;
        float Topspeed = 0, Accerlation = 0, Handling = 0, Nitro = 0;
        std::string Price;
        bool isUnlocked = false;
        int vehicalColourNumber = 0;
        int vehicalLogoNumber = 0;
    };

    static void describe(engine::TypeBuilder<VehicalSelection>& b);
    engine::Ref<engine::SceneObject> Cam;
    std::vector<Vehical> FolkLifter, BigTruck, BullDozer, DumpTruck, Excavator, Truck, Mixer, Crane;
    std::vector<Vehical> currentVehical;
    engine::Ref<engine::SceneObject> TopSpeed, Accerlation, Handling, Nitro;
    engine::Ref<engine::Text> CarName;
    std::vector<engine::Ref<engine::SceneObject>> ShowroomJeeps, ShowroomCars;
    engine::Ref<engine::SceneObject> BuyButton, RaceButton, LockButton;
    engine::Ref<engine::Text> BuyPrice;

    void onEnable() override;
    void LeftClick();
    void RightClick();
    void BuyCar();
    void UpdateStatus(int val, std::vector<Vehical>& v);
    void setcarLockValue(std::vector<Vehical>& v, int i);
    void LoadVehicalByLevel();
    // The paint and logo buttons: repaint the showroom model; the choice keeps what is shown.
    void ChangeColour(int n);
    void ChangeLogo(int n);
    // The index of the model shown and the type row of the list.
    int shown() const { return i; }
    int type() const { return vType; }

  private:
    void SetBuyOrPlayButton(const Vehical& v);
    void setRating(engine::SceneObject* widget, int value);
    engine::Routine UpdateStateAnimation(engine::Ref<engine::Image> img, float amount);
    void remember();
    int price() const;
    int i = 0;
    int vType = 0;
    int vNumber = 0;
    bool isMoving = false;
    int list_ = -1;
    std::unordered_map<const engine::Image*, int> barRun_;  // latest run per bar
    engine::Ref<VehicalSelectionManager> VSM;
};

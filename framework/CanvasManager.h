#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/Base.h"
#include "framework/CanvasElement.h"

// Owner of a scene's screens. At scene start every screen below it, hidden
// ones included, is activated, subscribed to its events and hidden again,
// so any event can open any screen from the first frame on. When the scene
// unloads, every screen unsubscribes.
class CanvasManager : public Base {
public:
    explicit CanvasManager(std::string name = "CanvasManager") : Base(std::move(name)) {}

    std::vector<CanvasElement*> canvasElements;

    // Collects the screens and runs Activate / Subscribe / Deactivate on each,
    // in tree order. Scene builders call it once they are done; later calls
    // do nothing.
    void Setup();
    bool isSetUp() const { return setUp_; }

    void start() override;
    void onDestroy() override;

private:
    bool setUp_ = false;
    std::vector<std::weak_ptr<void>> alive_;  // one per canvasElements entry
};

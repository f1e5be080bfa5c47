// GUI descriptors (XML), built into widgets under a screen's root.
#include <memory>
#include <string>

#include "app/GameState.h"
#include "gui/GuiLoader.h"
#include "util/NamedTable.h"

namespace {

class FuzzScreen : public GameState {
public:
    const char *name() const override { return "fuzz"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text((const char *)data, size);
    FuzzScreen screen;
    std::unique_ptr<NamedTable> names(loadGuiFromText(text.c_str(), "fuzz", screen.guiRoot(), &screen));
    return 0;
}

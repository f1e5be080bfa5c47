// GPanel: a container with an optional (filled) panel frame.
#pragma once

#include "gui/GenericElement.h"

class GPanel : public GenericElement {
public:
    explicit GPanel(GuiOwner *owner);
};

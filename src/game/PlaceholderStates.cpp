/*
 * Draws each placeholder's registered name centred in white, when a default font exists.
 */
#include "PlaceholderStates.h"

#include "render/Font.h"
#include "render/ResourceQueue.h"

void PlaceholderState::draw()
{
    if (Font *font = defaultFont()) drawTextCentred(font, stateName_, 400.0f, 220.0f, 40.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

// GameState base: construction of the GUI root, the physics space and the
// plain node; text bindings; one-time initialisation; the event queue.
#include "app/GameState.h"

#include <chipmunk/chipmunk.h>

#include <cstdio>
#include <cstring>

#include "app/StateManager.h"
#include "gui/GenericElement.h"
#include "util/Language.h"
#include "util/Log.h"

GameState::GameState() : animPool_()
{
    guiRoot_ = new GenericElement(this);
    guiRoot_->name = "gui";
    guiRoot_->visible = true;
    guiRoot_->setSize(800.0f, 480.0f);
    // The pointer element stays hidden, so it never counts in hit tests.
    pointerElement_ = new GenericElement(this);
    pointerElement_->visible = false;
    guiRoot_->addChild(pointerElement_);

    space_ = cpSpaceNew();
    cpSpaceSetIterations(space_, 10);

    node_ = new RObject2D();
    node_->width = 64.0f;
    node_->height = 64.0f;
    node_->colour = Colour{1.0f, 1.0f, 1.0f};
    node_->alpha = 1.0f;
    node_->noOwnQuad = true;

    memset(events_, 0, sizeof(events_));
    memset(handled_, 0, sizeof(handled_));
}

GameState::~GameState()
{
    delete node_;
    delete guiRoot_;  // the whole tree, the pointer element included
    if (space_) cpSpaceFree(space_);
}

void GameState::resetPointerState()
{
    pointerCaptured_ = false;
    hoverElement_ = nullptr;
    focusElement_ = nullptr;
}

void GameState::bindText(const char *tag, std::string *target)
{
    if (!tag || !target || !*tag) return;
    // A caption follows one tag: binding it again moves it to the new tag.
    for (TextBinding &bound : textBindings_) {
        if (bound.target == target) {
            snprintf(bound.tag, sizeof(bound.tag), "%s", tag);
            return;
        }
    }
    TextBinding binding;
    snprintf(binding.tag, sizeof(binding.tag), "%s", tag);
    binding.target = target;
    textBindings_.push_back(binding);
}

void GameState::refreshTexts()
{
    for (TextBinding &binding : textBindings_) {
        const char *text = lookupTag(binding.tag);
        *binding.target = text ? text : "";
    }
}

void GameState::initialiseOnce()
{
    if (initialised_) return;
    clearEvents();
    create();
    readSettings();
    initialised_ = true;
}

bool GameState::pushEvent(const GSEvent &event)
{
    lockEvents();
    bool stored = eventCount_ < kEventQueueSize;
    if (stored) {
        events_[eventCount_] = event;
        handled_[eventCount_] = false;
        ++eventCount_;
    }
    unlockEvents();
    if (!stored) logError("Event queue overflow for state %s.", name());
    return stored;
}

// Delivers slot by slot, re-reading the count each time, so events posted
// during delivery (by a handler or by another thread) arrive in the same
// pass. The last count check and the reset happen under one lock, so an
// event posted by another thread is never cleared undelivered.
//
// A queue that filled up completely is delivered like any other: the 32
// events in it were accepted, and only posts beyond them were refused.
//
// A switch made by a handler delivers events again; the pass already
// running for this state then keeps the work, the nested call returns.
void GameState::deliverEvents(bool isCurrent)
{
    if (delivering_) return;
    lockEvents();
    int n = eventCount_;
    unlockEvents();
    if (n == 0) return;
    logInfo("Processing %d event(s) for state %s", n, name());
    delivering_ = true;
    for (int i = 0;; ++i) {
        lockEvents();
        if (i >= eventCount_) {
            eventCount_ = 0;
            unlockEvents();
            break;
        }
        bool deliver = !handled_[i];
        handled_[i] = true;
        GSEvent event = events_[i];
        unlockEvents();
        if (deliver) onEvent(event, isCurrent, 1);
    }
    delivering_ = false;
}

int GameState::eventCount() const
{
    lockEvents();
    int n = eventCount_;
    unlockEvents();
    return n;
}

void GameState::clearEvents()
{
    lockEvents();
    eventCount_ = 0;
    unlockEvents();
}

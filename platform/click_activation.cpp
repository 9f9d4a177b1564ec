/// @file The click that activates the window, told from an ordinary click.
#include "platform/click_activation.h"

// Sorts events into two queues: ready_, which next() empties in order, and held_, which starts
// filling with a mouse press while focused_ is false. A focus gain enters ready_ ahead of the held
// press it explains. expire() has to be called regularly, because take() does not check the
// deadline itself and a press whose focus never comes would stay held.
void ClickActivation::take(const PlatformEvent& event, uint32_t nowMs, bool buttonHeld)
{
    const bool gained = event.kind == PlatformEventKind::Activate && event.active;
    const bool lost = event.kind == PlatformEventKind::Activate && !event.active;
    if (gained)
    {
        PlatformEvent activation = event;
        activation.byClick = holding_ || buttonHeld;
        focused_ = true;
        ready_.push_back(activation);
        release();
        return;
    }
    if (lost)
    {
        // The held events are older than the loss, so they go out before it.
        release();
        focused_ = false;
        ready_.push_back(event);
        return;
    }
    if (holding_)
    {
        held_.push_back(event);
        return;
    }
    if (event.kind == PlatformEventKind::MouseDown && !focused_)
    {
        holding_ = true;
        deadline_ = nowMs + WAIT_MS;
        held_.push_back(event);
        return;
    }
    ready_.push_back(event);
}

void ClickActivation::expire(uint32_t nowMs)
{
    // Tick counts wrap after 49 days; the difference keeps its sign across the wrap.
    if (holding_ && static_cast<int32_t>(nowMs - deadline_) >= 0)
        release();
}

bool ClickActivation::next(PlatformEvent& event)
{
    if (ready_.empty())
        return false;
    event = ready_.front();
    ready_.pop_front();
    return true;
}

void ClickActivation::release()
{
    for (const PlatformEvent& e : held_)
        ready_.push_back(e);
    held_.clear();
    holding_ = false;
}

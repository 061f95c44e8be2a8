// What the user does to a ScriptedWindow: actions queued by the test, each
// performed as a real window would take it when a wait reaches it.

#include "ui/ControlRules.h"
#include "ui/scripted/ScriptedState.h"

namespace pf::ui {

namespace scripted {

// The same two kinds that performType accepts, performDelete lets keep the key, and moveFocusTo
// reports focus for.
bool takesText(ControlKind kind)
{
    return kind == ControlKind::Field || kind == ControlKind::Spin;
}

bool takesFocus(ControlKind kind)
{
    switch (kind) {
    case ControlKind::ListView:
    case ControlKind::Button:
    case ControlKind::ImageButton:
    case ControlKind::ColourSwatch:
    case ControlKind::DropDownList:
    case ControlKind::Field:
    case ControlKind::CheckBox:
    case ControlKind::Option:
    case ControlKind::Spin:
    case ControlKind::Slider:
        return true;
    default:
        return false;
    }
}

} // namespace scripted

using namespace pf::ui::scripted;

void ScriptedWindow::click(ControlId id)
{
    // Each queuing call only appends an Action; nothing happens until a wait reaches it. The
    // fields are kind, id, number, text, step and paths.
    m_actions.push_back({Action::Kind::Click, id, 0, {}, {}, {}});
}

void ScriptedWindow::clickRow(ControlId id, int row)
{
    m_actions.push_back({Action::Kind::ClickRow, id, row, {}, {}, {}});
}

void ScriptedWindow::selectRowByKey(ControlId id, int row)
{
    m_actions.push_back({Action::Kind::KeyRow, id, row, {}, {}, {}});
}

void ScriptedWindow::dropFiles(ControlId id, std::vector<std::string> paths)
{
    m_actions.push_back({Action::Kind::Drop, id, 0, {}, {}, std::move(paths)});
}

void ScriptedWindow::type(ControlId id, std::string text)
{
    m_actions.push_back({Action::Kind::Type, id, 0, std::move(text), {}, {}});
}

void ScriptedWindow::focus(ControlId id)
{
    m_actions.push_back({Action::Kind::Focus, id, 0, {}, {}, {}});
}

void ScriptedWindow::choose(ControlId id, int item)
{
    m_actions.push_back({Action::Kind::Choose, id, item, {}, {}, {}});
}

void ScriptedWindow::move(ControlId id, int value)
{
    m_actions.push_back({Action::Kind::Move, id, value, {}, {}, {}});
}

void ScriptedWindow::pressDelete()
{
    m_actions.push_back({Action::Kind::Delete, kNoControl, 0, {}, {}, {}});
}

void ScriptedWindow::requestClose()
{
    m_actions.push_back({Action::Kind::Close, kNoControl, 0, {}, {}, {}});
}

void ScriptedWindow::run(std::function<void(ScriptedWindow&)> step)
{
    m_actions.push_back({Action::Kind::Run, kNoControl, 0, {}, std::move(step), {}});
}

void ScriptedWindow::waitForIdle()
{
    m_actions.push_back({Action::Kind::Idle, kNoControl, 0, {}, {}, {}});
}

void ScriptedWindow::waitUntilShown(std::function<bool(const ScriptedWindow&)> seen)
{
    // seen is set apart from the braces because the six values given do not reach it.
    Action action{Action::Kind::Until, kNoControl, 0, {}, {}, {}};
    action.seen = std::move(seen);
    m_actions.push_back(std::move(action));
}

std::size_t ScriptedWindow::pendingActions() const
{
    // Counts actions not yet reached by a wait, Idle and Until markers included.
    return m_actions.size();
}

bool ScriptedWindow::reachable(const Control& control) const
{
    // A control is reachable only while the window is shown and enabled and the control is visible
    // and enabled.
    if (!m_shown || !m_enabled || !control.visible || !control.enabled)
        return false;
    // Each parent up the chain must be reachable too; a parent id that names no control makes the
    // child unreachable.
    if (control.parent != kNoControl) {
        const Control* parent = find(control.parent);
        return parent && reachable(*parent);
    }
    return true;
}

// Dropped actions are recorded for the test with their reason; actions without a control show
// kNoControl as their id.
void ScriptedWindow::dropAction(const Action& action, const char* reason)
{
    m_dropped.push_back("action on control " + std::to_string(action.id) + ": " + reason);
}

// Actions that need no control come first; the others are dropped, as a
// real click would be, when their control is missing or out of reach.
void ScriptedWindow::perform(Action& action)
{
    using Kind = Action::Kind;
    switch (action.kind) {
    case Kind::Run:
        // The step runs at once against this window, between other actions, so it sees the state
        // the earlier actions left.
        action.step(*this);
        return;
    // These do nothing when performed; takeAction holds them at the front of the queue.
    case Kind::Idle:
    case Kind::Until:
        return;
    case Kind::Close:
        performClose(action);
        return;
    case Kind::Delete:
        performDelete(action);
        return;
    default:
        break;
    }

    // Control actions are checked in this order: the control must exist, then be reachable.
    Control* control = find(action.id);
    if (!control) {
        dropAction(action, "no such control");
        return;
    }
    if (!reachable(*control)) {
        dropAction(action, "hidden or disabled");
        return;
    }
    switch (action.kind) {
    case Kind::Click:
        performClick(action, *control);
        return;
    case Kind::ClickRow:
        performClickRow(action, *control);
        return;
    case Kind::KeyRow:
        performKeyRow(action, *control);
        return;
    case Kind::Drop:
        performDrop(action, *control);
        return;
    case Kind::Type:
        performType(action, *control);
        return;
    case Kind::Focus:
        performFocus(action, *control);
        return;
    case Kind::Choose:
        performChoose(action, *control);
        return;
    case Kind::Move:
        performMove(action, *control);
        return;
    default:
        return;
    }
}

void ScriptedWindow::moveFocusTo(ControlId id)
{
    // The focus change is worked out before changeFocus, which updates m_focus.
    const bool changed = m_focus != id;
    changeFocus(id);
    // Only fields and spins report FocusGained, and only when the focus really moves; callers pass
    // reachable controls, so find does not return null here.
    if (changed && takesText(find(id)->kind))
        m_events.push_back(Event::onControl(id, ControlEventType::FocusGained));
}

void ScriptedWindow::changeFocus(ControlId id)
{
    if (m_focus == id)
        return;
    // A spin left with a text that is not its value (emptied, say) shows
    // its value again, as the value is what the program reads.
    if (Control* left = find(m_focus); left && left->kind == ControlKind::Spin)
        left->text = std::to_string(left->value);
    m_focus = id;
}

void ScriptedWindow::performClose(const Action& action)
{
    // A close request reaches the program only while the window is shown and enabled.
    if (m_shown && m_enabled)
        m_events.push_back(Event::closeRequest());
    else
        dropAction(action, "the window cannot take a close request now");
}

void ScriptedWindow::performDelete(const Action& action)
{
    if (!m_shown || !m_enabled) {
        dropAction(action, "the window takes no keys now");
        return;
    }
    // A focused field or spin keeps the key for its text, so no shortcut is sent and the action is
    // not recorded as dropped.
    if (const Control* focused = find(m_focus); focused && takesText(focused->kind))
        return; // the key edits the focused text
    // Without the Delete shortcut the key does nothing and is not recorded either.
    if (m_deleteShortcut)
        m_events.push_back(Event::shortcut());
}

void ScriptedWindow::performClick(const Action& action, Control& control)
{
    switch (control.kind) {
    case ControlKind::Button:
    case ControlKind::ImageButton:
    case ControlKind::ColourSwatch:
        // Clicks move the focus without FocusGained, since buttons take no text.
        changeFocus(action.id);
        m_events.push_back(Event::onControl(action.id));
        return;
    case ControlKind::CheckBox:
        changeFocus(action.id);
        // The check box flips before the event is queued, so the program reads the new state.
        control.checked = !control.checked;
        m_events.push_back(Event::onControl(action.id));
        return;
    case ControlKind::Option:
        changeFocus(action.id);
        checkOption(action.id);
        m_events.push_back(Event::onControl(action.id));
        return;
    case ControlKind::ListView:
        // A click on a list view itself is a row click with row -1.
        performClickRow({Action::Kind::ClickRow, action.id, -1, {}, {}, {}}, control);
        return;
    case ControlKind::Field:
    case ControlKind::Spin:
        // A click on a field or spin only gives it the focus; no Command event follows.
        moveFocusTo(action.id);
        return;
    case ControlKind::DropDownList:
        dropAction(action, "a drop-down list is chosen from with choose()");
        return;
    default:
        return; // pictures, texts and frames take no clicks
    }
}

void ScriptedWindow::performClickRow(const Action& action, Control& control)
{
    if (control.kind != ControlKind::ListView) {
        dropAction(action, "not a list view");
        return;
    }
    changeFocus(action.id);
    // The selection is whatever indexOrNone makes of the row, given the row count.
    control.selected = indexOrNone(action.number, static_cast<int>(control.rows.size()));
    // Row clicks report LeftClick; a row chosen by key in performKeyRow reports a plain control
    // event.
    m_events.push_back(Event::onControl(action.id, ControlEventType::LeftClick));
}

void ScriptedWindow::performKeyRow(const Action& action, Control& control)
{
    // Unlike a click, a key choice must name an existing row, from 0 to the row count minus 1.
    if (control.kind != ControlKind::ListView || action.number < 0 ||
        action.number >= static_cast<int>(control.rows.size())) {
        dropAction(action, "not a row of a list view");
        return;
    }
    changeFocus(action.id);
    control.selected = action.number;
    m_events.push_back(Event::onControl(action.id));
}

void ScriptedWindow::performDrop(const Action& action, Control& control)
{
    if (control.kind != ControlKind::ListView) {
        dropAction(action, "takes no drops");
        return;
    }
    // A drop changes neither the focus nor the selection.
    m_events.push_back(Event::filesDropped(action.id, action.paths));
}

void ScriptedWindow::performType(const Action& action, Control& control)
{
    // Read-only fields and spins refuse typing like any kind that takes no text.
    if (!takesText(control.kind) || hasStyle(control.style, ControlStyle::ReadOnly)) {
        dropAction(action, "takes no typing");
        return;
    }
    // Focus comes first, so FocusGained is queued before the control's event.
    moveFocusTo(action.id);
    // The typed text replaces the whole text rather than adding to it.
    setText(action.id, action.text);
    m_events.push_back(Event::onControl(action.id));
}

void ScriptedWindow::performFocus(const Action& action, Control& control)
{
    if (!takesFocus(control.kind)) {
        dropAction(action, "takes no focus");
        return;
    }
    moveFocusTo(action.id);
}

void ScriptedWindow::performChoose(const Action& action, Control& control)
{
    // Only a drop-down list, and only an item number that indexOrNone does not turn negative.
    if (control.kind != ControlKind::DropDownList ||
        indexOrNone(action.number, static_cast<int>(control.items.size())) < 0) {
        dropAction(action, "no such item to choose");
        return;
    }
    changeFocus(action.id);
    control.selected = action.number;
    m_events.push_back(Event::onControl(action.id));
}

void ScriptedWindow::performMove(const Action& action, Control& control)
{
    if (control.kind != ControlKind::Spin && control.kind != ControlKind::Slider) {
        dropAction(action, "neither a spin nor a slider");
        return;
    }
    // The value is held to the control's range, and the focus stays where it was.
    control.value = clampToRange(action.number, control.minimum, control.maximum);
    // A spin's text is rewritten to match its new value.
    if (control.kind == ControlKind::Spin)
        control.text = std::to_string(control.value);
    m_events.push_back(Event::onControl(action.id));
}

// Queued events always come first; each action performed may add events, which the next pass of
// the loop returns.
std::optional<Event> ScriptedWindow::takeAction(bool blocking)
{
    for (;;) {
        if (!m_events.empty()) {
            Event event = m_events.front();
            m_events.pop_front();
            return event;
        }
        if (m_actions.empty())
            return std::nullopt;
        // A timed wait stops at an Idle marker and leaves it queued; a blocking wait performs it
        // and moves past.
        if (m_actions.front().kind == Action::Kind::Idle && !blocking)
            return std::nullopt;
        // A timed wait stops at an Until whose condition is not met yet; a blocking wait records
        // it as dropped, then passes it.
        if (m_actions.front().kind == Action::Kind::Until && !m_actions.front().seen(*this)) {
            if (!blocking)
                return std::nullopt;
            dropAction(m_actions.front(), "what it waited for was never shown");
        }
        // Example: with Click, Idle, Type queued, a timed wait returns the click's event, the next
        // timed wait returns nothing, and a blocking wait passes Idle and performs Type.
        Action action = std::move(m_actions.front());
        m_actions.pop_front();
        perform(action);
    }
}

Event ScriptedWindow::waitEvent()
{
    if (auto event = takeAction(true))
        return *event;
    // With the script used up, a blocking wait answers with a close request, so the program's loop
    // can end; m_scriptEnded notes that this happened.
    m_scriptEnded = true;
    return Event::closeRequest();
}

std::optional<Event> ScriptedWindow::waitEvent(std::chrono::milliseconds timeout)
{
    if (auto event = takeAction(false))
        return event;
    // When nothing is pending, the wait sleeps for up to timeout, or until wake() has set m_woken.
    std::unique_lock lock(m_wakeMutex);
    // A zero or negative timeout returns at once without sleeping.
    if (timeout.count() > 0)
        m_wakeSignal.wait_for(lock, timeout, [this] { return m_woken; });
    // Clearing the flag means one wake ends one timed wait; a wake that comes before a wait ends
    // the next one at once.
    m_woken = false;
    return std::nullopt;
}

void ScriptedWindow::wake()
{
    {
        // The flag is set under the lock, so the waiting predicate cannot miss it between its
        // check and its sleep.
        std::lock_guard lock(m_wakeMutex);
        m_woken = true;
    }
    m_wakeSignal.notify_all();
}

} // namespace pf::ui

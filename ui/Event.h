#pragma once
// What the window's waits deliver.

#include "ui/Control.h"

#include <string>
#include <utility>
#include <vector>

namespace pf::ui {

enum class EventType {
    CloseRequest, // the user asked to close the window; the window stays until destroyed
    Control,      // something happened to a control: see ControlEventType
    Shortcut,     // the Delete key, while the Delete shortcut is on
};

enum class ControlEventType {
    // The control's own action: a button pressed, a check box toggled, an
    // option chosen, a drop-down item chosen, a spin or slider moved, a
    // field's text edited, a list row chosen with the keyboard.
    Command,
    // A single click with the left mouse button on a list view, on a row or on
    // its empty part; the selection has already followed the click.
    LeftClick,
    // A field or a spin took the keyboard focus (by mouse or by Tab). Other
    // kinds report no focus events.
    FocusGained,
    // Files or folders were dropped on a list view from the desktop; the
    // event carries their absolute paths. Other kinds take no drops.
    FilesDropped,
};

struct Event {
    EventType type = EventType::CloseRequest;
    ControlId control = kNoControl; // Control events only
    ControlEventType controlType = ControlEventType::Command;
    std::vector<std::string> paths; // FilesDropped only

    static Event closeRequest() { return {}; }
    static Event shortcut()
    {
        return {EventType::Shortcut, kNoControl, ControlEventType::Command, {}};
    }
    static Event onControl(ControlId id, ControlEventType type = ControlEventType::Command)
    {
        return {EventType::Control, id, type, {}};
    }
    static Event filesDropped(ControlId id, std::vector<std::string> dropped)
    {
        return {EventType::Control, id, ControlEventType::FilesDropped, std::move(dropped)};
    }
    bool isControl(ControlId id) const { return type == EventType::Control && control == id; }
    friend bool operator==(const Event&, const Event&) = default;
};

} // namespace pf::ui

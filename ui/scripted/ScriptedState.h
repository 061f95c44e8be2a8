#pragma once
// The state behind ScriptedWindow, shared by its source files:
// ScriptedWindow.cpp (the window and its controls), ScriptedUser.cpp (what
// the user does, and the waits that deliver it) and ScriptedDialogs.cpp (the
// dialogs' queued answers). Private to ui/scripted/.

#include "ui/scripted/ScriptedWindow.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pf::ui {

struct ScriptedWindow::Control {
    ControlKind kind = ControlKind::Text;
    ControlStyle style = ControlStyle::None;
    ControlId parent = kNoControl;
    Rect bounds;
    bool enabled = true;
    bool visible = true;
    std::string text;
    bool checked = false;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    int selected = -1;
    std::vector<std::string> items;
    std::vector<ListColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> rowTooltips; // one per row
    imaging::Image picture;
    imaging::Rgb swatch{255, 255, 255};
    std::string tooltip;
    std::string hint;
    Font font = defaultControlFont();
    int optionGroup = 0;
    std::uint64_t order = 0;
};

struct ScriptedWindow::Action {
    enum class Kind {
        Click,
        ClickRow,
        KeyRow,
        Drop,
        Type,
        Focus,
        Choose,
        Move,
        Delete,
        Close,
        Run,
        Idle,
        Until
    };
    Kind kind = Kind::Click;
    ControlId id = kNoControl;
    int number = 0;
    std::string text;
    std::function<void(ScriptedWindow&)> step;
    std::vector<std::string> paths;
    std::function<bool(const ScriptedWindow&)> seen = nullptr; // Until
};

namespace scripted {

// Field and Spin: the kinds whose text the user types, and that keep the
// Delete key for their text while they hold the focus.
bool takesText(ControlKind kind);
// The kinds that can hold the keyboard focus.
bool takesFocus(ControlKind kind);

} // namespace scripted

} // namespace pf::ui

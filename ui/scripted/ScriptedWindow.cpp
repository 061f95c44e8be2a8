/*
 * Implements the control-state side of the scripted window: each control lives in a map keyed by
 * its id, and every accessor looks it up with find(), so an unknown id gives a default value and a
 * setter on it does nothing. createControl() checks the spec, replaces any control already under
 * that id, and stamps the new one with a creation counter that controls() later sorts by. Option
 * buttons share a group from m_optionGroups, and checking one unchecks the rest of that group.
 * Focus is held in m_focus and is cleared or moved when its control is destroyed or hidden.
 */
#include "ui/scripted/ScriptedWindow.h"

#include "ui/ControlRules.h"
#include "ui/TextRules.h"
#include "ui/scripted/ScriptedState.h"

#include <algorithm>

namespace pf::ui {

// The client area always starts at the origin; only its size comes from the caller.
ScriptedWindow::ScriptedWindow(std::string title, int clientWidth, int clientHeight)
    : m_title(std::move(title)), m_clientArea{0, 0, clientWidth, clientHeight}
{
}

ScriptedWindow::~ScriptedWindow() = default;

// ---- Read-back --------------------------------------------------------------

std::optional<ControlKind> ScriptedWindow::kind(ControlId id) const
{
    const Control* control = find(id);
    // An unknown id gives nullopt, so callers can tell a missing control from any real kind;
    // createControl relies on this for the parent.
    return control ? std::optional(control->kind) : std::nullopt;
}

ControlStyle ScriptedWindow::style(ControlId id) const
{
    const Control* control = find(id);
    return control ? control->style : ControlStyle::None;
}

const imaging::Image* ScriptedWindow::picture(ControlId id) const
{
    const Control* control = find(id);
    // An empty picture counts as no picture, so this returns nullptr both for a missing control
    // and for one never given a picture.
    return control && !control->picture.empty() ? &control->picture : nullptr;
}

std::vector<ControlId> ScriptedWindow::controls() const
{
    // m_controls iterates by id, so the controls are re-sorted by their creation stamp. For
    // example, creating id 5 and then id 2 stamps them 1 and 2, and the result is {5, 2}. Stamps
    // never repeat, so ids never decide the order.
    std::vector<std::pair<std::uint64_t, ControlId>> ordered;
    for (const auto& [id, control] : m_controls)
        ordered.emplace_back(control->order, id);
    std::sort(ordered.begin(), ordered.end());
    std::vector<ControlId> ids;
    for (const auto& entry : ordered)
        ids.push_back(entry.second);
    return ids;
}

std::vector<ListColumn> ScriptedWindow::columns(ControlId id) const
{
    const Control* control = find(id);
    return control ? control->columns : std::vector<ListColumn>{};
}

std::vector<std::string> ScriptedWindow::items(ControlId id) const
{
    const Control* control = find(id);
    return control ? control->items : std::vector<std::string>{};
}

// ---- The window -------------------------------------------------------------

void ScriptedWindow::show()
{
    m_shown = true;
}
bool ScriptedWindow::isShown() const
{
    return m_shown;
}
std::string ScriptedWindow::title() const
{
    return m_title;
}
void ScriptedWindow::setTitle(std::string_view title)
{
    m_title = std::string(title);
}
void ScriptedWindow::setDesktopIdentity(std::string_view windowClass,
                                        const std::vector<imaging::Image>& icons)
{
    m_windowClass = std::string(windowClass);
    // Each call replaces the earlier icon list rather than adding to it; only the sizes are kept.
    m_iconSizes.clear();
    for (const imaging::Image& icon : icons)
        m_iconSizes.emplace_back(icon.width(), icon.height());
}

Rect ScriptedWindow::clientArea() const
{
    return m_clientArea;
}
void ScriptedWindow::setWindowEnabled(bool enabled)
{
    m_enabled = enabled;
}
bool ScriptedWindow::isWindowEnabled() const
{
    return m_enabled;
}
void ScriptedWindow::raise() {}

void ScriptedWindow::showPictureFor(const imaging::Image& picture,
                                    std::chrono::milliseconds duration)
{
    // Time does not pass here; what the user sees is only recorded.
    m_picturesShown.push_back({picture.width(), picture.height(), duration});
    // Afterwards the window is enabled, whatever setWindowEnabled set before.
    m_enabled = true;
}

// ---- Controls ---------------------------------------------------------------

ScriptedWindow::Control* ScriptedWindow::find(ControlId id)
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.get();
}

const ScriptedWindow::Control* ScriptedWindow::find(ControlId id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.get();
}

Status ScriptedWindow::createControl(ControlId id, const ControlSpec& controlSpec)
{
    // The parent's kind is nullopt when the parent does not exist, and checkNewControl decides
    // whether that is allowed. A rejected spec returns before anything changes.
    if (Status allowed = checkNewControl(id, controlSpec, kind(controlSpec.parent)); !allowed)
        return allowed;
    // Reusing an id first removes the old control together with all its descendants, and clears
    // the focus if it was there.
    destroyControl(id);

    auto control = std::make_unique<Control>();
    control->kind = controlSpec.kind;
    control->style = controlSpec.style;
    control->parent = controlSpec.parent;
    control->bounds = controlSpec.bounds;
    // Multi-line text is stored with CR LF breaks for any kind that has the style; setText
    // converts only for fields.
    control->text = hasStyle(controlSpec.style, ControlStyle::MultiLine)
                        ? withCrLfBreaks(controlSpec.text)
                        : controlSpec.text;
    control->minimum = controlSpec.minimum;
    control->maximum = controlSpec.maximum;
    control->value = firstValue(controlSpec);
    // A spin's text always starts as its value's text, and the spec's text is ignored.
    if (controlSpec.kind == ControlKind::Spin)
        control->text = std::to_string(control->value);
    control->items = controlSpec.items;
    control->columns = controlSpec.columns;
    if (controlSpec.kind == ControlKind::Field)
        control->hint = controlSpec.hint;
    // The starting selection is the spec's value checked against the item count by indexOrNone.
    if (controlSpec.kind == ControlKind::DropDownList)
        control->selected =
            indexOrNone(controlSpec.value, static_cast<int>(controlSpec.items.size()));
    // The stamp is pre-incremented, so the first control gets 1. The counter is never reset, so a
    // re-created id moves to the end of controls().
    control->order = ++m_creationCounter;
    // The group must be set before the setChecked call below, because checkOption compares groups.
    if (controlSpec.kind == ControlKind::Option)
        control->optionGroup = m_optionGroups.groupOfNewOption(controlSpec.style);
    // The control is stored before setChecked, which finds it through the map.
    m_controls[id] = std::move(control);
    if ((controlSpec.kind == ControlKind::CheckBox || controlSpec.kind == ControlKind::Option) &&
        controlSpec.checked)
        setChecked(id, true);
    return {};
}

// Children are collected first and removed afterwards, because erasing from m_controls while
// iterating it would invalidate the loop. Each recursive call removes its own children in turn, so
// the whole subtree goes.
void ScriptedWindow::destroyControl(ControlId id)
{
    if (!find(id))
        return;
    std::vector<ControlId> children;
    for (const auto& [childId, child] : m_controls)
        if (child->parent == id)
            children.push_back(childId);
    for (ControlId child : children)
        destroyControl(child);
    m_controls.erase(id);
    if (m_focus == id)
        m_focus = kNoControl;
}

bool ScriptedWindow::hasControl(ControlId id) const
{
    return find(id) != nullptr;
}

Rect ScriptedWindow::bounds(ControlId id) const
{
    const Control* control = find(id);
    if (!control)
        return {};
    Rect rect = control->bounds;
    // An Image that shows a picture reports the picture's size instead of the bounds it was
    // created with.
    if (control->kind == ControlKind::Image && !control->picture.empty()) {
        rect.width = control->picture.width();
        rect.height = control->picture.height();
    }
    return rect;
}

void ScriptedWindow::setEnabled(ControlId id, bool enabled)
{
    if (Control* control = find(id))
        control->enabled = enabled;
}

bool ScriptedWindow::isEnabled(ControlId id) const
{
    const Control* control = find(id);
    return control && control->enabled;
}

void ScriptedWindow::setVisible(ControlId id, bool visible)
{
    if (Control* control = find(id)) {
        control->visible = visible;
        // Hiding the focused control moves the focus to none through changeFocus, so its
        // leave-focus handling still runs.
        if (!visible && m_focus == id)
            changeFocus(kNoControl);
    }
}

bool ScriptedWindow::isVisible(ControlId id) const
{
    const Control* control = find(id);
    return control && control->visible;
}

void ScriptedWindow::setText(ControlId id, std::string_view text)
{
    Control* control = find(id);
    // A drop-down list's text is always its selected item, so setting text on it is ignored.
    if (!control || control->kind == ControlKind::DropDownList)
        return;
    if (control->kind == ControlKind::Field && hasStyle(control->style, ControlStyle::MultiLine))
        control->text = withCrLfBreaks(text);
    else
        control->text = std::string(text);
    // The spin's value is derived from the raw text, its old value and its range by
    // spinValueAfterText. The stored text is kept as typed and is not reformatted.
    if (control->kind == ControlKind::Spin)
        control->value =
            spinValueAfterText(text, control->value, control->minimum, control->maximum);
}

std::string ScriptedWindow::text(ControlId id) const
{
    const Control* control = find(id);
    if (!control)
        return {};
    if (control->kind == ControlKind::DropDownList)
        return control->selected >= 0 ? control->items[static_cast<std::size_t>(control->selected)]
                                      : std::string();
    return control->text;
}

// chosen is dereferenced without a check, so the id must exist; setChecked and createControl
// ensure this. Every Option in the same group, under any parent, ends up checked only if it is the
// chosen one.
void ScriptedWindow::checkOption(ControlId id)
{
    Control* chosen = find(id);
    for (auto& [otherId, other] : m_controls)
        if (other->kind == ControlKind::Option && other->optionGroup == chosen->optionGroup)
            other->checked = otherId == id;
}

void ScriptedWindow::setChecked(ControlId id, bool checked)
{
    Control* control = find(id);
    if (!control)
        return;
    if (control->kind == ControlKind::CheckBox)
        control->checked = checked;
    else if (control->kind == ControlKind::Option) {
        // Unchecking an option touches only that option, so a group can end up with none checked.
        if (checked)
            checkOption(id);
        else
            control->checked = false;
    }
}

bool ScriptedWindow::isChecked(ControlId id) const
{
    const Control* control = find(id);
    return control && control->checked;
}

void ScriptedWindow::setValue(ControlId id, int value)
{
    Control* control = find(id);
    if (control && hasRange(control->kind))
        control->value = clampToRange(value, control->minimum, control->maximum);
}

int ScriptedWindow::value(ControlId id) const
{
    const Control* control = find(id);
    return control && hasRange(control->kind) ? control->value : 0;
}

void ScriptedWindow::setRange(ControlId id, int minimum, int maximum)
{
    Control* control = find(id);
    // An inverted range is ignored entirely; minimum equal to maximum is allowed.
    if (!control || !hasRange(control->kind) || maximum < minimum)
        return;
    control->minimum = minimum;
    control->maximum = maximum;
    // The current value is pulled into the new range. For example, a value of 50 becomes 10 after
    // setRange(0, 10).
    control->value = clampToRange(control->value, minimum, maximum);
}

std::pair<int, int> ScriptedWindow::range(ControlId id) const
{
    const Control* control = find(id);
    if (!control || !hasRange(control->kind))
        return {0, 0};
    return {control->minimum, control->maximum};
}

void ScriptedWindow::setSelectedIndex(ControlId id, int index)
{
    Control* control = find(id);
    if (!control)
        return;
    const int count = itemCount(id);
    if (control->kind == ControlKind::DropDownList || control->kind == ControlKind::ListView)
        control->selected = indexOrNone(index, count);
}

int ScriptedWindow::selectedIndex(ControlId id) const
{
    const Control* control = find(id);
    return control ? control->selected : -1;
}

int ScriptedWindow::itemCount(ControlId id) const
{
    const Control* control = find(id);
    if (!control)
        return 0;
    if (control->kind == ControlKind::DropDownList)
        return static_cast<int>(control->items.size());
    if (control->kind == ControlKind::ListView)
        return static_cast<int>(control->rows.size());
    return 0;
}

int ScriptedWindow::addRow(ControlId id, const std::vector<std::string>& cells)
{
    Control* control = find(id);
    if (!control || control->kind != ControlKind::ListView)
        return -1;
    // Each row always has one cell per column. With 3 columns, cells {"a"} give {"a", "", ""}, and
    // extra cells are dropped.
    std::vector<std::string> row(control->columns.size());
    for (std::size_t i = 0; i < row.size() && i < cells.size(); ++i)
        row[i] = cells[i];
    control->rows.push_back(std::move(row));
    // rowTooltips always stays the same length as rows, so a row index is valid in both.
    control->rowTooltips.emplace_back();
    // Returns the new row's index, which is the last one.
    return static_cast<int>(control->rows.size()) - 1;
}

void ScriptedWindow::setCell(ControlId id, int row, int column, std::string_view text)
{
    Control* control = find(id);
    if (!control || control->kind != ControlKind::ListView || row < 0 ||
        row >= static_cast<int>(control->rows.size()) || column < 0 ||
        column >= static_cast<int>(control->columns.size()))
        return;
    control->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

std::string ScriptedWindow::cell(ControlId id, int row, int column) const
{
    const Control* control = find(id);
    if (!control || control->kind != ControlKind::ListView || row < 0 ||
        row >= static_cast<int>(control->rows.size()) || column < 0 ||
        column >= static_cast<int>(control->columns.size()))
        return {};
    return control->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ScriptedWindow::removeRow(ControlId id, int row)
{
    Control* control = find(id);
    if (!control || control->kind != ControlKind::ListView || row < 0 ||
        row >= static_cast<int>(control->rows.size()))
        return;
    // The row and its tooltip are removed together to keep the two lists aligned.
    control->rows.erase(control->rows.begin() + row);
    control->rowTooltips.erase(control->rowTooltips.begin() + row);
    // The selection follows its row. For example, with row 4 selected, removing row 2 leaves row 3
    // selected, and removing row 4 leaves no selection.
    if (control->selected == row)
        control->selected = -1;
    else if (control->selected > row)
        --control->selected;
}

void ScriptedWindow::clearRows(ControlId id)
{
    Control* control = find(id);
    if (!control || control->kind != ControlKind::ListView)
        return;
    control->rows.clear();
    control->rowTooltips.clear();
    // Clearing the rows also clears the selection, since no index can be valid afterwards.
    control->selected = -1;
}

void ScriptedWindow::setRowTooltip(ControlId id, int row, std::string_view text)
{
    Control* control = find(id);
    if (!control || control->kind != ControlKind::ListView || row < 0 ||
        row >= static_cast<int>(control->rows.size()))
        return;
    control->rowTooltips[static_cast<std::size_t>(row)] = text;
}

std::string ScriptedWindow::rowTooltip(ControlId id, int row) const
{
    const Control* control = find(id);
    if (!control || control->kind != ControlKind::ListView || row < 0 ||
        row >= static_cast<int>(control->rows.size()))
        return {};
    return control->rowTooltips[static_cast<std::size_t>(row)];
}

void ScriptedWindow::setPicture(ControlId id, const imaging::Image& picture)
{
    Control* control = find(id);
    if (control &&
        (control->kind == ControlKind::Image || control->kind == ControlKind::ImageButton))
        control->picture = picture.clone();
}

void ScriptedWindow::setSwatchColour(ControlId id, imaging::Rgb colour)
{
    Control* control = find(id);
    if (control && control->kind == ControlKind::ColourSwatch)
        control->swatch = colour;
}

imaging::Rgb ScriptedWindow::swatchColour(ControlId id) const
{
    const Control* control = find(id);
    // Kinds other than a swatch read as a default-constructed colour.
    return control && control->kind == ControlKind::ColourSwatch ? control->swatch : imaging::Rgb{};
}

void ScriptedWindow::setTooltip(ControlId id, std::string_view text)
{
    if (Control* control = find(id))
        control->tooltip = std::string(text);
}

std::string ScriptedWindow::tooltip(ControlId id) const
{
    const Control* control = find(id);
    return control ? control->tooltip : std::string();
}

std::string ScriptedWindow::hint(ControlId id) const
{
    const Control* control = find(id);
    return control ? control->hint : std::string();
}

void ScriptedWindow::setFont(ControlId id, const Font& font)
{
    if (Control* control = find(id))
        control->font = font;
}

Font ScriptedWindow::font(ControlId id) const
{
    const Control* control = find(id);
    return control ? control->font : Font{};
}

ControlId ScriptedWindow::focusedControl() const
{
    // Reports no control when m_focus does not name an existing control.
    return find(m_focus) ? m_focus : kNoControl;
}

void ScriptedWindow::setFocus(ControlId id)
{
    const Control* control = find(id);
    // The request is silently ignored unless the kind takes focus and the control is visible and
    // enabled; whether the window itself is enabled is not checked.
    if (control && scripted::takesFocus(control->kind) && control->visible && control->enabled)
        changeFocus(id);
}

void ScriptedWindow::setDeleteShortcut(bool on)
{
    // Only a flag is stored here; pressDelete decides from it whether a Shortcut event is made.
    m_deleteShortcut = on;
}
bool ScriptedWindow::deleteShortcut() const
{
    return m_deleteShortcut;
}

} // namespace pf::ui

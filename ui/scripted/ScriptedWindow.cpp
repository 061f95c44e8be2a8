#include "ui/scripted/ScriptedWindow.h"

#include "common/DesktopOpener.h"
#include "ui/TextRules.h"

#include <algorithm>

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
    imaging::Image picture;
    imaging::Rgb swatch{255, 255, 255};
    std::string tooltip;
    Font font = defaultControlFont();
    int optionGroup = 0;
    std::uint64_t order = 0;
};

struct ScriptedWindow::Action {
    enum class Kind { Click, ClickRow, Type, Focus, Choose, Move, Delete, Close, Run, Idle };
    Kind kind = Kind::Click;
    ControlId id = kNoControl;
    int number = 0;
    std::string text;
    std::function<void(ScriptedWindow&)> step;
};

namespace {

bool hasRange(ControlKind kind)
{
    return kind == ControlKind::Spin || kind == ControlKind::Slider ||
           kind == ControlKind::ProgressBar;
}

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

const char* dialogKindName(ScriptedWindow::DialogKind kind)
{
    switch (kind) {
    case ScriptedWindow::DialogKind::Folder:
        return "folder";
    case ScriptedWindow::DialogKind::Files:
        return "files";
    case ScriptedWindow::DialogKind::File:
        return "file";
    case ScriptedWindow::DialogKind::Colour:
        return "colour";
    }
    return "dialog";
}

// Takes the next queued answer, or records that none was there.
template <typename T>
std::optional<T> nextAnswer(std::deque<T>& answers, std::vector<std::string>& unanswered,
                            const char* kind, std::string_view title)
{
    if (answers.empty()) {
        unanswered.push_back(std::string(kind) + ": " + std::string(title));
        return std::nullopt;
    }
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

ScriptedWindow::ScriptedWindow(std::string title, int clientWidth, int clientHeight)
    : m_title(std::move(title)), m_clientArea{0, 0, clientWidth, clientHeight}
{
}

ScriptedWindow::~ScriptedWindow() = default;

// ---- Queued actions and answers -------------------------------------------

void ScriptedWindow::click(ControlId id)
{
    m_actions.push_back({Action::Kind::Click, id, 0, {}, {}});
}

void ScriptedWindow::clickRow(ControlId id, int row)
{
    m_actions.push_back({Action::Kind::ClickRow, id, row, {}, {}});
}

void ScriptedWindow::type(ControlId id, std::string text)
{
    m_actions.push_back({Action::Kind::Type, id, 0, std::move(text), {}});
}

void ScriptedWindow::focus(ControlId id)
{
    m_actions.push_back({Action::Kind::Focus, id, 0, {}, {}});
}

void ScriptedWindow::choose(ControlId id, int item)
{
    m_actions.push_back({Action::Kind::Choose, id, item, {}, {}});
}

void ScriptedWindow::move(ControlId id, int value)
{
    m_actions.push_back({Action::Kind::Move, id, value, {}, {}});
}

void ScriptedWindow::pressDelete()
{
    m_actions.push_back({Action::Kind::Delete, kNoControl, 0, {}, {}});
}

void ScriptedWindow::requestClose()
{
    m_actions.push_back({Action::Kind::Close, kNoControl, 0, {}, {}});
}

void ScriptedWindow::run(std::function<void(ScriptedWindow&)> step)
{
    m_actions.push_back({Action::Kind::Run, kNoControl, 0, {}, std::move(step)});
}

void ScriptedWindow::waitForIdle()
{
    m_actions.push_back({Action::Kind::Idle, kNoControl, 0, {}, {}});
}

std::size_t ScriptedWindow::pendingActions() const
{
    return m_actions.size();
}

void ScriptedWindow::answerMessage(MessageAnswer answer)
{
    m_messageAnswers.push_back(answer);
}

void ScriptedWindow::answerFolder(std::optional<std::string> folder)
{
    m_folderAnswers.push_back(std::move(folder));
}

void ScriptedWindow::answerFiles(std::vector<std::string> files)
{
    m_filesAnswers.push_back(std::move(files));
}

void ScriptedWindow::answerFile(std::optional<std::string> file)
{
    m_fileAnswers.push_back(std::move(file));
}

void ScriptedWindow::answerColour(std::optional<imaging::Rgb> colour)
{
    m_colourAnswers.push_back(colour);
}

// ---- Read-back --------------------------------------------------------------

std::optional<ControlKind> ScriptedWindow::kind(ControlId id) const
{
    const Control* control = find(id);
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
    return control && !control->picture.empty() ? &control->picture : nullptr;
}

std::vector<ControlId> ScriptedWindow::controls() const
{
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
    if (id == kNoControl)
        return fail("control number 0 names no control");
    if (controlSpec.parent != kNoControl) {
        const Control* parent = find(controlSpec.parent);
        if (!parent || parent->kind != ControlKind::Panel || controlSpec.parent == id)
            return fail("the parent of control " + std::to_string(id) + " is not a panel");
    }
    if (hasRange(controlSpec.kind) && controlSpec.maximum < controlSpec.minimum)
        return fail("control " + std::to_string(id) +
                    " has a range whose maximum is below its minimum");
    destroyControl(id);

    auto control = std::make_unique<Control>();
    control->kind = controlSpec.kind;
    control->style = controlSpec.style;
    control->parent = controlSpec.parent;
    control->bounds = controlSpec.bounds;
    control->text = hasStyle(controlSpec.style, ControlStyle::MultiLine)
                        ? withCrLfBreaks(controlSpec.text)
                        : controlSpec.text;
    control->minimum = controlSpec.minimum;
    control->maximum = controlSpec.maximum;
    control->value = hasRange(controlSpec.kind)
                         ? clampToRange(controlSpec.value, controlSpec.minimum, controlSpec.maximum)
                         : 0;
    if (controlSpec.kind == ControlKind::Spin)
        control->text = std::to_string(control->value);
    control->items = controlSpec.items;
    control->columns = controlSpec.columns;
    if (controlSpec.kind == ControlKind::DropDownList && controlSpec.value >= 0 &&
        controlSpec.value < static_cast<int>(controlSpec.items.size()))
        control->selected = controlSpec.value;
    control->order = ++m_creationCounter;
    if (controlSpec.kind == ControlKind::Option) {
        if (hasStyle(controlSpec.style, ControlStyle::StartsGroup) || m_lastOptionGroup == 0)
            m_lastOptionGroup = m_nextOptionGroup++;
        control->optionGroup = m_lastOptionGroup;
    }
    m_controls[id] = std::move(control);
    if ((controlSpec.kind == ControlKind::CheckBox || controlSpec.kind == ControlKind::Option) &&
        controlSpec.checked)
        setChecked(id, true);
    return {};
}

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
        if (!visible && m_focus == id)
            m_focus = kNoControl;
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
    if (!control || control->kind == ControlKind::DropDownList)
        return;
    if (control->kind == ControlKind::Field && hasStyle(control->style, ControlStyle::MultiLine))
        control->text = withCrLfBreaks(text);
    else
        control->text = std::string(text);
    if (control->kind == ControlKind::Spin) {
        if (auto number = parseWholeNumber(text))
            control->value = clampToRange(*number, control->minimum, control->maximum);
    }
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
    if (!control || !hasRange(control->kind) || maximum < minimum)
        return;
    control->minimum = minimum;
    control->maximum = maximum;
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
        control->selected = index >= 0 && index < count ? index : -1;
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
    std::vector<std::string> row(control->columns.size());
    for (std::size_t i = 0; i < row.size() && i < cells.size(); ++i)
        row[i] = cells[i];
    control->rows.push_back(std::move(row));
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
    control->rows.erase(control->rows.begin() + row);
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
    control->selected = -1;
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
    return find(m_focus) ? m_focus : kNoControl;
}

void ScriptedWindow::setFocus(ControlId id)
{
    const Control* control = find(id);
    if (control && takesFocus(control->kind) && control->visible && control->enabled)
        m_focus = id;
}

void ScriptedWindow::setDeleteShortcut(bool on)
{
    m_deleteShortcut = on;
}
bool ScriptedWindow::deleteShortcut() const
{
    return m_deleteShortcut;
}

// ---- Events -----------------------------------------------------------------

bool ScriptedWindow::reachable(const Control& control) const
{
    if (!m_shown || !m_enabled || !control.visible || !control.enabled)
        return false;
    if (control.parent != kNoControl) {
        const Control* parent = find(control.parent);
        return parent && reachable(*parent);
    }
    return true;
}

void ScriptedWindow::dropAction(const Action& action, const char* reason)
{
    m_dropped.push_back("action on control " + std::to_string(action.id) + ": " + reason);
}

void ScriptedWindow::perform(Action& action)
{
    using Kind = Action::Kind;
    switch (action.kind) {
    case Kind::Run:
        action.step(*this);
        return;
    case Kind::Idle:
        return;
    case Kind::Close:
        if (m_shown && m_enabled)
            m_events.push_back(Event::closeRequest());
        else
            dropAction(action, "the window cannot take a close request now");
        return;
    case Kind::Delete:
        if (!m_shown || !m_enabled) {
            dropAction(action, "the window takes no keys now");
            return;
        }
        if (const Control* focused = find(m_focus); focused && takesText(focused->kind))
            return; // the key edits the focused text
        if (m_deleteShortcut)
            m_events.push_back(Event::shortcut());
        return;
    default:
        break;
    }

    Control* control = find(action.id);
    if (!control) {
        dropAction(action, "no such control");
        return;
    }
    if (!reachable(*control)) {
        dropAction(action, "hidden or disabled");
        return;
    }
    auto moveFocusTo = [&](ControlId id) {
        const bool changed = m_focus != id;
        m_focus = id;
        if (changed && takesText(find(id)->kind))
            m_events.push_back(Event::onControl(id, ControlEventType::FocusGained));
    };

    switch (action.kind) {
    case Kind::Click:
        switch (control->kind) {
        case ControlKind::Button:
        case ControlKind::ImageButton:
        case ControlKind::ColourSwatch:
            m_focus = action.id;
            m_events.push_back(Event::onControl(action.id));
            return;
        case ControlKind::CheckBox:
            m_focus = action.id;
            control->checked = !control->checked;
            m_events.push_back(Event::onControl(action.id));
            return;
        case ControlKind::Option:
            m_focus = action.id;
            checkOption(action.id);
            m_events.push_back(Event::onControl(action.id));
            return;
        case ControlKind::ListView: {
            Action rowClick{Kind::ClickRow, action.id, -1, {}, {}};
            perform(rowClick);
            return;
        }
        case ControlKind::Field:
        case ControlKind::Spin:
            moveFocusTo(action.id);
            return;
        case ControlKind::DropDownList:
            dropAction(action, "a drop-down list is chosen from with choose()");
            return;
        default:
            return; // pictures, texts and frames take no clicks
        }
    case Kind::ClickRow:
        if (control->kind != ControlKind::ListView) {
            dropAction(action, "not a list view");
            return;
        }
        m_focus = action.id;
        control->selected =
            action.number >= 0 && action.number < static_cast<int>(control->rows.size())
                ? action.number
                : -1;
        m_events.push_back(Event::onControl(action.id, ControlEventType::LeftClick));
        return;
    case Kind::Type:
        if (!takesText(control->kind) || hasStyle(control->style, ControlStyle::ReadOnly)) {
            dropAction(action, "takes no typing");
            return;
        }
        moveFocusTo(action.id);
        setText(action.id, action.text);
        m_events.push_back(Event::onControl(action.id));
        return;
    case Kind::Focus:
        if (!takesFocus(control->kind)) {
            dropAction(action, "takes no focus");
            return;
        }
        moveFocusTo(action.id);
        return;
    case Kind::Choose:
        if (control->kind != ControlKind::DropDownList || action.number < 0 ||
            action.number >= static_cast<int>(control->items.size())) {
            dropAction(action, "no such item to choose");
            return;
        }
        m_focus = action.id;
        control->selected = action.number;
        m_events.push_back(Event::onControl(action.id));
        return;
    case Kind::Move:
        if (control->kind != ControlKind::Spin && control->kind != ControlKind::Slider) {
            dropAction(action, "neither a spin nor a slider");
            return;
        }
        control->value = clampToRange(action.number, control->minimum, control->maximum);
        if (control->kind == ControlKind::Spin)
            control->text = std::to_string(control->value);
        m_events.push_back(Event::onControl(action.id));
        return;
    default:
        return;
    }
}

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
        if (m_actions.front().kind == Action::Kind::Idle && !blocking)
            return std::nullopt;
        Action action = std::move(m_actions.front());
        m_actions.pop_front();
        perform(action);
    }
}

Event ScriptedWindow::waitEvent()
{
    if (auto event = takeAction(true))
        return *event;
    m_scriptEnded = true;
    return Event::closeRequest();
}

std::optional<Event> ScriptedWindow::waitEvent(std::chrono::milliseconds timeout)
{
    if (auto event = takeAction(false))
        return event;
    std::unique_lock lock(m_wakeMutex);
    if (timeout.count() > 0)
        m_wakeSignal.wait_for(lock, timeout, [this] { return m_woken; });
    m_woken = false;
    return std::nullopt;
}

void ScriptedWindow::wake()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_woken = true;
    }
    m_wakeSignal.notify_all();
}

// ---- Dialogs ----------------------------------------------------------------

MessageAnswer ScriptedWindow::messageBox(std::string_view title, std::string_view text,
                                         MessageButtons buttons)
{
    MessageAnswer answer = MessageAnswer::Ok;
    if (buttons == MessageButtons::YesNo) {
        auto queued = nextAnswer(m_messageAnswers, m_unanswered, "message", title);
        answer = queued && *queued != MessageAnswer::Ok ? *queued : MessageAnswer::No;
    }
    m_messages.push_back({std::string(title), std::string(text), buttons, answer});
    return answer;
}

std::optional<std::string> ScriptedWindow::chooseFolder(std::string_view title,
                                                        std::string_view startFolder)
{
    auto answer =
        nextAnswer(m_folderAnswers, m_unanswered, dialogKindName(DialogKind::Folder), title);
    std::optional<std::string> folder = answer ? *answer : std::nullopt;
    if (folder && folder->size() > 1 && folder->back() == '/')
        folder->pop_back();
    DialogRecord record;
    record.kind = DialogKind::Folder;
    record.title = title;
    record.startFolder = startFolder;
    record.cancelled = !folder;
    m_dialogs.push_back(std::move(record));
    return folder;
}

std::vector<std::string> ScriptedWindow::chooseFiles(std::string_view title,
                                                     const FileFilter& filter)
{
    auto answer =
        nextAnswer(m_filesAnswers, m_unanswered, dialogKindName(DialogKind::Files), title);
    std::vector<std::string> files = answer ? std::move(*answer) : std::vector<std::string>{};
    DialogRecord record;
    record.kind = DialogKind::Files;
    record.title = title;
    record.filter = filter;
    record.cancelled = files.empty();
    m_dialogs.push_back(std::move(record));
    return files;
}

std::optional<std::string> ScriptedWindow::chooseFile(std::string_view title,
                                                      const FileFilter& filter)
{
    auto answer = nextAnswer(m_fileAnswers, m_unanswered, dialogKindName(DialogKind::File), title);
    std::optional<std::string> file = answer ? *answer : std::nullopt;
    DialogRecord record;
    record.kind = DialogKind::File;
    record.title = title;
    record.filter = filter;
    record.cancelled = !file;
    m_dialogs.push_back(std::move(record));
    return file;
}

std::optional<imaging::Rgb> ScriptedWindow::chooseColour(std::string_view title, imaging::Rgb start)
{
    auto answer =
        nextAnswer(m_colourAnswers, m_unanswered, dialogKindName(DialogKind::Colour), title);
    std::optional<imaging::Rgb> colour = answer ? *answer : std::nullopt;
    DialogRecord record;
    record.kind = DialogKind::Colour;
    record.title = title;
    record.startColour = start;
    record.cancelled = !colour;
    m_dialogs.push_back(std::move(record));
    return colour;
}

Status ScriptedWindow::openAddress(std::string_view address)
{
    if (Status checked = checkOpenerAddress(address); !checked)
        return checked;
    m_openedAddresses.emplace_back(address);
    return {};
}

} // namespace pf::ui

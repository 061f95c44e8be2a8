#pragma once
// ScriptedWindow: a Window without a display, for tests. A test queues what
// the user does (clicks, typing, keys, a close request) and the answers the
// dialogs will get; the program's waits take the queued actions in order and
// turn them into the events a real window would deliver. Every control's
// state can be read back, and every message box, dialog, opened address and
// picture shown is recorded.
//
// An action on a control the user could not reach (missing, hidden, or
// disabled, or the window disabled) is dropped as a real click would be, and
// recorded in droppedActions(). When the queue runs dry, the blocking wait
// reports a close request, so a scripted session always ends; a timed wait
// then waits for wake() or its timeout as the real one does.

#include "ui/ControlRules.h"
#include "ui/Window.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace pf::ui {

class ScriptedWindow final : public Window {
public:
    ScriptedWindow(std::string title, int clientWidth, int clientHeight);
    ~ScriptedWindow() override;

    // ---- What the user does, taken in order by the waits ---------------------

    // A left click: presses a button, image button or swatch; toggles a
    // check box; chooses an option. On a list view: the same as
    // clickRow(id, -1).
    void click(ControlId id);
    // A left click on row of a list view (-1: its empty part): selects the
    // row (clears the selection) and reports a LeftClick.
    void clickRow(ControlId id, int row);
    // The arrow keys on a list view: moves the focus into it and its
    // selection to row, reported as a Command (no click).
    void selectRowByKey(ControlId id, int row);
    // Drags files or folders (absolute paths) from the desktop onto a list
    // view and lets go: FilesDropped with the paths.
    void dropFiles(ControlId id, std::vector<std::string> paths);
    // Moves the keyboard focus into a field or spin (FocusGained), then
    // replaces its text (a Command, as typing reports).
    void type(ControlId id, std::string text);
    // Moves the keyboard focus (FocusGained for a field or spin).
    void focus(ControlId id);
    // Chooses item of a drop-down list (Command).
    void choose(ControlId id, int item);
    // Moves a spin (its text follows) or slider to value (Command).
    void move(ControlId id, int value);
    // Presses the Delete key: a Shortcut event while the shortcut is on and no
    // field or spin holds the focus.
    void pressDelete();
    // The window's close box.
    void requestClose();
    // Runs step when the waits reach this point; delivers nothing. For checks
    // and changes in the middle of a session.
    void run(std::function<void(ScriptedWindow&)> step);
    // Holds back the actions queued after this point from timed waits and
    // polls until a blocking wait comes: the user waits until the program is
    // idle (say, until a long build has ended) before going on.
    void waitForIdle();
    // Holds back the actions queued after this point until the window shows
    // what seen looks for (checked at every wait and poll): the user watches
    // the window, say, until an upload's status line appears, before going
    // on. When a blocking wait comes first, the program is idle and will not
    // show it any more: the wait is over, recorded in droppedActions().
    void waitUntilShown(std::function<bool(const ScriptedWindow&)> seen);
    std::size_t pendingActions() const;

    // ---- Answers the dialogs will get, each kind in its own queue ----------
    // A dialog finding its queue empty is cancelled (a Yes/No box answers
    // No) and recorded in unansweredDialogs().

    void answerMessage(MessageAnswer answer);
    // The next Yes/No box gets Enter: the answer of its default button.
    void pressEnterOnMessage();
    void answerFolder(std::optional<std::string> folder);
    void answerFiles(std::vector<std::string> files);
    void answerFile(std::optional<std::string> file);
    void answerColour(std::optional<imaging::Rgb> colour);
    // The next askSecret gets this text typed, or is cancelled (nothing).
    void answerSecret(std::optional<std::string> secret);
    // The next askText gets this text typed, or is cancelled (nothing).
    void answerText(std::optional<std::string> text);

    // ---- What happened -----------------------------------------------------

    struct MessageRecord {
        std::string title;
        std::string text; // as passed, line breaks untouched
        MessageButtons buttons = MessageButtons::Ok;
        MessageAnswer answer = MessageAnswer::Ok;
    };
    enum class DialogKind { Folder, Files, File, Colour, Secret, Text };
    struct DialogRecord {
        DialogKind kind = DialogKind::Folder;
        std::string title;
        std::string text;         // Secret, Text: the question (never a secret answer)
        std::string typed;        // Text: what was typed
        std::string startFolder;  // Folder
        FileFilter filter;        // Files, File
        imaging::Rgb startColour; // Colour
        bool cancelled = false;
    };
    struct PictureShownRecord {
        int width = 0;
        int height = 0;
        std::chrono::milliseconds duration{0};
    };

    const std::vector<MessageRecord>& messages() const { return m_messages; }
    const std::vector<DialogRecord>& dialogs() const { return m_dialogs; }
    const std::vector<std::string>& openedAddresses() const { return m_openedAddresses; }
    const std::vector<PictureShownRecord>& picturesShown() const { return m_picturesShown; }
    // "kind: title" of each dialog that found no queued answer.
    const std::vector<std::string>& unansweredDialogs() const { return m_unanswered; }
    // "action on control N: reason" of each action the user could not do.
    const std::vector<std::string>& droppedActions() const { return m_dropped; }
    // Whether a blocking wait found the queue empty.
    bool scriptEnded() const { return m_scriptEnded; }

    // Read-back beyond the Window interface.
    const std::string& windowClass() const { return m_windowClass; }
    // Width and height of each icon given, in order.
    const std::vector<std::pair<int, int>>& iconSizes() const { return m_iconSizes; }
    std::optional<ControlKind> kind(ControlId id) const;
    ControlStyle style(ControlId id) const;
    // The picture an Image or ImageButton shows; nullptr for none.
    const imaging::Image* picture(ControlId id) const;
    // Numbers of the existing controls in creation order (bottom to top).
    std::vector<ControlId> controls() const;
    std::vector<ListColumn> columns(ControlId id) const;
    std::vector<std::string> items(ControlId id) const;

    // ---- Window ------------------------------------------------------------

    void show() override;
    bool isShown() const override;
    std::string title() const override;
    void setTitle(std::string_view title) override;
    void setDesktopIdentity(std::string_view windowClass,
                            const std::vector<imaging::Image>& icons) override;
    Rect clientArea() const override;
    void setWindowEnabled(bool enabled) override;
    bool isWindowEnabled() const override;
    void raise() override;
    void showPictureFor(const imaging::Image& picture, std::chrono::milliseconds duration) override;

    Status createControl(ControlId id, const ControlSpec& controlSpec) override;
    void destroyControl(ControlId id) override;
    bool hasControl(ControlId id) const override;
    Rect bounds(ControlId id) const override;
    void setEnabled(ControlId id, bool enabled) override;
    bool isEnabled(ControlId id) const override;
    void setVisible(ControlId id, bool visible) override;
    bool isVisible(ControlId id) const override;
    void setText(ControlId id, std::string_view text) override;
    std::string text(ControlId id) const override;
    void setChecked(ControlId id, bool checked) override;
    bool isChecked(ControlId id) const override;
    void setValue(ControlId id, int value) override;
    int value(ControlId id) const override;
    void setRange(ControlId id, int minimum, int maximum) override;
    std::pair<int, int> range(ControlId id) const override;
    void setSelectedIndex(ControlId id, int index) override;
    int selectedIndex(ControlId id) const override;
    int itemCount(ControlId id) const override;
    int addRow(ControlId id, const std::vector<std::string>& cells) override;
    void setCell(ControlId id, int row, int column, std::string_view text) override;
    std::string cell(ControlId id, int row, int column) const override;
    void removeRow(ControlId id, int row) override;
    void clearRows(ControlId id) override;
    void setRowTooltip(ControlId id, int row, std::string_view text) override;
    std::string rowTooltip(ControlId id, int row) const override;
    void setPicture(ControlId id, const imaging::Image& picture) override;
    void setSwatchColour(ControlId id, imaging::Rgb colour) override;
    imaging::Rgb swatchColour(ControlId id) const override;
    void setTooltip(ControlId id, std::string_view text) override;
    std::string tooltip(ControlId id) const override;
    std::string hint(ControlId id) const override;
    void setFont(ControlId id, const Font& font) override;
    Font font(ControlId id) const override;
    ControlId focusedControl() const override;
    void setFocus(ControlId id) override;
    void setDeleteShortcut(bool on) override;
    bool deleteShortcut() const override;

    Event waitEvent() override;
    std::optional<Event> waitEvent(std::chrono::milliseconds timeout) override;
    void wake() override;

    MessageAnswer messageBox(std::string_view title, std::string_view text,
                             MessageButtons buttons) override;
    std::optional<std::string> chooseFolder(std::string_view title,
                                            std::string_view startFolder) override;
    std::vector<std::string> chooseFiles(std::string_view title, const FileFilter& filter) override;
    std::optional<std::string> chooseFile(std::string_view title,
                                          const FileFilter& filter) override;
    std::optional<imaging::Rgb> chooseColour(std::string_view title, imaging::Rgb start) override;
    std::optional<std::string> askSecret(std::string_view title, std::string_view text) override;
    std::optional<std::string> askText(std::string_view title, std::string_view text) override;
    Status openAddress(std::string_view address) override;

private:
    struct Control;
    struct Action;

    Control* find(ControlId id);
    const Control* find(ControlId id) const;
    bool reachable(const Control& control) const;
    std::optional<Event> takeAction(bool blocking);
    // One function per kind of action; perform() hands each action to its own.
    void perform(Action& action);
    void performClose(const Action& action);
    void performDelete(const Action& action);
    void performClick(const Action& action, Control& control);
    void performClickRow(const Action& action, Control& control);
    void performKeyRow(const Action& action, Control& control);
    void performDrop(const Action& action, Control& control);
    // Moves the focus; a spin that loses it shows its value's text again.
    void changeFocus(ControlId id);
    void performType(const Action& action, Control& control);
    void performFocus(const Action& action, Control& control);
    void performChoose(const Action& action, Control& control);
    void performMove(const Action& action, Control& control);
    // Moves the focus; FocusGained when a field or spin newly takes it.
    void moveFocusTo(ControlId id);
    void checkOption(ControlId id);
    void dropAction(const Action& action, const char* reason);

    std::string m_title;
    std::string m_windowClass;
    std::vector<std::pair<int, int>> m_iconSizes;
    Rect m_clientArea;
    bool m_shown = false;
    bool m_enabled = true;
    bool m_deleteShortcut = false;
    bool m_scriptEnded = false;
    ControlId m_focus = kNoControl;
    OptionGroups m_optionGroups;
    std::uint64_t m_creationCounter = 0;
    std::map<ControlId, std::unique_ptr<Control>> m_controls;

    std::deque<Action> m_actions;
    std::deque<Event> m_events; // made by an action, not yet delivered
    std::deque<std::optional<MessageAnswer>> m_messageAnswers; // nothing: Enter
    std::deque<std::optional<std::string>> m_folderAnswers;
    std::deque<std::vector<std::string>> m_filesAnswers;
    std::deque<std::optional<std::string>> m_fileAnswers;
    std::deque<std::optional<imaging::Rgb>> m_colourAnswers;
    std::deque<std::optional<std::string>> m_secretAnswers;
    std::deque<std::optional<std::string>> m_textAnswers;

    std::vector<MessageRecord> m_messages;
    std::vector<DialogRecord> m_dialogs;
    std::vector<std::string> m_openedAddresses;
    std::vector<PictureShownRecord> m_picturesShown;
    std::vector<std::string> m_unanswered;
    std::vector<std::string> m_dropped;

    std::mutex m_wakeMutex;
    std::condition_variable m_wakeSignal;
    bool m_woken = false;
};

} // namespace pf::ui

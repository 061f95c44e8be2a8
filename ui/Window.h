#pragma once
// Window: one top-level window holding numbered controls, with the events,
// modal dialogs and desktop services a form program needs. Two backends
// implement it: FltkWindow (ui/fltk/, the real window) and ScriptedWindow
// (ui/scripted/, headless, driven by tests).
//
// Rules shared by every method:
// - All calls come from the thread that created the window, except wake().
// - A call naming a control that does not exist, or a control of a kind the
//   call does not apply to, does nothing; a query then returns the empty text,
//   0, false or -1 as it says.
// - Texts are UTF-8. A multi-line field hands its lines out joined by "\r\n"
//   and takes "\r\n", "\r" or "\n" as line breaks. Message texts may break
//   lines with "\r\n", "\r" or "\n".
//
// Keeping the window painted during long work: run the work on other threads
// and, on this thread, loop on waitEvent(timeout) (or pollEvent()) until the
// work is done, acting on the events you care about and dropping the rest.
// Each wait paints what needs painting. A worker that finishes a piece of
// work can call wake() to end the current wait early, so the loop reacts at
// once without spinning:
//
//     while (!work.done()) {
//         if (auto event = window.waitEvent(std::chrono::milliseconds(100)))
//             if (event->isControl(kCancelButton)) work.cancel();
//     }

#include "common/Result.h"
#include "imaging/Image.h"
#include "ui/Control.h"
#include "ui/Dialogs.h"
#include "ui/Event.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf::ui {

class Window {
public:
    virtual ~Window() = default;
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // ---- The window itself -------------------------------------------------

    // Makes the window visible; the first time it is centred on the screen.
    // A window starts hidden, so its controls can be made before it shows.
    virtual void show() = 0;
    virtual bool isShown() const = 0;
    virtual std::string title() const = 0;
    virtual void setTitle(std::string_view title) = 0;
    // How the desktop knows the program's window: its class (X11 WM_CLASS,
    // which a menu entry's StartupWMClass names, so docks group the window
    // with its entry) and its icon, in one or more sizes. Before show().
    virtual void setDesktopIdentity(std::string_view windowClass,
                                    const std::vector<imaging::Image>& icons) = 0;
    // Size of the client area in pixels; fixed, the user cannot resize it.
    virtual Rect clientArea() const = 0;
    // A disabled window ignores the mouse, the keyboard and close requests;
    // it keeps painting. Controls keep their own enabled state and look.
    virtual void setWindowEnabled(bool enabled) = 0;
    virtual bool isWindowEnabled() const = 0;
    // Brings the window to the foreground and gives it the keyboard.
    virtual void raise() = 0;
    // Shows picture in a window without frame or caption, centred on the
    // screen, for duration, with this window disabled meanwhile; then closes
    // it, enables this window and raises it. Blocks; every event that arrives
    // meanwhile is dropped.
    virtual void showPictureFor(const imaging::Image& picture,
                                std::chrono::milliseconds duration) = 0;

    // ---- Controls ----------------------------------------------------------

    // Creates control id from controlSpec, visible and enabled; an existing control
    // with the same number is destroyed first. Controls made later lie on top
    // of earlier ones. Fails for id kNoControl, for a parent that is not a
    // Panel, and for a controlSpec the kind cannot take (a range with maximum <
    // minimum).
    virtual Status createControl(ControlId id, const ControlSpec& controlSpec) = 0;
    // Destroys the control (a Panel with the controls it holds).
    virtual void destroyControl(ControlId id) = 0;
    virtual bool hasControl(ControlId id) const = 0;
    // Where the control is now, in the coordinates of its parent (an Image
    // has its picture's size). An empty Rect for a missing control.
    virtual Rect bounds(ControlId id) const = 0;

    virtual void setEnabled(ControlId id, bool enabled) = 0;
    virtual bool isEnabled(ControlId id) const = 0;
    // The control's own visibility: true for a control not hidden, even
    // while the window has not been shown yet.
    virtual void setVisible(ControlId id, bool visible) = 0;
    virtual bool isVisible(ControlId id) const = 0;

    // Button, Text, CheckBox, Option: the caption. Field: the content. Spin:
    // the text of its edit part (which the user may type into; see value()).
    // ProgressBar: a text shown on the bar ("12 von 48 Bildern").
    // DropDownList: text() gives the chosen item's text ("" for none);
    // setText() does nothing.
    virtual void setText(ControlId id, std::string_view text) = 0;
    virtual std::string text(ControlId id) const = 0;

    // CheckBox, Option. Checking an option unchecks the others of its group.
    virtual void setChecked(ControlId id, bool checked) = 0;
    virtual bool isChecked(ControlId id) const = 0;

    // Spin, Slider, ProgressBar. Values are kept inside the range. Setting a
    // spin's value leaves its text alone; its value follows its arrows (which
    // also set the text) and any text set or typed that is a whole number
    // (kept inside the range); other texts leave the value as it was.
    virtual void setValue(ControlId id, int value) = 0;
    virtual int value(ControlId id) const = 0;
    virtual void setRange(ControlId id, int minimum, int maximum) = 0;
    // {minimum, maximum}; {0, 0} for a control without a range.
    virtual std::pair<int, int> range(ControlId id) const = 0;

    // DropDownList: the chosen item. ListView: the selected row. -1 is none.
    // An index outside the items or rows chooses none.
    virtual void setSelectedIndex(ControlId id, int index) = 0;
    virtual int selectedIndex(ControlId id) const = 0;
    // DropDownList: the number of items. ListView: the number of rows.
    virtual int itemCount(ControlId id) const = 0;

    // ListView rows. addRow appends a row with the given cells (missing
    // cells are empty, extra ones are dropped) and returns its index.
    // removeRow moves the rows below up by one; the selection stays on the
    // same row if it survives and is cleared when its row is removed.
    virtual int addRow(ControlId id, const std::vector<std::string>& cells) = 0;
    virtual void setCell(ControlId id, int row, int column, std::string_view text) = 0;
    virtual std::string cell(ControlId id, int row, int column) const = 0;
    virtual void removeRow(ControlId id, int row) = 0;
    virtual void clearRows(ControlId id) = 0;
    // ListView: the text shown when the mouse rests on a row (none for a new
    // row); it moves with its row.
    virtual void setRowTooltip(ControlId id, int row, std::string_view text) = 0;
    virtual std::string rowTooltip(ControlId id, int row) const = 0;

    // Image, ImageButton: shows a copy of picture; an Image control takes
    // the picture's size.
    virtual void setPicture(ControlId id, const imaging::Image& picture) = 0;
    // ColourSwatch: its fill colour (white at creation).
    virtual void setSwatchColour(ControlId id, imaging::Rgb colour) = 0;
    virtual imaging::Rgb swatchColour(ControlId id) const = 0;

    // The text shown when the mouse rests on the control; "" for none.
    virtual void setTooltip(ControlId id, std::string_view text) = 0;
    virtual std::string tooltip(ControlId id) const = 0;
    // A field's grey hint (ControlSpec::hint); "" for none. text() never
    // returns it.
    virtual std::string hint(ControlId id) const = 0;
    // Controls start with the window's default font.
    virtual void setFont(ControlId id, const Font& font) = 0;
    virtual Font font(ControlId id) const = 0;

    // The control holding the keyboard focus, kNoControl for none.
    virtual ControlId focusedControl() const = 0;
    // Moves the keyboard focus to the control (shown and enabled ones only).
    // Reports no FocusGained event: that is for the user's moves.
    virtual void setFocus(ControlId id) = 0;

    // While on, the Delete key raises a Shortcut event, except while a
    // field or spin holds the focus (the key then edits the text). Off at
    // creation.
    virtual void setDeleteShortcut(bool on) = 0;
    virtual bool deleteShortcut() const = 0;

    // ---- Events ------------------------------------------------------------

    // Waits for the next event, painting meanwhile. A window that can no
    // longer deliver events (its display went away) reports a close request.
    virtual Event waitEvent() = 0;
    // As above, but gives up after timeout and returns nothing. A timeout of
    // 0 takes only what is pending (see pollEvent).
    virtual std::optional<Event> waitEvent(std::chrono::milliseconds timeout) = 0;
    std::optional<Event> pollEvent() { return waitEvent(std::chrono::milliseconds(0)); }
    // Ends a wait early, from any thread. The wait then returns its event, or
    // nothing if none came.
    virtual void wake() = 0;

    // ---- Dialogs and desktop services --------------------------------------

    // A modal message box over the window with title, text and the buttons.
    // Answers Ok for MessageButtons::Ok; Yes or No otherwise.
    virtual MessageAnswer messageBox(std::string_view title, std::string_view text,
                                     MessageButtons buttons) = 0;
    void showMessage(std::string_view title, std::string_view text)
    {
        (void)messageBox(title, text, MessageButtons::Ok);
    }
    bool askYesNo(std::string_view title, std::string_view text,
                  MessageButtons buttons = MessageButtons::YesNo)
    {
        return messageBox(title, text, buttons) == MessageAnswer::Yes;
    }
    // A modal box asking for a secret (a password): title and text above a
    // field whose typing is masked, "OK" and "Abbrechen". Returns what was
    // typed (perhaps empty), or nothing when cancelled. The secret is not
    // kept anywhere by the window.
    virtual std::optional<std::string> askSecret(std::string_view title, std::string_view text) = 0;
    // The same with the typing shown, for a text the user copies from
    // elsewhere (the first characters of a fingerprint).
    virtual std::optional<std::string> askText(std::string_view title, std::string_view text) = 0;

    // The folder chooser, opened on startFolder. Returns the chosen folder's
    // absolute path without a trailing "/" (except the root "/"), or nothing
    // when cancelled.
    virtual std::optional<std::string> chooseFolder(std::string_view title,
                                                    std::string_view startFolder) = 0;
    // A file chooser for several existing files, listing those that match
    // filter. Returns their absolute paths in the chooser's order; empty
    // when cancelled.
    virtual std::vector<std::string> chooseFiles(std::string_view title,
                                                 const FileFilter& filter) = 0;
    // A file chooser for one existing file; nothing when cancelled.
    virtual std::optional<std::string> chooseFile(std::string_view title,
                                                  const FileFilter& filter) = 0;
    // The colour chooser, starting at start; nothing when cancelled.
    virtual std::optional<imaging::Rgb> chooseColour(std::string_view title,
                                                     imaging::Rgb start) = 0;
    // Opens address (a web address or a file:// address) with the desktop's
    // program for it, without waiting for that program. Fails only when the
    // opener could not be started.
    virtual Status openAddress(std::string_view address) = 0;
};

} // namespace pf::ui

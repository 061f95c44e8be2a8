#pragma once
// FltkWindow: the real window, on FLTK 1.3 and X11. One at a time per
// process (FLTK's state is global). Message boxes are modal windows of our
// own (centred over this window, "OK" or "Ja"/"Nein"); the folder and file
// choosers are FLTK's native chooser (the desktop's GTK dialog where there is
// one), the colour chooser is FLTK's.

#include "ui/Window.h"

#include <memory>

namespace pf::ui {

class FltkWindow final : public Window {
public:
    // Opens the display (DISPLAY) and makes the window, hidden, with a client
    // area of clientWidth x clientHeight that the user cannot resize. Fails
    // with a short reason when there is no display to open.
    static Result<std::unique_ptr<FltkWindow>> open(std::string_view title, int clientWidth,
                                                    int clientHeight);
    ~FltkWindow() override;

    // The X window of the shown window, 0 before it is shown (for tests and
    // screenshots).
    unsigned long nativeWindowId() const;
    // Where row of list view id lies in client coordinates; nothing when it is
    // not in sight (for tests that click rows).
    std::optional<Rect> listRowBounds(ControlId id, int row) const;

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

    struct Impl;

private:
    explicit FltkWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace pf::ui

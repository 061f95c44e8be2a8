/*
 * The FLTK side of the Window interface. open() sets FLTK up once per process and builds the
 * hidden, fixed-size main window around an Impl that holds all state: the title, size, window,
 * icons, and the FltkControl records keyed by id. It also holds a reverse map from widget to id.
 * Nearly every public method looks the id up with find() and then acts on the control's widget or
 * on its ListView or SpinBox part. Unknown ids and controls of the wrong kind are ignored by the
 * setters, and the getters return an empty, zero or -1 value for them. Every call that adds,
 * removes, shows or hides a control reruns fitTexts().
 */
#include "ui/fltk/FltkWindow.h"

#include "ui/TextRules.h"
#include "ui/fltk/ControlFactory.h"
#include "ui/fltk/DialogPlacement.h"
#include "ui/fltk/FltkValues.h"
#include "ui/fltk/NativeDisplay.h"
#include "ui/fltk/WindowState.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Valuator.H>

#include <algorithm>

namespace pf::ui {

using namespace pf::ui::fltk;

// ---- Opening ----------------------------------------------------------------

Result<std::unique_ptr<FltkWindow>> FltkWindow::open(std::string_view title, int clientWidth,
                                                     int clientHeight)
{
    // The global FLTK setup runs only on the first open that gets a display. When
    // openNativeDisplay() fails, started stays false, so a later open() tries again.
    static bool started = false;
    if (!started) {
        if (std::string reason = openNativeDisplay(); !reason.empty())
            return fail(reason);
        Fl::lock(); // lets other threads wake the event loop with Fl::awake()
        Fl::scheme("gtk+");
        registerPlainLabel();
        Fl_Tooltip::size(pointsToPixels(8));
        started = true;
    }
    auto impl = std::make_unique<Impl>();
    impl->title = std::string(title);
    impl->width = clientWidth;
    impl->height = clientHeight;
    // Clearing the current group keeps the new window out of any group still open. end() then
    // closes the window itself, so controls made later join it only through the explicit
    // parent->add() in createControl().
    Fl_Group::current(nullptr);
    impl->window = std::make_unique<MainWindow>(clientWidth, clientHeight, *impl);
    impl->window->end();
    impl->window->copy_label(impl->title.c_str());
    // Equal minimum and maximum sizes stop the user from resizing the client area.
    impl->window->size_range(clientWidth, clientHeight, clientWidth, clientHeight);
    // The close-box callback gets the raw Impl pointer. The destructor resets the window before
    // Impl goes away, so the pointer stays valid as long as the window exists.
    impl->window->callback(Impl::onCloseBox, impl.get());
    // new is used instead of make_unique because the constructor is private.
    return std::unique_ptr<FltkWindow>(new FltkWindow(std::move(impl)));
}

FltkWindow::FltkWindow(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

FltkWindow::~FltkWindow()
{
    m_impl->window->hide();
    // Only controls without a parent are destroyed directly here. Their ids are copied out first
    // so destroy() can change the controls map without disturbing this loop.
    std::vector<ControlId> ids;
    for (const auto& [id, control] : m_impl->controls)
        if (control->parent == kNoControl)
            ids.push_back(id);
    for (ControlId id : ids)
        m_impl->destroy(id);
    // The window is released after its controls and before Impl.
    m_impl->window.reset();
    Fl::check(); // deletes the widgets destroy() handed to FLTK
}

unsigned long FltkWindow::nativeWindowId() const
{
    return fltk::nativeWindowId(*m_impl->window);
}

std::optional<Rect> FltkWindow::listRowBounds(ControlId id, int row) const
{
    const FltkControl* control = m_impl->find(id);
    if (!control || !control->list)
        return std::nullopt;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // rowBounds() fails when the row is scrolled out of sight, which gives nothing, just like an
    // unknown id or a control that is not a list.
    if (!control->list->rowBounds(row, x, y, w, h))
        return std::nullopt;
    return Rect{x, y, w, h};
}

// ---- The window -------------------------------------------------------------

void FltkWindow::show()
{
    MainWindow& window = *m_impl->window;
    // Centring happens on the first show only. A later show after a hide keeps wherever the window
    // was.
    if (!m_impl->everShown) {
        centreWindow(window);
        m_impl->everShown = true;
    }
    window.show();
    // Handles pending events and redraws once without waiting, so the show takes effect before
    // returning.
    Fl::check();
}

bool FltkWindow::isShown() const
{
    // shown() is true once a native window exists. visible() also rules out a widget that has been
    // hidden.
    return m_impl->window->shown() && m_impl->window->visible();
}
std::string FltkWindow::title() const
{
    return m_impl->title;
}

void FltkWindow::setTitle(std::string_view title)
{
    m_impl->title = std::string(title);
    m_impl->window->copy_label(m_impl->title.c_str());
}

void FltkWindow::setDesktopIdentity(std::string_view windowClass,
                                    const std::vector<imaging::Image>& icons)
{
    m_impl->windowClass = std::string(windowClass);
    m_impl->window->xclass(m_impl->windowClass.c_str());
    // Empty images are skipped. The converted images are kept in Impl while the window gets raw
    // pointers to them.
    m_impl->icons.clear();
    std::vector<const Fl_RGB_Image*> shown;
    for (const imaging::Image& icon : icons) {
        if (icon.empty())
            continue;
        m_impl->icons.push_back(toFltkImage(icon));
        shown.push_back(m_impl->icons.back().get());
    }
    m_impl->window->icons(shown.data(), static_cast<int>(shown.size()));
}

Rect FltkWindow::clientArea() const
{
    // The client area is always at 0,0 with the size given to open(), because size_range() fixed
    // it.
    return {0, 0, m_impl->width, m_impl->height};
}

void FltkWindow::setWindowEnabled(bool enabled)
{
    m_impl->enabled = enabled;
    // Only the flag is stored. Clearing the hover and pushed widgets means no control keeps a
    // drag, release or hover it had when the window was disabled.
    if (!enabled) {
        Fl::belowmouse(nullptr);
        Fl::pushed(nullptr);
    }
}

bool FltkWindow::isWindowEnabled() const
{
    return m_impl->enabled;
}

void FltkWindow::raise()
{
    // Does nothing unless the window is shown. Calling show() again on a shown FLTK window raises
    // it, and then the native window takes the focus.
    if (m_impl->window->shown()) {
        m_impl->window->show();
        focusNativeWindow(*m_impl->window);
    }
}

void FltkWindow::showPictureFor(const imaging::Image& picture, std::chrono::milliseconds duration)
{
    auto image = toFltkImage(picture);
    // An empty picture still gives a 1x1 window.
    const int w = std::max(1, picture.width());
    const int h = std::max(1, picture.height());
    // The popup's constructor makes it the current group, so the box goes into the popup and not
    // into any group left open.
    Fl_Group::current(nullptr);
    Fl_Double_Window popup(w, h);
    Fl_Box box(0, 0, w, h);
    box.box(FL_NO_BOX);
    box.image(image.get());
    popup.end();
    popup.border(0);
    popup.set_non_modal();
    centreWindow(popup);

    setWindowEnabled(false);
    popup.show();
    const auto deadline = std::chrono::steady_clock::now() + duration;
    // Fl::wait() returns early whenever an event arrives, so the time left is recomputed on each
    // turn. For example, with 500 ms and an event after 120 ms, the next wait is about 380 ms.
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        Fl::wait(std::chrono::duration<double>(left).count());
    }
    popup.hide();
    box.image(nullptr);
    // Events queued while the picture was up are dropped, so nothing done during it acts
    // afterwards.
    m_impl->events.clear();
    setWindowEnabled(true);
    // Brings the main window back to the front with the focus, after the popup had it.
    raise();
    Fl::check();
}

// ---- Controls ---------------------------------------------------------------

Status FltkWindow::createControl(ControlId id, const ControlSpec& controlSpec)
{
    // The spec is checked against the kind of its parent before anything changes. A failure is
    // returned as is.
    if (Status allowed = checkNewControl(id, controlSpec, m_impl->kindOf(controlSpec.parent));
        !allowed)
        return allowed;
    // A control that already has this id is destroyed first, so creating with a used id replaces
    // it.
    m_impl->destroy(id);

    auto control = std::make_unique<FltkControl>();
    FltkControl& c = *control;
    c.owner = m_impl.get();
    c.id = id;
    c.kind = controlSpec.kind;
    c.style = controlSpec.style;
    c.parent = controlSpec.parent;
    c.text = controlSpec.text;
    c.items = controlSpec.items;
    if (controlSpec.kind == ControlKind::Field)
        c.hint = controlSpec.hint;
    c.font = defaultControlFont();
    c.bounds = controlSpec.bounds;
    c.minimum = controlSpec.minimum;
    c.maximum = controlSpec.maximum;
    // Checks, ranges and other state are filled in below, once the control is stored.
    c.value = firstValue(controlSpec);

    // FLTK places a panel's children in window coordinates too.
    Fl_Group* parent = m_impl->parentGroup(c);
    const bool inPanel = parent != m_impl->window.get();
    // Example: a panel at (20,40) with bounds (5,6,0,12) gives (25,46,1,12). Width and height are
    // at least 1.
    const Rect place{controlSpec.bounds.x + (inPanel ? parent->x() : 0),
                     controlSpec.bounds.y + (inPanel ? parent->y() : 0),
                     std::max(1, controlSpec.bounds.width), std::max(1, controlSpec.bounds.height)};
    makeWidget(c, controlSpec, place);

    // focusedControl() uses this reverse map to turn a widget back into its id.
    m_impl->widgetIds[c.widget] = id;
    m_impl->applyFont(c);
    parent->add(c.widget);
    parent->redraw();
    // order increases with each creation, so later controls always have larger values.
    c.order = ++m_impl->creationCounter;
    FltkControl* stored = control.get();
    m_impl->controls[id] = std::move(control);
    m_impl->fitTexts();
    // setValue() and setChecked() find the control by id, so they only work now that it is in
    // controls.
    if (controlSpec.kind == ControlKind::ProgressBar)
        setValue(id, stored->value);
    if ((controlSpec.kind == ControlKind::CheckBox || controlSpec.kind == ControlKind::Option) &&
        controlSpec.checked)
        setChecked(id, true);
    return {};
}

void FltkWindow::destroyControl(ControlId id)
{
    m_impl->destroy(id);
    // Texts are refitted because the set of controls has changed.
    m_impl->fitTexts();
}

bool FltkWindow::hasControl(ControlId id) const
{
    return m_impl->find(id) != nullptr;
}

Rect FltkWindow::bounds(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    if (!control)
        return {};
    // As created (a drop-down list keeps the height of its dropped list),
    // except that an Image takes its picture's size.
    Rect rect = control->bounds;
    // An Image with no picture keeps its created bounds.
    if (control->kind == ControlKind::Image && control->picture) {
        rect.width = control->picture->w();
        rect.height = control->picture->h();
    }
    return rect;
}

void FltkWindow::setEnabled(ControlId id, bool enabled)
{
    if (FltkControl* control = m_impl->find(id)) {
        if (enabled)
            control->widget->activate();
        else
            control->widget->deactivate();
    }
}

bool FltkWindow::isEnabled(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    // active() reads the widget's own flag. A control inside a deactivated panel still reports
    // enabled.
    return control && control->widget->active();
}

void FltkWindow::setVisible(ControlId id, bool visible)
{
    FltkControl* control = m_impl->find(id);
    if (!control)
        return;
    if (visible)
        control->widget->show();
    else
        control->widget->hide();
    // The parent is redrawn so the area a hidden control leaves behind gets repainted.
    if (Fl_Group* parent = control->widget->parent())
        parent->redraw();
    m_impl->fitTexts();
}

bool FltkWindow::isVisible(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    // visible() reads the widget's own flag, not whether its parents are shown.
    return control && control->widget->visible();
}

void FltkWindow::setText(ControlId id, std::string_view text)
{
    FltkControl* control = m_impl->find(id);
    if (!control)
        return;
    const std::string value(text);
    // Where each kind keeps its text: buttons and texts keep a copy in control->text and show it
    // as the label. A Field's text lives only in its input, and a Spin's in its SpinBox.
    switch (control->kind) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::Option:
        control->text = value;
        control->widget->copy_label(literalButtonCaption(value).c_str());
        break;
    case ControlKind::Text:
        control->text = value;
        control->widget->copy_label(value.c_str());
        break;
    case ControlKind::Field:
        // Multi-line text is stored with LF breaks here, and text() turns it back into CR LF.
        control->input->value(hasStyle(control->style, ControlStyle::MultiLine)
                                  ? withLfBreaks(value).c_str()
                                  : value.c_str());
        break;
    case ControlKind::Spin:
        control->spin->setText(value);
        break;
    case ControlKind::ProgressBar:
        control->text = value;
        // The plain label type draws the text literally.
        control->widget->labeltype(kPlainLabel);
        control->widget->copy_label(value.c_str());
        break;
    default:
        control->text = value;
        // Other kinds only store the text. Their widget is unchanged, so the redraw below is
        // skipped.
        return;
    }
    control->widget->redraw();
    if (control->widget->parent())
        control->widget->parent()->redraw();
}

std::string FltkWindow::text(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    if (!control)
        return {};
    switch (control->kind) {
    case ControlKind::Field:
        return hasStyle(control->style, ControlStyle::MultiLine)
                   ? withCrLfBreaks(control->input->value())
                   : std::string(control->input->value());
    case ControlKind::Spin:
        return control->spin->text();
    case ControlKind::DropDownList: {
        // Fl_Choice gives -1 when nothing is chosen. An index past items gives an empty string as
        // well.
        const int chosen = static_cast<const Fl_Choice*>(control->widget)->value();
        return chosen >= 0 && chosen < static_cast<int>(control->items.size())
                   ? control->items[static_cast<std::size_t>(chosen)]
                   : std::string();
    }
    default:
        return control->text;
    }
}

void FltkWindow::setChecked(ControlId id, bool checked)
{
    FltkControl* control = m_impl->find(id);
    if (!control)
        return;
    // The cast is used only in the CheckBox and Option branches.
    auto* button = static_cast<Fl_Button*>(control->widget);
    if (control->kind == ControlKind::CheckBox)
        button->value(checked ? 1 : 0);
    else if (control->kind == ControlKind::Option) {
        // Checking goes through checkOption(). Unchecking clears only this button.
        if (checked)
            m_impl->checkOption(*control);
        else
            button->value(0);
    }
}

bool FltkWindow::isChecked(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    if (!control ||
        (control->kind != ControlKind::CheckBox && control->kind != ControlKind::Option))
        return false;
    return static_cast<const Fl_Button*>(control->widget)->value() != 0;
}

void FltkWindow::setValue(ControlId id, int value)
{
    FltkControl* control = m_impl->find(id);
    if (!control || !hasRange(control->kind))
        return;
    switch (control->kind) {
    case ControlKind::Spin:
        control->spin->setValue(value);
        return;
    case ControlKind::Slider:
        // Slider and ProgressBar keep their clamped value in control->value. A Spin's value lives
        // in its SpinBox.
        control->value = clampToRange(value, control->minimum, control->maximum);
        static_cast<Fl_Valuator*>(control->widget)->value(control->value);
        return;
    case ControlKind::ProgressBar: {
        control->value = clampToRange(value, control->minimum, control->maximum);
        auto* progress = static_cast<Fl_Progress*>(control->widget);
        // An empty range (one step) shows no progress, as a bar from 0 to 0 does.
        const int span = control->maximum - control->minimum;
        progress->minimum(0);
        progress->maximum(span > 0 ? static_cast<float>(span) : 1.0f);
        progress->value(span > 0 ? static_cast<float>(control->value - control->minimum) : 0.0f);
        return;
    }
    default:
        return;
    }
}

int FltkWindow::value(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    if (!control || !hasRange(control->kind))
        return 0;
    if (control->kind == ControlKind::Spin)
        return control->spin->value();
    return control->value;
}

void FltkWindow::setRange(ControlId id, int minimum, int maximum)
{
    FltkControl* control = m_impl->find(id);
    // An inverted range is ignored and leaves the old one.
    if (!control || !hasRange(control->kind) || maximum < minimum)
        return;
    control->minimum = minimum;
    control->maximum = maximum;
    if (control->kind == ControlKind::Spin) {
        // The SpinBox keeps its own value, so the re-clamp below is skipped.
        control->spin->setRange(minimum, maximum);
        return;
    }
    if (control->kind == ControlKind::Slider)
        static_cast<Fl_Valuator*>(control->widget)->bounds(minimum, maximum);
    // Re-clamps the stored value into the new range. For example, 50 with range 0..20 becomes 20.
    // A progress bar is rescaled as well.
    setValue(id, control->value);
    control->widget->redraw();
}

std::pair<int, int> FltkWindow::range(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    if (!control || !hasRange(control->kind))
        return {0, 0};
    return {control->minimum, control->maximum};
}

void FltkWindow::setSelectedIndex(ControlId id, int index)
{
    FltkControl* control = m_impl->find(id);
    if (!control)
        return;
    if (control->list) {
        control->list->selectRow(index);
    } else if (control->kind == ControlKind::DropDownList) {
        auto* choice = static_cast<Fl_Choice*>(control->widget);
        // indexOrNone() gives a negative result for an index the items don't cover, and that
        // clears the choice through a null menu item.
        if (const int chosen = indexOrNone(index, static_cast<int>(control->items.size()));
            chosen >= 0)
            choice->value(chosen);
        else
            choice->value(static_cast<const Fl_Menu_Item*>(nullptr));
        choice->redraw();
    }
}

int FltkWindow::selectedIndex(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    if (!control)
        return -1;
    // A list view is checked before the kind, so any control with a ListView part answers with its
    // row.
    if (control->list)
        return control->list->selectedRow();
    if (control->kind == ControlKind::DropDownList)
        return static_cast<const Fl_Choice*>(control->widget)->value();
    return -1;
}

int FltkWindow::itemCount(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    if (!control)
        return 0;
    if (control->list)
        return control->list->rowCount();
    if (control->kind == ControlKind::DropDownList)
        return static_cast<int>(control->items.size());
    return 0;
}

int FltkWindow::addRow(ControlId id, const std::vector<std::string>& cells)
{
    FltkControl* control = m_impl->find(id);
    // The row methods below act only on controls with a ListView part. Otherwise they do nothing
    // or give -1 or an empty string.
    return control && control->list ? control->list->addRow(cells) : -1;
}

void FltkWindow::setCell(ControlId id, int row, int column, std::string_view text)
{
    if (FltkControl* control = m_impl->find(id); control && control->list)
        control->list->setCell(row, column, std::string(text));
}

std::string FltkWindow::cell(ControlId id, int row, int column) const
{
    const FltkControl* control = m_impl->find(id);
    return control && control->list ? control->list->cell(row, column) : std::string();
}

void FltkWindow::removeRow(ControlId id, int row)
{
    if (FltkControl* control = m_impl->find(id); control && control->list)
        control->list->removeRow(row);
}

void FltkWindow::clearRows(ControlId id)
{
    if (FltkControl* control = m_impl->find(id); control && control->list)
        control->list->clearRows();
}

void FltkWindow::setRowTooltip(ControlId id, int row, std::string_view text)
{
    if (FltkControl* control = m_impl->find(id); control && control->list)
        control->list->setRowTooltip(row, std::string(text));
}

std::string FltkWindow::rowTooltip(ControlId id, int row) const
{
    const FltkControl* control = m_impl->find(id);
    return control && control->list ? control->list->rowTooltip(row) : std::string();
}

void FltkWindow::setPicture(ControlId id, const imaging::Image& picture)
{
    FltkControl* control = m_impl->find(id);
    if (!control ||
        (control->kind != ControlKind::Image && control->kind != ControlKind::ImageButton))
        return;
    // The widget is detached before the assignment may free the old image, so it never draws from
    // a freed picture.
    control->widget->image(nullptr);
    control->widget->deimage(nullptr);
    control->picture = toFltkImage(picture);
    m_impl->applyPicture(*control);
}

void FltkWindow::setSwatchColour(ControlId id, imaging::Rgb colour)
{
    FltkControl* control = m_impl->find(id);
    if (!control || control->kind != ControlKind::ColourSwatch)
        return;
    control->swatch = colour;
    const Fl_Color fill = fl_rgb_color(colour.r, colour.g, colour.b);
    // Setting the selection colour too keeps the swatch the same colour while pressed.
    control->widget->color(fill, fill);
    control->widget->redraw();
}

imaging::Rgb FltkWindow::swatchColour(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    return control && control->kind == ControlKind::ColourSwatch ? control->swatch : imaging::Rgb{};
}

void FltkWindow::setTooltip(ControlId id, std::string_view text)
{
    FltkControl* control = m_impl->find(id);
    if (!control)
        return;
    control->tooltip = std::string(text);
    // An empty text gives a null tooltip, which shows none. A spin's input gets the same text,
    // because the pointer rests on it.
    control->widget->copy_tooltip(control->tooltip.empty() ? nullptr : control->tooltip.c_str());
    if (control->spin)
        control->spin->input().copy_tooltip(control->widget->tooltip());
}

std::string FltkWindow::tooltip(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    return control ? control->tooltip : std::string();
}

std::string FltkWindow::hint(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    return control ? control->hint : std::string();
}

void FltkWindow::setFont(ControlId id, const Font& font)
{
    if (FltkControl* control = m_impl->find(id)) {
        control->font = font;
        m_impl->applyFont(*control);
    }
}

Font FltkWindow::font(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    return control ? control->font : Font{};
}

ControlId FltkWindow::focusedControl() const
{
    // Walks from the focused widget up through its parents. Focus inside a compound control, such
    // as a spin's input, reports the control that owns it.
    for (const Fl_Widget* widget = Fl::focus(); widget; widget = widget->parent()) {
        if (auto it = m_impl->widgetIds.find(widget); it != m_impl->widgetIds.end())
            return it->second;
    }
    return kNoControl;
}

void FltkWindow::setFocus(ControlId id)
{
    FltkControl* control = m_impl->find(id);
    if (!control)
        return;
    // reportFocus is false only while the focus is moved here, so focus moved by the program is
    // not reported. A control with an input part gives the focus to that input.
    m_impl->reportFocus = false;
    if (control->input)
        control->input->take_focus();
    else
        control->widget->take_focus();
    m_impl->reportFocus = true;
}

void FltkWindow::setDeleteShortcut(bool on)
{
    // Only the flag is stored here.
    m_impl->deleteShortcut = on;
}
bool FltkWindow::deleteShortcut() const
{
    return m_impl->deleteShortcut;
}

} // namespace pf::ui

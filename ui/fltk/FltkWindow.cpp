#include "ui/fltk/FltkWindow.h"

#include "common/DesktopOpener.h"
#include "ui/TextRules.h"
#include "ui/fltk/FltkWidgets.h"
#include "ui/fltk/MessageDialog.h"
#include "ui/fltk/NativeDisplay.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Tooltip.H>

#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>

namespace pf::ui {

using namespace pf::ui::fltk;

namespace {

constexpr int kDropDownHeight = 21;

bool hasRange(ControlKind kind)
{
    return kind == ControlKind::Spin || kind == ControlKind::Slider ||
           kind == ControlKind::ProgressBar;
}

// Button captions mark keyboard shortcuts with "&"; ours are literal.
std::string literalButtonCaption(std::string_view text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

// Points at 96 dots per inch, less a tenth: the desktop's sans-serif face
// (DejaVu Sans) runs about a tenth wider, with a taller lower case, than the
// faces such form layouts were drawn for, and the smaller size gives the same
// look in the same room.
int pointsToPixels(int points)
{
    return static_cast<int>(std::lround(points * 96.0 / 72.0 * 0.9));
}

// FLTK names fonts by index; each face and weight gets one, made on first use.
// Xft reads a leading 'B' as bold and ' ' as regular, and fontconfig finds
// the closest installed face for a name it does not know.
Fl_Font fontIndex(const Font& font)
{
    static std::map<std::pair<std::string, bool>, Fl_Font> indices;
    static std::deque<std::string> names; // FLTK keeps the pointers
    const auto key = std::make_pair(font.face, font.bold);
    if (auto it = indices.find(key); it != indices.end())
        return it->second;
    const Fl_Font index = static_cast<Fl_Font>(FL_FREE_FONT + static_cast<int>(indices.size()));
    names.push_back((font.bold ? "B" : " ") + font.face);
    Fl::set_font(index, names.back().c_str());
    indices[key] = index;
    return index;
}

std::unique_ptr<Fl_RGB_Image> toFltkImage(const imaging::Image& picture)
{
    if (picture.empty())
        return nullptr;
    auto* pixels = new uchar[picture.byteSize()];
    std::memcpy(pixels, picture.data(), picture.byteSize());
    auto image = std::make_unique<Fl_RGB_Image>(pixels, picture.width(), picture.height(), 3);
    image->alloc_array = 1;
    return image;
}

// FLTK's filter patterns match case-sensitively; "*.jpg" becomes
// "*.[jJ][pP][gG]", several patterns one "{a,b}" alternative.
std::string fltkFilter(const FileFilter& filter)
{
    std::string pattern;
    for (std::size_t i = 0; i < filter.patterns.size(); ++i) {
        if (i > 0)
            pattern += ',';
        for (unsigned char c : filter.patterns[i]) {
            if (std::isalpha(c)) {
                pattern += '[';
                pattern += static_cast<char>(std::tolower(c));
                pattern += static_cast<char>(std::toupper(c));
                pattern += ']';
            } else {
                pattern += static_cast<char>(c);
            }
        }
    }
    if (filter.patterns.size() > 1)
        pattern = "{" + pattern + "}";
    std::string label = filter.label;
    std::replace(label.begin(), label.end(), '\t', ' ');
    std::replace(label.begin(), label.end(), '\n', ' ');
    return label + "\t" + pattern;
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// ---- State ------------------------------------------------------------------

struct FltkControl {
    FltkWindow::Impl* owner = nullptr;
    ControlId id = kNoControl;
    ControlKind kind = ControlKind::Text;
    ControlStyle style = ControlStyle::None;
    ControlId parent = kNoControl;
    Fl_Widget* widget = nullptr;
    Rect bounds;                // as created, in the parent's coordinates
    std::uint64_t order = 0;    // creation order: later controls lie on top
    Fl_Input_* input = nullptr; // a field, or a spin's edit part
    ListView* list = nullptr;
    SpinBox* spin = nullptr;
    std::unique_ptr<Fl_RGB_Image> picture;
    std::unique_ptr<Fl_Image> inactivePicture;
    std::string text; // the caption as given
    std::string tooltip;
    std::vector<std::string> items;
    Font font;
    int minimum = 0;
    int maximum = 0;
    int value = 0; // slider and progress bar
    int optionGroup = 0;
    imaging::Rgb swatch{255, 255, 255};
};

// The main window: eats input while disabled, turns the Delete key into the
// shortcut, and reports the close box instead of closing.
class MainWindow : public Fl_Double_Window {
public:
    MainWindow(int w, int h, FltkWindow::Impl& owner) : Fl_Double_Window(w, h), m_owner(owner) {}
    int handle(int event) override;

private:
    FltkWindow::Impl& m_owner;
};

struct FltkWindow::Impl {
    std::unique_ptr<MainWindow> window;
    std::string title;
    int width = 0;
    int height = 0;
    bool enabled = true;
    bool deleteShortcut = false;
    bool everShown = false;
    bool reportFocus = true;
    std::map<ControlId, std::unique_ptr<FltkControl>> controls;
    std::unordered_map<const Fl_Widget*, ControlId> widgetIds;
    std::deque<Event> events;
    std::atomic<bool> woken{false};
    int nextOptionGroup = 1;
    int lastOptionGroup = 0;
    std::uint64_t creationCounter = 0;

    void post(Event event)
    {
        if (enabled)
            events.push_back(event);
    }
    FltkControl* find(ControlId id)
    {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second.get();
    }
    const FltkControl* find(ControlId id) const
    {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second.get();
    }
    Fl_Group* parentGroup(const FltkControl& control)
    {
        if (control.parent != kNoControl)
            if (FltkControl* panel = find(control.parent))
                return static_cast<Fl_Group*>(panel->widget);
        return window.get();
    }
    void applyFont(FltkControl& control);
    void applyPicture(FltkControl& control);
    void checkOption(FltkControl& chosen);
    void destroy(ControlId id);
    void fitTexts();
    static void onWidget(Fl_Widget* widget, void* data);
};

int MainWindow::handle(int event)
{
    if (!m_owner.enabled) {
        switch (event) {
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_MOUSEWHEEL:
        case FL_KEYBOARD:
        case FL_KEYUP:
        case FL_SHORTCUT:
            return 1;
        default:
            break;
        }
    }
    // Delete in a text keeps deleting text, whatever the text widget made of it.
    if (event == FL_SHORTCUT && m_owner.deleteShortcut && Fl::event_key() == FL_Delete &&
        !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META | FL_SHIFT)) &&
        !dynamic_cast<Fl_Input_*>(Fl::focus())) {
        m_owner.post(Event::shortcut());
        return 1;
    }
    return Fl_Double_Window::handle(event);
}

void FltkWindow::Impl::onWidget(Fl_Widget*, void* data)
{
    auto* control = static_cast<FltkControl*>(data);
    Impl& self = *control->owner;
    switch (control->kind) {
    case ControlKind::Option:
        self.checkOption(*control);
        break;
    case ControlKind::Slider:
        control->value =
            static_cast<int>(std::lround(static_cast<Fl_Valuator*>(control->widget)->value()));
        break;
    default:
        break;
    }
    self.post(Event::onControl(control->id));
}

void FltkWindow::Impl::checkOption(FltkControl& chosen)
{
    for (auto& [id, other] : controls)
        if (other->kind == ControlKind::Option && other->optionGroup == chosen.optionGroup)
            static_cast<Fl_Button*>(other->widget)->value(other.get() == &chosen ? 1 : 0);
}

void FltkWindow::Impl::applyFont(FltkControl& control)
{
    const Fl_Font index = fontIndex(control.font);
    const int size = pointsToPixels(control.font.points);
    Fl_Widget* widget = control.widget;
    widget->labelfont(index);
    widget->labelsize(size);
    if (control.input) {
        control.input->textfont(index);
        control.input->textsize(size);
    }
    if (control.kind == ControlKind::DropDownList) {
        auto* choice = static_cast<Fl_Choice*>(widget);
        choice->textfont(index);
        choice->textsize(size);
    }
    if (control.list)
        control.list->setCellFont(index, size);
    widget->redraw();
    if (widget->parent())
        widget->parent()->redraw();
}

void FltkWindow::Impl::applyPicture(FltkControl& control)
{
    control.inactivePicture.reset();
    if (control.picture) {
        control.inactivePicture.reset(control.picture->copy());
        control.inactivePicture->inactive();
    }
    control.widget->image(control.picture.get());
    control.widget->deimage(control.inactivePicture.get());
    if (control.kind == ControlKind::Image && control.picture)
        control.widget->size(control.picture->w(), control.picture->h());
    if (control.widget->parent())
        control.widget->parent()->redraw();
}

void FltkWindow::Impl::destroy(ControlId id)
{
    FltkControl* control = find(id);
    if (!control)
        return;
    std::vector<ControlId> children;
    for (const auto& [childId, child] : controls)
        if (child->parent == id)
            children.push_back(childId);
    for (ControlId child : children)
        destroy(child);
    Fl_Widget* widget = control->widget;
    widgetIds.erase(widget);
    if (Fl_Group* parent = widget->parent()) {
        parent->remove(widget);
        parent->redraw();
    }
    widget->image(nullptr);
    widget->deimage(nullptr);
    // Deleted on the next wait, never under a running callback.
    widget->hide();
    Fl::delete_widget(widget);
    controls.erase(id);
}

namespace {

// Whether a control paints its whole rectangle, hiding what lies beneath.
bool coversWhatLiesBeneath(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Text:
    case ControlKind::Frame:
    case ControlKind::GroupBox:
    case ControlKind::CheckBox:
    case ControlKind::Option:
    case ControlKind::Panel:
        return false;
    default:
        return true;
    }
}

} // namespace

// A left-aligned text ends where a control on top of it begins, so that its
// caption is fitted (see kPlainLabel) into the part that can be seen rather
// than running under the other control.
void FltkWindow::Impl::fitTexts()
{
    for (auto& [id, text] : controls) {
        if (text->kind != ControlKind::Text || hasStyle(text->style, ControlStyle::Centred))
            continue;
        const Rect& r = text->bounds;
        int right = r.x + r.width;
        for (const auto& [otherId, other] : controls) {
            if (other->order <= text->order || other->parent != text->parent ||
                !coversWhatLiesBeneath(other->kind) || !other->widget->visible())
                continue;
            const Rect o{other->bounds.x, other->bounds.y, other->widget->w(), other->widget->h()};
            if (o.y < r.y + r.height && o.y + o.height > r.y && o.x > r.x && o.x < right)
                right = o.x;
        }
        if (text->widget->w() != right - r.x) {
            text->widget->size(std::max(1, right - r.x), text->widget->h());
            if (text->widget->parent())
                text->widget->parent()->redraw();
        }
    }
}

// ---- Opening ----------------------------------------------------------------

namespace {

int windowCallbackEscapeGuard()
{
    // FLTK closes a window on Escape; a form window keeps Escape for itself.
    return Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape;
}

void onCloseBox(Fl_Widget*, void* data)
{
    if (windowCallbackEscapeGuard())
        return;
    static_cast<FltkWindow::Impl*>(data)->post(Event::closeRequest());
}

} // namespace

Result<std::unique_ptr<FltkWindow>> FltkWindow::open(std::string_view title, int clientWidth,
                                                     int clientHeight)
{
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
    Fl_Group::current(nullptr);
    impl->window = std::make_unique<MainWindow>(clientWidth, clientHeight, *impl);
    impl->window->end();
    impl->window->copy_label(impl->title.c_str());
    impl->window->size_range(clientWidth, clientHeight, clientWidth, clientHeight);
    impl->window->callback(onCloseBox, impl.get());
    return std::unique_ptr<FltkWindow>(new FltkWindow(std::move(impl)));
}

FltkWindow::FltkWindow(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

FltkWindow::~FltkWindow()
{
    m_impl->window->hide();
    std::vector<ControlId> ids;
    for (const auto& [id, control] : m_impl->controls)
        if (control->parent == kNoControl)
            ids.push_back(id);
    for (ControlId id : ids)
        m_impl->destroy(id);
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
    if (!control->list->rowBounds(row, x, y, w, h))
        return std::nullopt;
    return Rect{x, y, w, h};
}

// ---- The window -------------------------------------------------------------

void FltkWindow::show()
{
    MainWindow& window = *m_impl->window;
    if (!m_impl->everShown) {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        Fl::screen_work_area(x, y, w, h, 0);
        window.position(x + (w - window.w()) / 2, y + (h - window.h()) / 2);
        m_impl->everShown = true;
    }
    window.show();
    Fl::check();
}

bool FltkWindow::isShown() const
{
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

Rect FltkWindow::clientArea() const
{
    return {0, 0, m_impl->width, m_impl->height};
}

void FltkWindow::setWindowEnabled(bool enabled)
{
    m_impl->enabled = enabled;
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
    if (m_impl->window->shown()) {
        m_impl->window->show();
        focusNativeWindow(*m_impl->window);
    }
}

void FltkWindow::showPictureFor(const imaging::Image& picture, std::chrono::milliseconds duration)
{
    auto image = toFltkImage(picture);
    const int w = std::max(1, picture.width());
    const int h = std::max(1, picture.height());
    Fl_Group::current(nullptr);
    Fl_Double_Window popup(w, h);
    Fl_Box box(0, 0, w, h);
    box.box(FL_NO_BOX);
    box.image(image.get());
    popup.end();
    popup.border(0);
    popup.set_non_modal();
    int sx = 0;
    int sy = 0;
    int sw = 0;
    int sh = 0;
    Fl::screen_work_area(sx, sy, sw, sh, 0);
    popup.position(sx + (sw - w) / 2, sy + (sh - h) / 2);

    setWindowEnabled(false);
    popup.show();
    const auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        Fl::wait(std::chrono::duration<double>(left).count());
    }
    popup.hide();
    box.image(nullptr);
    m_impl->events.clear();
    setWindowEnabled(true);
    raise();
    Fl::check();
}

// ---- Controls ---------------------------------------------------------------

Status FltkWindow::createControl(ControlId id, const ControlSpec& controlSpec)
{
    if (id == kNoControl)
        return fail("control number 0 names no control");
    if (controlSpec.parent != kNoControl) {
        const FltkControl* parent = m_impl->find(controlSpec.parent);
        if (!parent || parent->kind != ControlKind::Panel || controlSpec.parent == id)
            return fail("the parent of control " + std::to_string(id) + " is not a panel");
    }
    if (hasRange(controlSpec.kind) && controlSpec.maximum < controlSpec.minimum)
        return fail("control " + std::to_string(id) +
                    " has a range whose maximum is below its minimum");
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
    c.font = defaultControlFont();
    c.bounds = controlSpec.bounds;
    c.minimum = controlSpec.minimum;
    c.maximum = controlSpec.maximum;
    c.value = hasRange(controlSpec.kind)
                  ? clampToRange(controlSpec.value, controlSpec.minimum, controlSpec.maximum)
                  : 0;

    Fl_Group* parent = m_impl->parentGroup(c);
    const int x = controlSpec.bounds.x + (parent == m_impl->window.get() ? 0 : parent->x());
    const int y = controlSpec.bounds.y + (parent == m_impl->window.get() ? 0 : parent->y());
    const int w = std::max(1, controlSpec.bounds.width);
    const int h = std::max(1, controlSpec.bounds.height);
    Fl_Group::current(nullptr);

    auto focusReporter = [impl = m_impl.get(), id]() {
        if (impl->reportFocus)
            impl->post(Event::onControl(id, ControlEventType::FocusGained));
    };

    switch (controlSpec.kind) {
    case ControlKind::ListView: {
        std::vector<ListView::Column> columns;
        for (const ListColumn& column : controlSpec.columns)
            columns.push_back({column.heading, column.width});
        c.list = new ListView(x, y, w, h, std::move(columns));
        c.list->onLeftClick = [impl = m_impl.get(), id]() {
            impl->post(Event::onControl(id, ControlEventType::LeftClick));
        };
        c.list->onSelectionChange = [impl = m_impl.get(), id]() {
            impl->post(Event::onControl(id));
        };
        c.widget = c.list;
        break;
    }
    case ControlKind::Button:
    case ControlKind::ImageButton: {
        Fl_Button* button = hasStyle(controlSpec.style, ControlStyle::Default)
                                ? new DefaultButton(x, y, w, h)
                                : new Fl_Button(x, y, w, h, nullptr);
        if (hasStyle(controlSpec.style, ControlStyle::Flat)) {
            button->box(FL_BORDER_BOX);
            button->down_box(FL_BORDER_BOX);
            button->color(FL_BACKGROUND_COLOR, FL_DARK1);
        }
        button->labeltype(kPlainLabel);
        if (controlSpec.kind == ControlKind::Button)
            button->copy_label(literalButtonCaption(controlSpec.text).c_str());
        button->callback(Impl::onWidget, &c);
        c.widget = button;
        break;
    }
    case ControlKind::ColourSwatch: {
        auto* button = new Fl_Button(x, y, w, h, nullptr);
        button->box(FL_THIN_UP_BOX);
        button->down_box(FL_THIN_DOWN_BOX);
        button->color(FL_WHITE, FL_WHITE);
        button->callback(Impl::onWidget, &c);
        c.widget = button;
        break;
    }
    case ControlKind::DropDownList: {
        auto* choice = new Fl_Choice(x, y, w, std::min(h, kDropDownHeight), nullptr);
        for (const std::string& item : controlSpec.items) {
            const int index = choice->add("item");
            choice->replace(index, item.c_str());
            const_cast<Fl_Menu_Item*>(choice->menu())[index].labeltype(kPlainLabel);
        }
        if (controlSpec.value >= 0 &&
            controlSpec.value < static_cast<int>(controlSpec.items.size()))
            choice->value(controlSpec.value);
        else
            choice->value(static_cast<const Fl_Menu_Item*>(nullptr));
        choice->callback(Impl::onWidget, &c);
        choice->down_box(FL_BORDER_BOX);
        c.widget = choice;
        break;
    }
    case ControlKind::Text:
    case ControlKind::Image: {
        auto* box = new Fl_Box(x, y, w, h);
        box->box(FL_NO_BOX);
        box->labeltype(kPlainLabel);
        if (controlSpec.kind == ControlKind::Text) {
            box->copy_label(controlSpec.text.c_str());
            box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_CLIP |
                       (hasStyle(controlSpec.style, ControlStyle::Centred) ? 0 : FL_ALIGN_LEFT));
        } else {
            box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
        }
        c.widget = box;
        break;
    }
    case ControlKind::Field: {
        Fl_Input_* input = nullptr;
        if (hasStyle(controlSpec.style, ControlStyle::ReadOnly)) {
            auto* output = new FocusReporting<Fl_Output>(x, y, w, h);
            output->onFocus = focusReporter;
            output->color(FL_BACKGROUND_COLOR);
            input = output;
        } else if (hasStyle(controlSpec.style, ControlStyle::MultiLine)) {
            auto* multi = new FocusReporting<Fl_Multiline_Input>(x, y, w, h);
            multi->onFocus = focusReporter;
            multi->wrap(1);
            input = multi;
        } else if (hasStyle(controlSpec.style, ControlStyle::Password)) {
            auto* secret = new FocusReporting<Fl_Secret_Input>(x, y, w, h);
            secret->onFocus = focusReporter;
            input = secret;
        } else {
            auto* plain = new FocusReporting<Fl_Input>(x, y, w, h);
            plain->onFocus = focusReporter;
            input = plain;
        }
        input->value(hasStyle(controlSpec.style, ControlStyle::MultiLine)
                         ? withLfBreaks(controlSpec.text).c_str()
                         : controlSpec.text.c_str());
        input->when(FL_WHEN_CHANGED);
        input->callback(Impl::onWidget, &c);
        c.input = input;
        c.widget = input;
        break;
    }
    case ControlKind::CheckBox:
    case ControlKind::Option: {
        Fl_Button* button = controlSpec.kind == ControlKind::CheckBox
                                ? static_cast<Fl_Button*>(new Fl_Check_Button(x, y, w, h))
                                : static_cast<Fl_Button*>(new Fl_Round_Button(x, y, w, h));
        button->type(FL_TOGGLE_BUTTON);
        button->labeltype(kPlainLabel);
        button->copy_label(literalButtonCaption(controlSpec.text).c_str());
        button->callback(Impl::onWidget, &c);
        if (controlSpec.kind == ControlKind::Option) {
            if (hasStyle(controlSpec.style, ControlStyle::StartsGroup) ||
                m_impl->lastOptionGroup == 0)
                m_impl->lastOptionGroup = m_impl->nextOptionGroup++;
            c.optionGroup = m_impl->lastOptionGroup;
        }
        c.widget = button;
        break;
    }
    case ControlKind::Spin: {
        c.spin = new SpinBox(x, y, w, h);
        c.spin->setRange(controlSpec.minimum, controlSpec.maximum);
        c.spin->setValue(controlSpec.value);
        c.spin->input().value(std::to_string(c.spin->value()).c_str());
        c.spin->input().onFocus = focusReporter;
        c.spin->onChange = [impl = m_impl.get(), id]() { impl->post(Event::onControl(id)); };
        c.input = &c.spin->input();
        c.widget = c.spin;
        break;
    }
    case ControlKind::Slider: {
        auto* slider = new TickSlider(x, y, w, h);
        slider->bounds(controlSpec.minimum, controlSpec.maximum);
        slider->step(1);
        slider->value(c.value);
        slider->callback(Impl::onWidget, &c);
        c.widget = slider;
        break;
    }
    case ControlKind::ProgressBar: {
        auto* progress = new Fl_Progress(x, y, w, h);
        progress->box(FL_THIN_DOWN_BOX);
        progress->color(FL_BACKGROUND2_COLOR, FL_SELECTION_COLOR);
        c.widget = progress;
        break;
    }
    case ControlKind::Frame: {
        auto* box = new Fl_Box(x, y, w, h);
        box->box(FL_BORDER_FRAME);
        box->color(FL_BLACK);
        c.widget = box;
        break;
    }
    case ControlKind::GroupBox: {
        auto* box = new Fl_Box(x, y, w, h);
        box->box(FL_ENGRAVED_FRAME);
        c.widget = box;
        break;
    }
    case ControlKind::Panel: {
        auto* group = new Fl_Group(x, y, w, h);
        group->end();
        group->box(FL_UP_BOX);
        group->resizable(nullptr);
        c.widget = group;
        break;
    }
    }
    Fl_Group::current(nullptr);

    m_impl->widgetIds[c.widget] = id;
    m_impl->applyFont(c);
    parent->add(c.widget);
    parent->redraw();
    c.order = ++m_impl->creationCounter;
    FltkControl* stored = control.get();
    m_impl->controls[id] = std::move(control);
    m_impl->fitTexts();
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
    if (Fl_Group* parent = control->widget->parent())
        parent->redraw();
    m_impl->fitTexts();
}

bool FltkWindow::isVisible(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    return control && control->widget->visible();
}

void FltkWindow::setText(ControlId id, std::string_view text)
{
    FltkControl* control = m_impl->find(id);
    if (!control)
        return;
    const std::string value(text);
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
        control->input->value(hasStyle(control->style, ControlStyle::MultiLine)
                                  ? withLfBreaks(value).c_str()
                                  : value.c_str());
        break;
    case ControlKind::Spin:
        control->spin->setText(value);
        break;
    default:
        control->text = value;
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
    auto* button = static_cast<Fl_Button*>(control->widget);
    if (control->kind == ControlKind::CheckBox)
        button->value(checked ? 1 : 0);
    else if (control->kind == ControlKind::Option) {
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
    if (!control || !hasRange(control->kind) || maximum < minimum)
        return;
    control->minimum = minimum;
    control->maximum = maximum;
    if (control->kind == ControlKind::Spin) {
        control->spin->setRange(minimum, maximum);
        return;
    }
    if (control->kind == ControlKind::Slider)
        static_cast<Fl_Valuator*>(control->widget)->bounds(minimum, maximum);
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
        if (index >= 0 && index < static_cast<int>(control->items.size()))
            choice->value(index);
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

void FltkWindow::setPicture(ControlId id, const imaging::Image& picture)
{
    FltkControl* control = m_impl->find(id);
    if (!control ||
        (control->kind != ControlKind::Image && control->kind != ControlKind::ImageButton))
        return;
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
    control->widget->copy_tooltip(control->tooltip.empty() ? nullptr : control->tooltip.c_str());
    if (control->spin)
        control->spin->input().copy_tooltip(control->widget->tooltip());
}

std::string FltkWindow::tooltip(ControlId id) const
{
    const FltkControl* control = m_impl->find(id);
    return control ? control->tooltip : std::string();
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
    m_impl->reportFocus = false;
    if (control->input)
        control->input->take_focus();
    else
        control->widget->take_focus();
    m_impl->reportFocus = true;
}

void FltkWindow::setDeleteShortcut(bool on)
{
    m_impl->deleteShortcut = on;
}
bool FltkWindow::deleteShortcut() const
{
    return m_impl->deleteShortcut;
}

// ---- Events -----------------------------------------------------------------

Event FltkWindow::waitEvent()
{
    for (;;) {
        if (!m_impl->events.empty()) {
            Event event = m_impl->events.front();
            m_impl->events.pop_front();
            return event;
        }
        reapDesktopOpeners();
        // With no window left to show there is nothing to wait for.
        if (!Fl::first_window() || Fl::wait(1.0) < 0)
            return Event::closeRequest();
        m_impl->woken = false;
    }
}

std::optional<Event> FltkWindow::waitEvent(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    Fl::check();
    for (;;) {
        if (!m_impl->events.empty()) {
            Event event = m_impl->events.front();
            m_impl->events.pop_front();
            return event;
        }
        if (m_impl->woken.exchange(false))
            return std::nullopt;
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return std::nullopt;
        reapDesktopOpeners();
        Fl::wait(std::chrono::duration<double>(left).count());
    }
}

void FltkWindow::wake()
{
    m_impl->woken = true;
    Fl::awake();
}

// ---- Dialogs ----------------------------------------------------------------

MessageAnswer FltkWindow::messageBox(std::string_view title, std::string_view text,
                                     MessageButtons buttons)
{
    const Font font = defaultControlFont();
    const MessageAnswer answer =
        runMessageDialog(m_impl->window.get(), std::string(title), withLfBreaks(text), buttons,
                         fontIndex(font), pointsToPixels(font.points));
    // The dialog is gone only once the display hears of it; the caller may go
    // on with long work (a build, a save) before the window waits for events
    // again, and the answered dialog must not stay on the screen meanwhile.
    Fl::flush();
    return answer;
}

std::optional<std::string> FltkWindow::chooseFolder(std::string_view title,
                                                    std::string_view startFolder)
{
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
    const std::string titleText(title);
    const std::string start(startFolder);
    chooser.title(titleText.c_str());
    if (!start.empty())
        chooser.directory(start.c_str());
    if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename())
        return std::nullopt;
    return withoutTrailingSlash(chooser.filename());
}

std::vector<std::string> FltkWindow::chooseFiles(std::string_view title, const FileFilter& filter)
{
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_MULTI_FILE);
    const std::string titleText(title);
    const std::string filterText = fltkFilter(filter);
    chooser.title(titleText.c_str());
    chooser.filter(filterText.c_str());
    std::vector<std::string> files;
    if (chooser.show() != 0)
        return files;
    for (int i = 0; i < chooser.count(); ++i)
        if (const char* name = chooser.filename(i); name && *name)
            files.emplace_back(name);
    return files;
}

std::optional<std::string> FltkWindow::chooseFile(std::string_view title, const FileFilter& filter)
{
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_FILE);
    const std::string titleText(title);
    const std::string filterText = fltkFilter(filter);
    chooser.title(titleText.c_str());
    chooser.filter(filterText.c_str());
    if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename())
        return std::nullopt;
    return std::string(chooser.filename());
}

std::optional<imaging::Rgb> FltkWindow::chooseColour(std::string_view title, imaging::Rgb start)
{
    const std::string titleText(title);
    uchar red = start.r;
    uchar green = start.g;
    uchar blue = start.b;
    const bool chosen = fl_color_chooser(titleText.c_str(), red, green, blue, 2) != 0;
    Fl::flush(); // off the screen now, as an answered message box
    if (!chosen)
        return std::nullopt;
    return imaging::Rgb{red, green, blue};
}

Status FltkWindow::openAddress(std::string_view address)
{
    return startDesktopOpener(address);
}

} // namespace pf::ui

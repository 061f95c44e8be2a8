/*
 * Draws and handles the form's own FLTK widgets: captions whose font shrinks to fit, a framed
 * default button, a slider with a tick per unit step, a single-selection table list and a spin
 * box. registerPlainLabel must run before any kPlainLabel caption is drawn. ListView keeps its
 * cells, row tooltips and selection itself, indexed alike by row, and reports clicks, selection
 * changes and drops through its optional callbacks. SpinBox holds an int clamped to its range,
 * reads it from typed text, steps it with its arrows and calls onChange after each.
 */
#include "ui/fltk/FltkWidgets.h"

#include "ui/ControlRules.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

namespace pf::ui::fltk {

namespace {

constexpr Fl_Fontsize kSmallestFittedSize = 8;

// The font size at which text fits w x h: the label's own size, or smaller
// (down to kSmallestFittedSize) when the desktop's face is wider than the one
// the layout was made for. A caption is never cut off while a smaller size
// would show it whole.
Fl_Fontsize fittedSize(const Fl_Label* label, int w, int h, Fl_Align align)
{
    Fl_Fontsize size = label->size;
    // An empty caption or a control with no width keeps the label's own size.
    if (!label->value || !*label->value || w <= 0)
        return size;
    const bool wraps = (align & FL_ALIGN_WRAP) != 0;
    const std::string text = label->value;
    // Sizes are tried from the label's size down one at a time and the first that fits wins; a
    // caption still too wide is drawn at kSmallestFittedSize anyway.
    for (; size > kSmallestFittedSize; --size) {
        fl_font(label->font, size);
        int naturalWidth = 0;
        int naturalHeight = 0;
        // A zero width makes fl_measure measure without wrapping, giving the widest line.
        fl_measure(text.c_str(), naturalWidth, naturalHeight, 0);
        if (naturalWidth <= w)
            break;
        if (wraps) {
            // Wrapped, it fits when no word is wider than the control and the
            // lines fit its height.
            double widestWord = 0;
            std::size_t start = 0;
            while (start < text.size()) {
                // Words end at a space or newline; start skips the separator, and two separators
                // in a row give a zero-width word.
                std::size_t end = text.find_first_of(" \n", start);
                if (end == std::string::npos)
                    end = text.size();
                widestWord = std::max(widestWord,
                                      fl_width(text.data() + start, static_cast<int>(end - start)));
                start = end + 1;
            }
            // Now the control's width is passed, so fl_measure wraps to it and reports the wrapped
            // height.
            int wrappedWidth = w;
            int wrappedHeight = 0;
            fl_measure(text.c_str(), wrappedWidth, wrappedHeight, 0);
            // The height allowed is at least one line's height, so a control shorter than a line
            // still fits one line.
            if (widestWord <= w && wrappedHeight <= std::max(h, fl_height()))
                break;
        }
    }
    return size;
}

void drawPlainLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align)
{
    fl_font(label->font, fittedSize(label, w, h, align));
    fl_color(label->color);
    // The final 0 turns off FLTK's @ symbol codes, so an '@' in a caption is drawn as written.
    fl_draw(label->value, x, y, w, h, align, label->image, 0);
}

void measurePlainLabel(const Fl_Label* label, int& w, int& h)
{
    // Measured at the label's own size, not the fitted one; w on entry is passed on as
    // fl_measure's wrap width.
    fl_font(label->font, label->size);
    fl_measure(label->value, w, h, 0);
    if (label->image) {
        w = std::max(w, label->image->w());
        h += label->image->h();
    }
}

} // namespace

void registerPlainLabel()
{
    Fl::set_labeltype(kPlainLabel, drawPlainLabel, measurePlainLabel);
}

// ---- DefaultButton ----------------------------------------------------------

void DefaultButton::draw()
{
    Fl_Button::draw();
    // A one-pixel frame in the foreground colour, dimmed when inactive, is drawn over the ordinary
    // button's box.
    fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    fl_rect(x(), y(), w(), h());
}

// ---- TickSlider -------------------------------------------------------------

void TickSlider::draw()
{
    Fl_Hor_Nice_Slider::draw();
    // The range rounded to whole steps: 0 to 10 gives 10 steps and 11 ticks; there are no ticks
    // for an empty range or when they would fall under 3 pixels apart.
    const int steps = static_cast<int>(std::abs(maximum() - minimum()) + 0.5);
    if (steps <= 0 || steps > w() / 3)
        return;
    // The knob's centre travels between half a knob from either end.
    const int inner = w() - Fl::box_dw(box());
    // The knob is slider_size() of the inner width but never under h()/2 + 1 pixels.
    const int knob = std::max(static_cast<int>(slider_size() * inner + 0.5), h() / 2 + 1);
    const int left = x() + Fl::box_dx(box()) + knob / 2;
    const int travel = inner - knob;
    fl_color(active_r() ? FL_DARK3 : fl_inactive(FL_DARK3));
    for (int i = 0; i <= steps; ++i) {
        // Worked: travel 180 and 10 steps put ticks 18 pixels apart, from left to left + 180.
        const int tickX = left + travel * i / steps;
        fl_line(tickX, y() + h() - 4, tickX, y() + h() - 2);
    }
}

// ---- ListView ---------------------------------------------------------------

ListView::ListView(int x, int y, int w, int h, std::vector<Column> columns)
    : Fl_Table(x, y, w, h), m_columns(std::move(columns))
{
    box(FL_DOWN_FRAME);
    color(FL_BACKGROUND2_COLOR);
    // A column header row, user-resizable columns and no row header; widths come from the columns
    // given.
    col_header(1);
    col_header_height(20);
    col_resize(1);
    row_header(0);
    cols(static_cast<int>(m_columns.size()));
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        col_width(static_cast<int>(i), m_columns[i].width);
    rows(0);
    row_height_all(17);
    // end() closes the table's group, so widgets made after it are not added to the table.
    end();
}

void ListView::setCellFont(Fl_Font font, Fl_Fontsize size)
{
    m_font = font;
    m_size = size;
    // Rows are size + 6 pixels high, at least 17: size 14 gives 20.
    row_height_all(std::max(17, size + 6));
    redraw();
}

int ListView::addRow(const std::vector<std::string>& cells)
{
    std::vector<std::string> row(m_columns.size());
    // Extra cells are dropped and missing ones left empty, so each row holds one string per
    // column.
    for (std::size_t i = 0; i < row.size() && i < cells.size(); ++i)
        row[i] = cells[i];
    m_rows.push_back(std::move(row));
    m_rowTooltips.emplace_back();
    rows(rowCount());
    row_height_all(std::max(17, m_size + 6));
    redraw();
    return rowCount() - 1;
}

void ListView::setCell(int row, int column, const std::string& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(m_columns.size()))
        return;
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    redraw();
}

std::string ListView::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(m_columns.size()))
        return {};
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ListView::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows.erase(m_rows.begin() + row);
    m_rowTooltips.erase(m_rowTooltips.begin() + row);
    // Row indices shift, so the tooltip row is forgotten and the next pointer move sets the area
    // again.
    m_tooltipRow = -1;
    // The selection follows its row: with row 5 selected, removing row 2 leaves row 4 selected;
    // removing row 5 clears it.
    if (m_selected == row)
        m_selected = -1;
    else if (m_selected > row)
        --m_selected;
    rows(rowCount());
    redraw();
}

void ListView::setRowTooltip(int row, std::string text)
{
    if (row >= 0 && row < rowCount())
        m_rowTooltips[static_cast<std::size_t>(row)] = std::move(text);
    m_tooltipRow = -1;
}

std::string ListView::rowTooltip(int row) const
{
    return row >= 0 && row < rowCount() ? m_rowTooltips[static_cast<std::size_t>(row)]
                                        : std::string();
}

void ListView::showRowTooltip()
{
    int row = -1;
    int column = -1;
    ResizeFlag resize = RESIZE_NONE;
    if (cursor2rowcol(row, column, resize) != CONTEXT_CELL)
        row = -1;
    // The same row as last time leaves the tooltip alone, so moves within one row do not restart
    // it.
    if (row == m_tooltipRow)
        return;
    m_tooltipRow = row;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // No row, an empty tooltip or a row not wholly in view clears the tooltip area.
    if (row < 0 || m_rowTooltips[static_cast<std::size_t>(row)].empty() ||
        !rowBounds(row, x, y, w, h)) {
        Fl_Tooltip::enter_area(this, 0, 0, 0, 0, nullptr);
        return;
    }
    // FLTK keeps the pointer it is given while the tooltip may show.
    Fl_Tooltip::enter_area(this, x - this->x(), y - this->y(), w, h,
                           m_rowTooltips[static_cast<std::size_t>(row)].c_str());
}

void ListView::clearRows()
{
    m_rows.clear();
    m_rowTooltips.clear();
    m_tooltipRow = -1;
    m_selected = -1;
    rows(0);
    redraw();
}

void ListView::selectRow(int row)
{
    // An out-of-range row clears the selection. A row above the view is scrolled to the top; one
    // at or past the last visible row is scrolled to the bottom: with rows 0 to 9 visible,
    // selecting 12 puts row 4 at the top.
    m_selected = row >= 0 && row < rowCount() ? row : -1;
    if (m_selected >= 0) {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        visible_cells(top, bottom, left, right);
        if (m_selected < top)
            row_position(m_selected);
        else if (m_selected >= bottom && bottom > top)
            row_position(m_selected - (bottom - top) + 1);
    }
    redraw();
}

bool ListView::rowBounds(int row, int& x, int& y, int& w, int& h)
{
    if (row < 0 || row >= rowCount())
        return false;
    if (find_cell(CONTEXT_CELL, row, 0, x, y, w, h) != 0)
        return false;
    // The width runs from the row's left edge to the right of the data area, capped at its width;
    // the row counts only when wholly inside the area's height.
    w = std::min(tiw, tix + tiw - x);
    return y >= tiy && y + h <= tiy + tih;
}

int ListView::handle(int event)
{
    switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
        // The selected row's colours depend on the focus, so focus changes redraw.
        redraw();
        return 1;
    case FL_ENTER:
    case FL_MOVE:
        showRowTooltip();
        Fl_Table::handle(event);
        // Returning 1 for FL_ENTER is what makes FLTK send this widget FL_MOVE events.
        return 1;
    case FL_LEAVE:
        m_tooltipRow = -1;
        break;
    // Taking part in a drag lets the file manager drop here; the drop's text
    // then comes as FL_PASTE.
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
        // Without onDrop the list declines the drag, so no drop comes to it.
        return onDrop ? 1 : 0;
    case FL_PASTE:
        if (!onDrop)
            break;
        onDrop(std::string(Fl::event_text(), static_cast<std::size_t>(Fl::event_length())));
        return 1;
    case FL_PUSH: {
        if ((vscrollbar->visible() && Fl::event_inside(vscrollbar)) ||
            (hscrollbar->visible() && Fl::event_inside(hscrollbar)))
            break;
        int row = -1;
        int column = -1;
        ResizeFlag resize = RESIZE_NONE;
        const TableContext context = cursor2rowcol(row, column, resize);
        if (context != CONTEXT_CELL && context != CONTEXT_TABLE && context != CONTEXT_NONE)
            break; // headings: column resizing is the table's own
        if (resize != RESIZE_NONE)
            break;
        if (Fl::visible_focus())
            take_focus();
        const int before = m_selected;
        selectRow(context == CONTEXT_CELL ? row : -1);
        // A left press always calls onLeftClick and never onSelectionChange; other buttons call
        // onSelectionChange only when the selection changed.
        if (Fl::event_button() == FL_LEFT_MOUSE) {
            if (onLeftClick)
                onLeftClick();
        } else if (before != m_selected && onSelectionChange) {
            onSelectionChange();
        }
        return 1;
    }
    case FL_KEYBOARD: {
        if (rowCount() == 0)
            break;
        int target = m_selected;
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        visible_cells(top, bottom, left, right);
        const int page = std::max(1, bottom - top);
        switch (Fl::event_key()) {
        case FL_Up:
            // With no selection, Up, Down and Page Up land on row 0 and Page Down on row page - 1.
            target = m_selected < 0 ? 0 : std::max(0, m_selected - 1);
            break;
        case FL_Down:
            target = std::min(rowCount() - 1, m_selected + 1);
            break;
        case FL_Home:
            target = 0;
            break;
        case FL_End:
            target = rowCount() - 1;
            break;
        case FL_Page_Up:
            target = std::max(0, m_selected - page);
            break;
        case FL_Page_Down:
            target = std::min(rowCount() - 1, std::max(0, m_selected + page));
            break;
        default:
            return 0; // the Delete key and the rest go on to the window
        }
        // A key that leaves the selection where it is, such as Up on row 0, is still taken but
        // calls nothing.
        if (target != m_selected) {
            selectRow(target);
            if (onSelectionChange)
                onSelectionChange();
        }
        return 1;
    }
    default:
        break;
    }
    return Fl_Table::handle(event);
}

void ListView::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h)
{
    switch (context) {
    case CONTEXT_COL_HEADER: {
        fl_push_clip(x, y, w, h);
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, FL_BACKGROUND_COLOR);
        fl_font(m_font, m_size);
        fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
        if (column >= 0 && column < static_cast<int>(m_columns.size()))
            fl_draw(m_columns[static_cast<std::size_t>(column)].heading.c_str(), x + 4, y, w - 6, h,
                    FL_ALIGN_LEFT, nullptr, 0);
        fl_pop_clip();
        return;
    }
    case CONTEXT_CELL: {
        fl_push_clip(x, y, w, h);
        const bool selected = row == m_selected;
        Fl_Color background = FL_BACKGROUND2_COLOR;
        Fl_Color foreground = FL_FOREGROUND_COLOR;
        if (selected) {
            // The selection stays visible without the focus, in a quieter colour.
            background = Fl::focus() == this ? FL_SELECTION_COLOR : FL_DARK1;
            foreground = Fl::focus() == this ? fl_contrast(FL_FOREGROUND_COLOR, background)
                                             : FL_FOREGROUND_COLOR;
        }
        if (!active_r())
            foreground = fl_inactive(foreground);
        fl_color(background);
        fl_rectf(x, y, w, h);
        fl_font(m_font, m_size);
        fl_color(foreground);
        fl_draw(cell(row, column).c_str(), x + 4, y, w - 6, h, FL_ALIGN_LEFT, nullptr, 0);
        fl_color(FL_LIGHT1);
        fl_line(x, y + h - 1, x + w - 1, y + h - 1);
        fl_line(x + w - 1, y, x + w - 1, y + h - 1);
        fl_pop_clip();
        return;
    }
    default:
        return;
    }
}

// ---- SpinBox ----------------------------------------------------------------

namespace {
constexpr int kArrowWidth = 14;
}

SpinBox::SpinBox(int x, int y, int w, int h) : Fl_Group(x, y, w, h)
{
    const int inputWidth = std::max(1, w - kArrowWidth);
    m_input = new FocusReporting<Fl_Int_Input>(x, y, inputWidth, h);
    // The callback runs on every change, so the value follows the typing.
    m_input->when(FL_WHEN_CHANGED);
    m_input->callback(inputCallback, this);
    m_up = new Fl_Repeat_Button(x + inputWidth, y, kArrowWidth, h / 2, "@8>");
    // The down arrow takes h - h/2, so an odd height is filled: 21 gives 10 above and 11 below.
    m_down = new Fl_Repeat_Button(x + inputWidth, y + h / 2, kArrowWidth, h - h / 2, "@2>");
    for (Fl_Repeat_Button* arrow : {m_up, m_down}) {
        arrow->labelsize(7);
        arrow->labelcolor(FL_DARK3);
        arrow->box(FL_THIN_UP_BOX);
        arrow->down_box(FL_THIN_DOWN_BOX);
        arrow->visible_focus(0);
        arrow->callback(stepCallback, this);
    }
    end();
    // With no resizable child, resizing the group keeps its children's sizes and places from its
    // top-left corner.
    resizable(nullptr);
    // A spin left with a text that is not its value (emptied, say) shows its
    // value again, as the value is what the program reads.
    m_input->onUnfocus = [this] { showValue(); };
}

void SpinBox::showValue()
{
    const std::string shown = std::to_string(m_value);
    if (shown != m_input->value())
        m_input->value(shown.c_str());
}

void SpinBox::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // Narrowing the range pulls the value into it; like setValue, it leaves the shown text until
    // showValue.
    m_value = clampToRange(m_value, minimum, maximum);
}

void SpinBox::setValue(int value)
{
    m_value = clampToRange(value, m_minimum, m_maximum);
}

void SpinBox::setText(const std::string& text)
{
    m_input->value(text.c_str());
    takeTypedText();
}

std::string SpinBox::text() const
{
    return m_input->value();
}

void SpinBox::takeTypedText()
{
    m_value = spinValueAfterText(m_input->value(), m_value, m_minimum, m_maximum);
}

void SpinBox::stepCallback(Fl_Widget* widget, void* data)
{
    auto* spin = static_cast<SpinBox*>(data);
    // Typed text is read first, so the arrow steps from what is typed: value 5 with "12" typed
    // steps up to 13 when spinValueAfterText takes 12.
    spin->takeTypedText();
    spin->setValue(spin->m_value + (widget == spin->m_up ? 1 : -1));
    spin->showValue();
    if (spin->onChange)
        spin->onChange();
}

void SpinBox::inputCallback(Fl_Widget*, void* data)
{
    auto* spin = static_cast<SpinBox*>(data);
    // Typing updates the value, but the text stays as typed until the input loses focus.
    spin->takeTypedText();
    if (spin->onChange)
        spin->onChange();
}

} // namespace pf::ui::fltk

#pragma once
// The FLTK widgets behind the control kinds that FLTK does not offer as they
// are: a report list with headings and one selected row, a spin (edit part
// with up and down arrows), a slider with tick marks, a default button, and a
// mixin that reports when a text widget takes the keyboard focus. Private to
// ui/fltk/.

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hor_Nice_Slider.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/Fl_Table.H>

#include <functional>
#include <string>
#include <vector>

namespace pf::ui::fltk {

// The label type of every caption: drawn literally (FLTK's normal labels turn
// a leading or trailing "@..." into a symbol), and at a smaller size when it
// would not fit its control otherwise. Registered by registerPlainLabel().
constexpr Fl_Labeltype kPlainLabel = FL_FREE_LABELTYPE;
void registerPlainLabel();

// Calls onFocus whenever the widget takes the keyboard focus.
template <typename Base> class FocusReporting : public Base {
public:
    FocusReporting(int x, int y, int w, int h) : Base(x, y, w, h, nullptr) {}
    std::function<void()> onFocus;
    std::function<void()> onUnfocus;

    int handle(int event) override
    {
        const int used = Base::handle(event);
        if (event == FL_FOCUS && used && onFocus)
            onFocus();
        if (event == FL_UNFOCUS && onUnfocus)
            onUnfocus();
        return used;
    }
};

// A push button with the darker outline of the default button.
class DefaultButton : public Fl_Button {
public:
    DefaultButton(int x, int y, int w, int h) : Fl_Button(x, y, w, h, nullptr) {}

protected:
    void draw() override;
};

// A horizontal track bar with a tick mark under each whole value.
class TickSlider : public Fl_Hor_Nice_Slider {
public:
    TickSlider(int x, int y, int w, int h) : Fl_Hor_Nice_Slider(x, y, w, h, nullptr) {}

protected:
    void draw() override;
};

// A report list: column headings, rows of text cells, grid lines, at most one
// selected row that stays marked without the focus.
class ListView : public Fl_Table {
public:
    struct Column {
        std::string heading;
        int width = 0;
    };

    ListView(int x, int y, int w, int h, std::vector<Column> columns);

    // A left click (row, or -1 for the empty part), and a selection change by
    // keyboard or another button.
    std::function<void()> onLeftClick;
    std::function<void()> onSelectionChange;
    // Files dropped from the desktop: the text the drop delivered (a list of
    // addresses, see ui/DroppedFiles.h).
    std::function<void(const std::string&)> onDrop;

    int addRow(const std::vector<std::string>& cells);
    void setCell(int row, int column, const std::string& text);
    std::string cell(int row, int column) const;
    void removeRow(int row);
    void clearRows();
    // Shown when the mouse rests on the row; it moves with its row.
    void setRowTooltip(int row, std::string text);
    std::string rowTooltip(int row) const;
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int selectedRow() const { return m_selected; }
    void selectRow(int row); // -1 for none; scrolls the row into view
    // Where row lies on the window; false when it is scrolled out of sight.
    bool rowBounds(int row, int& x, int& y, int& w, int& h);
    void setCellFont(Fl_Font font, Fl_Fontsize size);

    int handle(int event) override;

protected:
    void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;

private:
    std::vector<Column> m_columns;
    // The tooltip of the row under the mouse, handed to FLTK's tooltip.
    void showRowTooltip();

    std::vector<std::vector<std::string>> m_rows;
    std::vector<std::string> m_rowTooltips; // one per row
    int m_tooltipRow = -1;                  // the row whose tooltip is up
    int m_selected = -1;
    Fl_Font m_font = FL_HELVETICA;
    Fl_Fontsize m_size = 11;
};

// A spin: an edit part for whole numbers with up and down arrows at its
// right. The arrows step the value inside its range and write it into the
// text; a typed whole number moves the value too.
class SpinBox : public Fl_Group {
public:
    SpinBox(int x, int y, int w, int h);

    FocusReporting<Fl_Int_Input>& input() { return *m_input; }
    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setValue(int value);
    int value() const { return m_value; }
    void setText(const std::string& text);
    std::string text() const;

    // A step by an arrow, or a typed change.
    std::function<void()> onChange;

private:
    static void stepCallback(Fl_Widget* widget, void* data);
    static void inputCallback(Fl_Widget* widget, void* data);
    void takeTypedText();
    void showValue();

    FocusReporting<Fl_Int_Input>* m_input = nullptr;
    Fl_Repeat_Button* m_up = nullptr;
    Fl_Repeat_Button* m_down = nullptr;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
};

} // namespace pf::ui::fltk

#pragma once
// The description of one numbered control: its kind, place, text, items,
// range and first state. A window creates a control from a ControlSpec and
// from then on knows it only by its number.

#include <string>
#include <utility>
#include <vector>

namespace pf::ui {

// Controls are addressed by numbers the caller chooses; 0 names no control.
using ControlId = int;
constexpr ControlId kNoControl = 0;

enum class ControlKind {
    ListView,     // rows of text cells under column headings; one row at most selected
    Button,       // push button with a text
    ImageButton,  // push button showing a picture instead of a text
    ColourSwatch, // small push button without text, filled with a colour
    DropDownList, // choose one of fixed items, no typing
    Text,         // static text, left aligned unless Centred
    Image,        // static picture; the control takes the picture's size
    Field,        // edit field; MultiLine, Password and ReadOnly variants
    CheckBox,     // check box with a text
    Option,       // option (radio) button; StartsGroup opens a new group
    Spin,         // edit field with up and down arrows; a range and a value
    Slider,       // horizontal track bar with tick marks; a range and a value
    ProgressBar,  // smooth progress bar; a range and a value
    Frame,        // thin black rectangle, no text
    GroupBox,     // etched rectangle, no caption
    Panel,        // raised area that holds other controls (ControlSpec::parent)
};

// Style flags; combine with |.
enum class ControlStyle : unsigned {
    None = 0,
    Default = 1u << 0,     // Button: drawn as the default button
    Flat = 1u << 1,        // Button: flat look, no raised edge
    Centred = 1u << 2,     // Text: centred
    MultiLine = 1u << 3,   // Field: several lines; Enter starts a new line
    Password = 1u << 4,    // Field: input shown masked
    ReadOnly = 1u << 5,    // Field: the user can select but not change the text
    StartsGroup = 1u << 6, // Option: first of a group of options
};

constexpr ControlStyle operator|(ControlStyle a, ControlStyle b)
{
    return static_cast<ControlStyle>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasStyle(ControlStyle styles, ControlStyle flag)
{
    return (static_cast<unsigned>(styles) & static_cast<unsigned>(flag)) != 0;
}

// A rectangle in pixels: x, y of the top left corner and the size.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct ListColumn {
    std::string heading;
    int width = 0; // pixels
};

// A font by face name, size in points (at 96 dots per inch) and weight. A face
// the system does not have is replaced by the closest installed one.
struct Font {
    std::string face;
    int points = 0;
    bool bold = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// The font every control starts with: the desktop's sans-serif face at 8
// points, as form windows use.
inline Font defaultControlFont()
{
    return Font{"sans", 8, false};
}

// Made as a chain from the kind and place:
//     ControlSpec(ControlKind::Button, {480, 450, 120, 24})
//         .withText("Galerie erstellen").withStyle(ControlStyle::Default)
struct ControlSpec {
    ControlKind kind = ControlKind::Text;
    // Client coordinates of the window, or of the Panel named by parent. For a
    // DropDownList the height is that of the dropped list; for an Image the
    // size becomes the picture's once one is set.
    Rect bounds;
    // Button, Text, CheckBox, Option: the caption. Field: the first content.
    // Spin: ignored (its text shows the value).
    std::string text;
    ControlStyle style = ControlStyle::None;
    std::vector<std::string> items;  // DropDownList
    std::vector<ListColumn> columns; // ListView
    int minimum = 0;                 // Spin, Slider, ProgressBar
    int maximum = 0;                 // Spin, Slider, ProgressBar
    // Spin, Slider, ProgressBar: the first value (kept inside the range).
    // DropDownList: the chosen item, -1 for none.
    int value = 0;
    bool checked = false; // CheckBox, Option
    // Field (not MultiLine): a hint shown in grey while the field is empty
    // and does not hold the focus. Never part of the text.
    std::string hint;
    ControlId parent = kNoControl; // a Panel that holds this control

    ControlSpec() = default;
    ControlSpec(ControlKind kindOfControl, Rect place) : kind(kindOfControl), bounds(place) {}

    ControlSpec& withText(std::string caption)
    {
        text = std::move(caption);
        return *this;
    }
    ControlSpec& withStyle(ControlStyle styles)
    {
        style = styles;
        return *this;
    }
    ControlSpec& withItems(std::vector<std::string> choices)
    {
        items = std::move(choices);
        return *this;
    }
    ControlSpec& withColumns(std::vector<ListColumn> headings)
    {
        columns = std::move(headings);
        return *this;
    }
    ControlSpec& withRange(int low, int high)
    {
        minimum = low;
        maximum = high;
        return *this;
    }
    ControlSpec& withValue(int first)
    {
        value = first;
        return *this;
    }
    ControlSpec& withChecked(bool on = true)
    {
        checked = on;
        return *this;
    }
    ControlSpec& withHint(std::string placeholder)
    {
        hint = std::move(placeholder);
        return *this;
    }
    ControlSpec& inPanel(ControlId panel)
    {
        parent = panel;
        return *this;
    }
};

} // namespace pf::ui

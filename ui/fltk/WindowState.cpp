/*
 * Keeps each control's FLTK widget in step with its FltkControl record in FltkWindow::Impl. It
 * marks the chosen option of a group, applies fonts and pictures, removes a control with all it
 * contains, and narrows left-aligned texts that later controls cover. All of this works on the
 * shared controls map keyed by id; removal also updates widgetIds, the map from a widget back to
 * its id.
 */
#include "ui/fltk/WindowState.h"

#include "ui/fltk/FltkValues.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>

#include <algorithm>

namespace pf::ui {

using namespace pf::ui::fltk;

void FltkWindow::Impl::checkOption(FltkControl& chosen)
{
    // Every option with the same group number, the chosen one included, is set: 1 for the chosen
    // one, 0 for the rest.
    for (auto& [id, other] : controls)
        if (other->kind == ControlKind::Option && other->optionGroup == chosen.optionGroup)
            static_cast<Fl_Button*>(other->widget)->value(other.get() == &chosen ? 1 : 0);
}

void FltkWindow::Impl::applyFont(FltkControl& control)
{
    const Fl_Font index = fontIndex(control.font);
    // The font's size is given in points; the widgets take pixels.
    const int size = pointsToPixels(control.font.points);
    Fl_Widget* widget = control.widget;
    widget->labelfont(index);
    widget->labelsize(size);
    // Fields and spin edit parts draw their typed text with their own font, apart from the label.
    if (control.input) {
        control.input->textfont(index);
        control.input->textsize(size);
    }
    // A drop-down list shows its chosen item in its text font, so that font is set as well.
    if (control.kind == ControlKind::DropDownList) {
        auto* choice = static_cast<Fl_Choice*>(widget);
        choice->textfont(index);
        choice->textsize(size);
    }
    if (control.list)
        control.list->setCellFont(index, size);
    widget->redraw();
    // The parent is repainted too, because a label can be drawn outside the widget's own box.
    if (widget->parent())
        widget->parent()->redraw();
}

void FltkWindow::Impl::applyPicture(FltkControl& control)
{
    // The old grey copy is dropped first, so a control whose picture is removed keeps no inactive
    // picture.
    control.inactivePicture.reset();
    if (control.picture) {
        // The inactive picture is a greyed copy, shown by FLTK while the widget is deactivated.
        control.inactivePicture.reset(control.picture->copy());
        control.inactivePicture->inactive();
    }
    control.widget->image(control.picture.get());
    control.widget->deimage(control.inactivePicture.get());
    // An image control takes the size of its picture; other kinds keep their bounds.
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
    // Child ids are gathered before any removal, because the recursive destroy erases entries from
    // controls while this loop would still be walking it.
    std::vector<ControlId> children;
    for (const auto& [childId, child] : controls)
        if (child->parent == id)
            children.push_back(childId);
    // Children go first, each removed from its group, so the group's own deferred deletion does
    // not reach them again.
    for (ControlId child : children)
        destroy(child);
    Fl_Widget* widget = control->widget;
    widgetIds.erase(widget);
    if (Fl_Group* parent = widget->parent()) {
        parent->remove(widget);
        parent->redraw();
    }
    // The pictures belong to the FltkControl erased below, so the widget must stop pointing at
    // them before its deletion is deferred.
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
    // Listed kinds leave what lies behind them visible; every other kind counts as covering.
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
        // Centred texts are left at full width; only left-aligned texts are narrowed.
        if (text->kind != ControlKind::Text || hasStyle(text->style, ControlStyle::Centred))
            continue;
        const Rect& r = text->bounds;
        // right always starts again from the bounds as created, so a text grows back once a
        // covering control is hidden or destroyed.
        int right = r.x + r.width;
        for (const auto& [otherId, other] : controls) {
            // Only controls created later in the same parent lie on top; hidden ones and
            // see-through kinds are skipped.
            if (other->order <= text->order || other->parent != text->parent ||
                !coversWhatLiesBeneath(other->kind) || !other->widget->visible())
                continue;
            // Uses the covering widget's current size, which can differ from its bounds, for
            // example an image resized to its picture.
            const Rect o{other->bounds.x, other->bounds.y, other->widget->w(), other->widget->h()};
            // Example: a text at x 10 and width 200 gives right 210; a field at x 120 whose rows
            // overlap makes right 120 and the width 110; the smallest such left edge wins.
            if (o.y < r.y + r.height && o.y + o.height > r.y && o.x > r.x && o.x < right)
                right = o.x;
        }
        if (text->widget->w() != right - r.x) {
            // Never narrower than 1 pixel, even for a text created with no width.
            text->widget->size(std::max(1, right - r.x), text->widget->h());
            if (text->widget->parent())
                text->widget->parent()->redraw();
        }
    }
}

} // namespace pf::ui

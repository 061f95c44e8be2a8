#pragma once
// Rules about controls that both window backends follow, kept here once so
// that FltkWindow and ScriptedWindow cannot drift apart: which numbers and
// parents a new control may have, which kinds carry a range and how values
// stay inside it, which item an index chooses, and how options form groups.

#include "common/Result.h"
#include "ui/Control.h"

#include <optional>
#include <string_view>

namespace pf::ui {

// Spin, Slider and ProgressBar carry a minimum, a maximum and a value.
bool hasRange(ControlKind kind);

// Whether control id may be made from controlSpec. parentKind is the kind of
// the existing control that controlSpec.parent names, nothing when there is
// none. Fails for id kNoControl, for a parent that is missing, not a Panel
// or the control itself, and for a range whose maximum is below its minimum.
Status checkNewControl(ControlId id, const ControlSpec& controlSpec,
                       std::optional<ControlKind> parentKind);

// value kept inside minimum..maximum (a range with maximum < minimum counts
// as minimum..minimum).
int clampToRange(int value, int minimum, int maximum);
// The value a new control starts with: controlSpec.value kept inside its
// range for a kind with a range, 0 for every other kind.
int firstValue(const ControlSpec& controlSpec);
// A spin's value once text has been set or typed into its edit part: a
// whole number (see parseWholeNumber) kept inside the range, otherwise the
// value it had.
int spinValueAfterText(std::string_view text, int value, int minimum, int maximum);

// index when it names one of count items or rows, otherwise -1 (none).
int indexOrNone(int index, int count);

// Options form groups in creation order: an option with StartsGroup opens a
// new group, any other joins the group of the option made before it (the
// first option of a window opens one all the same). Checking an option
// unchecks the others of its group.
class OptionGroups {
public:
    // The group of an option made now with styles.
    int groupOfNewOption(ControlStyle styles);

private:
    int m_next = 1;
    int m_last = 0;
};

} // namespace pf::ui

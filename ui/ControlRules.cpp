/*
 * Implements the control rules shared by both backends. checkNewControl vets a new control's
 * number, parent and range before it is built; clampToRange, firstValue and spinValueAfterText
 * keep range values within bounds; indexOrNone turns out-of-range indices into -1; OptionGroups
 * numbers option groups in creation order.
 */
#include "ui/ControlRules.h"

#include "ui/TextRules.h"

#include <algorithm>
#include <string>

namespace pf::ui {

bool hasRange(ControlKind kind)
{
    return kind == ControlKind::Spin || kind == ControlKind::Slider ||
           kind == ControlKind::ProgressBar;
}

Status checkNewControl(ControlId id, const ControlSpec& controlSpec,
                       std::optional<ControlKind> parentKind)
{
    if (id == kNoControl)
        return fail("control number 0 names no control");
    // parentKind is empty when the named parent does not exist, and an empty optional never equals
    // Panel, so a missing parent fails here as well as a non-Panel one.
    if (controlSpec.parent != kNoControl &&
        (parentKind != ControlKind::Panel || controlSpec.parent == id))
        return fail("the parent of control " + std::to_string(id) + " is not a panel");
    if (hasRange(controlSpec.kind) && controlSpec.maximum < controlSpec.minimum)
        return fail("control " + std::to_string(id) +
                    " has a range whose maximum is below its minimum");
    return {};
}

int clampToRange(int value, int minimum, int maximum)
{
    // std::clamp needs its upper bound to be at least its lower one. Raising maximum to minimum
    // keeps that, so clampToRange(7, 5, 3) clamps to 5..5 and gives 5.
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

int firstValue(const ControlSpec& controlSpec)
{
    return hasRange(controlSpec.kind)
               ? clampToRange(controlSpec.value, controlSpec.minimum, controlSpec.maximum)
               : 0;
}

int spinValueAfterText(std::string_view text, int value, int minimum, int maximum)
{
    if (auto number = parseWholeNumber(text))
        return clampToRange(*number, minimum, maximum);
    return value;
}

int indexOrNone(int index, int count)
{
    return index >= 0 && index < count ? index : -1;
}

int OptionGroups::groupOfNewOption(ControlStyle styles)
{
    // m_last of 0 means no option has been made yet, so the first option opens group 1 even
    // without StartsGroup. Options made as plain, plain, StartsGroup get groups 1, 1, 2.
    if (hasStyle(styles, ControlStyle::StartsGroup) || m_last == 0)
        m_last = m_next++;
    return m_last;
}

} // namespace pf::ui

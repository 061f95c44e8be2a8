/*
 * Tests the rules behind new controls, spin texts and option groups without any window.
 * checkNewControl runs against a table of cases, where each reason goes into SCOPED_TRACE and the
 * error text is printed on a mismatch. spinValueAfterText has a table of its own, and OptionGroups
 * is checked by a short sequence of new options.
 */
#include "ui/ControlRules.h"

#include <gtest/gtest.h>

#include <optional>

namespace pf::ui {
namespace {

TEST(ControlRules, NewControlsNeedANumberAPanelParentAndAnOrderedRange)
{
    const ControlId id = 7;
    const ControlSpec text(ControlKind::Text, {0, 0, 10, 10});
    struct Case {
        const char* reason;
        ControlId id;
        ControlSpec controlSpec;
        std::optional<ControlKind> parentKind;
        bool allowed;
    };
    // The panel case puts control 7 inside panel 7, its own number, and the last case shows that a
    // Text control given the range 5..1 is still allowed.
    const Case cases[] = {
        {"a top-level control", id, text, std::nullopt, true},
        {"0 names no control", kNoControl, text, std::nullopt, false},
        {"a child of a panel", id, ControlSpec(text).inPanel(3), ControlKind::Panel, true},
        {"the parent is missing", id, ControlSpec(text).inPanel(3), std::nullopt, false},
        {"only a panel holds controls", id, ControlSpec(text).inPanel(3), ControlKind::Button,
         false},
        {"a panel cannot hold itself", id, ControlSpec(ControlKind::Panel, {}).inPanel(id),
         ControlKind::Panel, false},
        {"an empty range is a range", id, ControlSpec(ControlKind::Slider, {}).withRange(4, 4),
         std::nullopt, true},
        {"a range upside down", id, ControlSpec(ControlKind::Spin, {}).withRange(5, 1),
         std::nullopt, false},
        {"kinds without a range ignore it", id, ControlSpec(text).withRange(5, 1), std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Status allowed = checkNewControl(c.id, c.controlSpec, c.parentKind);
        EXPECT_EQ(allowed.ok(), c.allowed) << allowed.error();
    }
}

TEST(ControlRules, SpinTextsMoveTheValueOnlyWhenTheyAreWholeNumbers)
{
    struct Case {
        const char* text;
        int expected; // from a value of 5 in 1..10
    };
    // Starting from 5 in 1..10, "11" is clamped to 10 and "-3" to 1, while the empty text and "7x"
    // leave 5; surrounding spaces and a plus sign are accepted.
    const Case cases[] = {{"7", 7}, {" +8 ", 8}, {"11", 10}, {"-3", 1}, {"", 5}, {"7x", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(spinValueAfterText(c.text, 5, 1, 10), c.expected);
    }
}

TEST(ControlRules, OptionsJoinTheGroupOfTheOptionBeforeThemUnlessTheyStartOne)
{
    OptionGroups groups;
    // The first option gets a group even without StartsGroup, and each later plain option gets the
    // number of the group opened last.
    const int first = groups.groupOfNewOption(ControlStyle::None);
    EXPECT_EQ(groups.groupOfNewOption(ControlStyle::None), first);
    const int second = groups.groupOfNewOption(ControlStyle::StartsGroup);
    EXPECT_NE(second, first);
    EXPECT_EQ(groups.groupOfNewOption(ControlStyle::None), second);
}

} // namespace
} // namespace pf::ui

#include "app/PublishingPanel.h"

#include "app/ControlIds.h"

#include <cstddef>

namespace pf::app {

using namespace controls;

namespace {
constexpr ui::ControlId kConnectionFields[] = {kHost, kUser, kPassword};
constexpr ui::ControlId kPanelControls[] = {kHostLabel,      kUserLabel,      kPasswordLabel,
                                            kHost,           kUser,           kPassword,
                                            kSaveConnection, kClearConnection};
} // namespace

void saveConnectionSettings(Program& program)
{
    // What the panel does not show stays as the file had it.
    publish::ConnectionSettings settings = program.state.connectionSettings;
    settings.host = program.window.text(kHost);
    settings.user = program.window.text(kUser);
    settings.password = program.window.text(kPassword);
    (void)publish::saveConnectionSettings(settings, settingsLocation(program.options));
}

void clearConnectionFields(Program& program)
{
    for (const ui::ControlId field : kConnectionFields)
        program.window.setText(field, "");
}

void clearFieldOnFocus(Program& program)
{
    const ui::ControlId focused = program.window.focusedControl();
    for (std::size_t i = 0; i < std::size(kConnectionFields); ++i) {
        const ui::ControlId field = kConnectionFields[i];
        if (focused == field) {
            if (!program.fieldCleared[i]) {
                program.window.setText(field, "");
                program.fieldCleared[i] = true;
            }
        } else {
            program.fieldCleared[i] = false;
        }
    }
}

void applyPublishingPanelEnabling(Program& program)
{
    const bool publishing = program.window.isChecked(kPublish);
    for (const ui::ControlId id : kPanelControls)
        program.window.setEnabled(id, publishing);
}

} // namespace pf::app

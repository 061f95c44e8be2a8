#include "app/PublishingPanel.h"

#include "app/ControlIds.h"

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
    const publish::ConnectionSettings settings{
        program.window.text(kHost), program.window.text(kUser), program.window.text(kPassword)};
    (void)publish::saveConnectionSettings(settings, settingsLocation(program.options));
}

void clearConnectionFields(Program& program)
{
    for (const ui::ControlId field : kConnectionFields)
        program.window.setText(field, "");
}

void applyPublishingPanelEnabling(Program& program)
{
    const bool publishing = program.window.isChecked(kPublish);
    for (const ui::ControlId id : kPanelControls)
        program.window.setEnabled(id, publishing);
}

} // namespace pf::app

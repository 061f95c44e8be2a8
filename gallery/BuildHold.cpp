#include "gallery/BuildReport.h"

#include <utility>

namespace pf::gallery {

BuildHold::BuildHold(BuildHold&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_form(std::exchange(other.m_form, nullptr))
{
    other.m_folder.reset();
}

BuildHold& BuildHold::operator=(BuildHold&& other) noexcept
{
    if (this != &other) {
        release();
        m_folder = std::move(other.m_folder);
        other.m_folder.reset();
        m_form = std::exchange(other.m_form, nullptr);
    }
    return *this;
}

BuildHold::~BuildHold()
{
    release();
}

void BuildHold::lockForm(BuildHost& host)
{
    host.lockForm();
    m_form = &host;
}

void BuildHold::release()
{
    // The form first: the user may start the next build as soon as the
    // window is back, and that build waits for nothing of this one.
    if (BuildHost* const form = std::exchange(m_form, nullptr))
        form->restoreForm();
    m_folder.reset();
}

} // namespace pf::gallery

#pragma once
// A test's watch on files/' disk steps (files/DiskSteps.h): every step taken
// while it lives, in order, with its path.

#include "files/DiskSteps.h"

#include <string>
#include <vector>

namespace pf::files::testing {

class StepLog : public DiskStepObserver {
public:
    StepLog() : m_before(watchDiskSteps(this)) {}
    ~StepLog() override { watchDiskSteps(m_before); }
    StepLog(const StepLog&) = delete;
    StepLog& operator=(const StepLog&) = delete;

    void onDiskStep(DiskStep step, const std::string& path) override
    {
        steps.push_back(step);
        paths.push_back(path);
    }

    std::vector<DiskStep> steps;
    std::vector<std::string> paths;

private:
    DiskStepObserver* m_before;
};

} // namespace pf::files::testing

#pragma once

#include <string>
#include <vector>

namespace smartcar {

// smartcar-records report: a run's report as one HTML file.
extern const char* const kReportHelp;
int ReportCommand(const std::vector<std::string>& args);

}  // namespace smartcar

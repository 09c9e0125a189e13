#pragma once

#include <string>

#include "run_model.h"
#include "run_survey.h"

namespace smartcar {

enum class ReportLanguage { English, Chinese };

// The full survey as lines of text: English for the command line, Chinese for the window.
std::string SurveyText(const RunSurvey& survey, ReportLanguage language);

// The survey as one JSON object (UTF-8, one line).
std::string SurveyJson(const RunSurvey& survey);

// The run's health in one line for the window's status bar, after the folder:
// "记录 1000 (0001–1000) · 图像 998 · 缺图像 2 · 解码失败 3".
std::string SurveySummary(const RunSurvey& survey);
// The same read off the model as it stands, for a run that grows while it is followed
// (what landed since the survey counts); stray files as the survey found them.
std::string ModelSummary(const RunModel& model, std::size_t strayFiles);

}  // namespace smartcar

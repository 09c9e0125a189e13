#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "bookmarks.h"
#include "replay_job.h"
#include "run_following.h"
#include "runs/run_model.h"
#include "runs/run_survey.h"
#include "runs/run_watch.h"
#include "survey_job.h"
#include "view_file.h"

namespace smartcar {

// The run the window shows, apart from any widget: its folder (which drive d: stands for),
// the whole-run model the survey fills, the survey's result, the watch that follows the run
// while it is written, the second run laid over it for comparison, and what is kept beside
// the run (its bookmarks, its pictures' calibration).
// The window, its panels and the status line listen; none of them opens, surveys or follows
// a run itself.
class RunSession : public QObject {
    Q_OBJECT
  public:
    explicit RunSession(QObject* parent = nullptr);
    ~RunSession() override;

    // Opens the run in folder (one found to hold a run): drive d: stands for it from now
    // on and it is surveyed from a new model. A run opened starts whole, also when it is the
    // same again: Opened(folder, false).
    void Open(const QString& folder);
    // The open run's files as they are now, surveyed into a new model: Opened(folder,
    // true) when it is the folder surveyed last, so its views may stay where they are.
    // False, and nothing done, once the run is closed.
    bool Reload();
    // No run: survey and watch stopped, the model and the comparison gone, drive d: as at
    // start. Closed. Nothing is surveyed again until a run is opened.
    void Close();
    bool IsClosed() const { return closed_; }

    QString Folder() const { return folder_; }
    bool IsOpen() const { return model_ != nullptr; }
    std::shared_ptr<const RunModel> Model() const { return model_; }
    // The last finished survey of the open run; none while it is being surveyed.
    std::shared_ptr<const RunSurvey> Survey() const { return survey_; }
    SurveyJob* Surveying() const { return surveying_; }
    RunFollowing* Following() const { return following_; }
    // The open run's bookmarks, opened with it and closed with it; a panel adds and removes
    // them here.
    BookmarkStore& Bookmarks() { return bookmarks_; }
    const BookmarkStore& Bookmarks() const { return bookmarks_; }
    // How its pictures are read (the rows drawn over them), opened and closed with it; without
    // a run, the calibration last used.
    ViewFile& Calibration() { return view_; }
    // The team's own program replayed over the run; cancelled when another run is opened or
    // the run is closed, so no copy of it works on a run no longer shown.
    ReplayJob* Replaying() const { return replaying_; }

    // A second run laid over this one once surveyed, at the offset given (a replay: 0),
    // else at the one that lines the runs up (AlignedOffset; 0 where neither has moved).
    void OpenComparison(const QString& folder, std::optional<std::int64_t> offset = {});
    // A model of a second run laid over this one directly (none takes it away).
    void SetComparison(std::shared_ptr<const RunModel> model, const QString& folder,
                       std::optional<std::int64_t> offset = {});
    void CloseComparison() { SetComparison(nullptr, {}); }
    void SetComparisonOffset(std::int64_t offset);
    std::shared_ptr<const RunModel> ComparisonModel() const { return comparison_; }
    // Its folder once surveyed; empty while none.
    QString ComparisonFolder() const {
        return comparison_ != nullptr ? comparisonFolder_ : QString();
    }
    // The comparison's field g stands beside this run's g + ComparisonOffset().
    std::int64_t ComparisonOffset() const { return offset_; }
    SurveyJob* ComparisonSurveying() const { return comparisonSurveying_; }

  signals:
    // A run opened or surveyed again: a new, empty model that the survey fills from now on.
    void Opened(const QString& folder, bool again);
    // The model holds more fields (the survey going on, files landed while followed).
    void Grew();
    void SurveyProgress(qulonglong done, qulonglong total);
    void Surveyed(std::shared_ptr<const smartcar::RunSurvey> survey);
    void SurveyFailed(const QString& message);
    // Files landed while the run is followed (after Grew), a few times a second.
    void Landed();
    void Closed();
    // The bookmarks and the calibration of the run opened (after Opened) or closed (after
    // Closed); `aside`: what the user should be told about their files (one set aside),
    // empty when nothing.
    void SideFilesOpened(const QString& aside);
    // A comparison run is being surveyed.
    void ComparisonOpening(const QString& folder);
    // A comparison run laid over this one, taken away, or moved.
    void ComparisonChanged();
    void ComparisonFailed(const QString& message);

  private:
    void Survey(bool again);
    // The files kept beside the run read from its folder; what the user should be told.
    QString OpenSideFiles();

    QString folder_;
    QString surveyedFolder_;
    bool closed_ = false;
    std::shared_ptr<RunModel> model_;
    std::shared_ptr<const RunSurvey> survey_;
    SurveyJob* surveying_;
    RunFollowing* following_;
    ReplayJob* replaying_;
    BookmarkStore bookmarks_;
    ViewFile view_;
    std::shared_ptr<const RunModel> comparison_;
    QString comparisonFolder_;
    std::int64_t offset_ = 0;
    SurveyJob* comparisonSurveying_;
};

// What a run is called in titles and reports: its folder's name, or where that folder is
// the card's drive (d), the name of the folder it was copied into.
QString RunName(const QString& folder);

}  // namespace smartcar

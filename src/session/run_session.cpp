#include "run_session.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "records/drive_path.h"
#include "runs/run_alignment.h"

namespace smartcar {

RunSession::RunSession(QObject* parent)
    : QObject(parent),
      // With no folder given, the run drive d: stands for at start (SMARTCAR_DRIVE_ROOT or
      // the default) is the open run for every feature.
      folder_(QString::fromStdString(DriveFolder('d'))),
      surveying_(new SurveyJob(this)),
      following_(new RunFollowing(this)),
      replaying_(new ReplayJob(this)),
      comparisonSurveying_(new SurveyJob(this)) {
    connect(surveying_, &SurveyJob::Progress, this, [this](qulonglong done, qulonglong total) {
        emit SurveyProgress(done, total);
        emit Grew();
    });
    connect(surveying_, &SurveyJob::Finished, this,
            [this](std::shared_ptr<const RunSurvey> survey) {
                survey_ = std::move(survey);
                emit Grew();
                following_->Start(folder_, model_);
                emit Surveyed(survey_);
            });
    connect(surveying_, &SurveyJob::Failed, this, &RunSession::SurveyFailed);
    connect(following_, &RunFollowing::SurveyAgain, this, [this] { Reload(); });
    connect(following_, &RunFollowing::Grown, this, [this] {
        emit Grew();
        emit Landed();
    });
    connect(comparisonSurveying_, &SurveyJob::Failed, this, &RunSession::ComparisonFailed);
}

RunSession::~RunSession() {
    // The watcher's thread calls into this object.
    following_->Stop();
}

void RunSession::Open(const QString& folder) {
    if (QDir::cleanPath(folder) != QDir::cleanPath(folder_))
        replaying_->Cancel();
    folder_ = folder;
    closed_ = false;
    SetDriveFolder('d', folder_.toStdString());
    surveyedFolder_.clear();
    // Read again from their files, also for the same run opened again.
    const QString aside = OpenSideFiles();
    Survey(false);
    emit SideFilesOpened(aside);
}

bool RunSession::Reload() {
    if (closed_)
        return false;
    // The run drive d: stood for at start is opened by its first survey.
    const bool first = bookmarks_.Folder() != folder_;
    const QString aside = first ? OpenSideFiles() : QString();
    Survey(surveyedFolder_ == folder_);
    if (first)
        emit SideFilesOpened(aside);
    return true;
}

QString RunSession::OpenSideFiles() {
    bookmarks_.Close();
    QStringList said;
    for (const QString& aside : {bookmarks_.Open(folder_), view_.Open(folder_)}) {
        if (!aside.isEmpty())
            said << aside;
    }
    return said.join(QStringLiteral("；"));
}

void RunSession::Survey(bool again) {
    surveyedFolder_ = folder_;
    survey_.reset();
    following_->Stop();
    model_ = std::make_shared<RunModel>();
    // Room for the fields that land while the run is followed; untouched until used.
    model_->ReserveSpare(65536);
    emit Opened(folder_, again);
    surveying_->Start(folder_, model_);
}

void RunSession::Close() {
    surveying_->Cancel();
    replaying_->Cancel();
    following_->Stop();
    comparisonSurveying_->Cancel();
    model_.reset();
    survey_.reset();
    surveyedFolder_.clear();
    SetDriveFolder('d', {});
    folder_ = QString::fromStdString(DriveFolder('d'));
    closed_ = true;
    bookmarks_.Close();
    view_.Close();
    if (comparison_ != nullptr)
        CloseComparison();
    emit Closed();
    emit SideFilesOpened({});
}

void RunSession::OpenComparison(const QString& folder, std::optional<std::int64_t> offset) {
    auto model = std::make_shared<RunModel>();
    disconnect(comparisonSurveying_, &SurveyJob::Finished, this, nullptr);
    connect(comparisonSurveying_, &SurveyJob::Finished, this,
            [this, model, folder, offset] { SetComparison(model, folder, offset); });
    emit ComparisonOpening(folder);
    comparisonSurveying_->Start(folder, model);
}

void RunSession::SetComparison(std::shared_ptr<const RunModel> model, const QString& folder,
                               std::optional<std::int64_t> offset) {
    comparison_ = std::move(model);
    comparisonFolder_ = folder;
    if (comparison_ == nullptr) {
        offset_ = 0;
    } else if (offset) {
        offset_ = *offset;
    } else {
        offset_ = model_ != nullptr ? AlignedOffset(*model_, *comparison_).value_or(0) : 0;
    }
    emit ComparisonChanged();
}

void RunSession::SetComparisonOffset(std::int64_t offset) {
    if (offset == offset_)
        return;
    offset_ = offset;
    emit ComparisonChanged();
}

QString RunName(const QString& folder) {
    const QFileInfo run(QDir::cleanPath(folder));
    QString name = run.fileName();
    if (name.compare(QStringLiteral("d"), Qt::CaseInsensitive) == 0) {
        const QString above = run.dir().dirName();
        if (!above.isEmpty() && above != QStringLiteral("."))
            name = above;
    }
    // A control character in a folder's name is shown as what it is: not a character to
    // draw, nor one an SVG file may hold.
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control || c.unicode() == 0xfffe || c.unicode() == 0xffff)
            c = QChar::ReplacementCharacter;
    }
    return name;
}

}  // namespace smartcar

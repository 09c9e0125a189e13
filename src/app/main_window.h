#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

#include "controls/angular_gauge.h"
#include "controls/button.h"
#include "controls/control_writes.h"
#include "controls/editing.h"
#include "controls/memo.h"
#include "controls/timer.h"
#include "error_report.h"
#include "export_job.h"
#include "images/image_player.h"
#include "images/picture_control.h"
#include "layout_file.h"
#include "long_time_format.h"
#include "overview/bookmark_list.h"
#include "overview/run_strip.h"
#include "overview/value_plot.h"
#include "panels_below_form.h"
#include "picture_following.h"
#include "playback/data_playback.h"
#include "playback/playback_charts.h"
#include "replay_charts.h"
#include "runs/run_survey.h"
#include "runs/run_watch.h"
#include "stale_view_captions.h"
#include "overview/stats_panel.h"
#include "survey_job.h"
#include "survey_window.h"

namespace smartcar {

// The one window of the program, Form1, with every control under its design name at its
// design place. It owns the playback state for the program's lifetime through the two
// players, and binds each control's click and each timer's tick to its handler. The
// controls a player works are the window's own: the players' control sets are bases of the
// window, handed over whole.
class TForm1 : public QMainWindow, public PlaybackControls, public ImageControls {
    Q_OBJECT
  public:
    // The picture player's start, which the data playback's link also clicks.
    using ImageControls::Button10;

    explicit TForm1(const QString& applicationTitle, QWidget* parent = nullptr);
    ~TForm1() override;

    // Placement and state on first show: centred for the restored size, then maximised.
    void ShowAsDesigned();

    // Opens a run: drive d: stands for the folder from now on, and the window starts again
    // on it as if the program had just started there (timers off, charts, readouts and
    // picture cleared, every control at its design value); the run is surveyed meanwhile.
    // A folder that holds no run is refused in a box; one whose d/ holds the run (a drive
    // root) opens that run and says so in the status line.
    void OpenRun(const QString& folder);
    // Plays every record of the surveyed run: the start field and the count from the
    // survey, then Start (or Restart once Start has been used).
    void PlayWholeRun();
    // Plays the fields first .. last as 播放整个运行 plays the run; looping, each time the
    // count ends at last it goes on from first again, until paused, ended or started anew.
    void PlayFields(std::int32_t first, std::int32_t last, bool loop);
    // Exports the records numbered first .. last, as 导出运行 exports them all.
    void ExportFieldsTo(const QString& path, ExportFormat format, NumberRange range);
    // Surveys the run drive d: stands for now, the window left as it is.
    void SurveyRunFolder();
    void ShowSurvey();
    void ShowAbout();
    void ShowProblems();
    // Exports the run to a file in the background, with progress and cancel; the file
    // dialog has asked before an existing file is replaced, and what an export must never
    // replace (the run's own files, devices, folders) is refused with the reason.
    void ExportRunTo(const QString& path, ExportFormat format);
    void ExportRunAsCsv(const QString& path);
    // 查看 → 图像跟随数据: every playback step also shows its own field's picture. Kept with
    // the layout from one start to the next; off, everything is as designed.
    void SetPicturesFollowData(bool follow);
    bool PicturesFollowData() const { return Follow->On(); }
    QString RunFolder() const { return runFolder_; }
    std::shared_ptr<const RunSurvey> LastSurvey() const { return survey_; }

    // The data playback shows a field as a step onto it shows it: the playback's own step
    // run once with the field number placed before it. A playing run goes on from there,
    // a paused one stays paused. The picture player likewise for a picture.
    void GoToField(std::int32_t field);
    void GoToPicture(std::int32_t field);
    // M or 查看 → 添加书签: a bookmark at the data playhead, with the note asked for (empty
    // is fine); AddBookmarkAt is the same without asking.
    void AddBookmark();
    void AddBookmarkAt(std::int32_t field, const QString& note);
    // 查看 → 恢复默认布局: the panels as at the first start.
    void RestoreDefaultLayout();
    // Puts the strip and the plots on the playheads (its timer does, every 40 ms).
    void PollStrip();
    // 文件 → 打开对比运行…: another run's values over the plot, aligned on the first field
    // each run moves in; the window's own run stays as it is.
    void OpenComparisonRun(const QString& folder);
    std::shared_ptr<const RunModel> Model() const { return model_; }

    void Timer3Timer();   // the clock
    void Button7Click();  // marks on
    void Button8Click();  // marks off

    // Data transport and settings.
    Button* Button1;
    Button* Button9;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;

    // Data readouts.
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label11;
    QLabel* Label13;

    // Charts; the series are the charts' own (Speed, Track).
    ChartWidget* Chart1;
    ChartWidget* Chart2;
    QGroupBox* RadioGroup1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    Button* Button7;
    Button* Button8;

    // Gauge and clock.
    QLabel* Label14;
    QLabel* Label6;

    // Pictures.
    QFrame* Panel1;
    Button* Button13;
    QGroupBox* GroupBox5;
    QGroupBox* GroupBox6;
    QGroupBox* GroupBox7;
    QGroupBox* GroupBox8;
    QGroupBox* GroupBox9;

    // Timers.
    Timer* Timer1;
    Timer* Timer2;
    Timer* Timer3;
    Timer* Timer4;
    Timer* Timer5;
    Timer* Timer6;
    Timer* Link;

    std::unique_ptr<SpeedChart> Speed;
    std::unique_ptr<TrackPicture> Track;
    std::unique_ptr<ReplayCharts> Charts;
    std::unique_ptr<DataPlayback> Playback;
    std::unique_ptr<ImagePlayer> Pictures;
    std::unique_ptr<StaleViewCaptions> Captions;  // over the views a failed step left behind
    ErrorReport* Report;
    ProblemLog* Problems;  // every failure since the program started, across runs
    QAction* ProblemsAction;
    QAction* ExportAction;
    ExportJob* Export;
    QAction* FollowAction;
    std::unique_ptr<PictureFollowing> Follow;
    QLabel* RunStatus;  // the run in the status bar: its folder and its health
    SurveyJob* Survey;
    QAction* OpenRunAction;
    QAction* PlayWholeRunAction;
    QAction* SurveyAction;
    QAction* ReloadAction;
    QAction* QuitAction;
    QAction* AboutAction;

    // 运行全程, docked below the design's content; its poll keeps it on the playheads.
    RunStrip* Strip;
    QDockWidget* StripDock;
    QAction* StripAction;
    QAction* DefaultLayoutAction;
    PanelsBelowForm* PanelsBelow;  // the strip shown at start only where the form keeps its room
    Timer* StripPoll;
    // 书签: the run's bookmarks in a list of their own, and where they are kept.
    BookmarkStore Marks;
    QDockWidget* MarksDock;
    QListView* MarksList;
    BookmarkList* MarksModel;  // the list's rows, over Marks
    QLabel* MarksWhere;
    QAction* MarksAction;
    QAction* AddMarkAction;
    // 曲线: chosen values over the strip's span, following its zoom and playhead; Plot is
    // the first panel, always there, Plots all of them (查看 → 新建曲线面板 adds one, closing
    // an added one removes it).
    ValuePlot* Plot;
    QDockWidget* PlotDock;
    QAction* PlotAction;
    QAction* AddPlotAction;
    QAction* SaveLayoutAction;
    QAction* LoadLayoutAction;
    std::vector<ValuePlot*> Plots;
    std::vector<QDockWidget*> PlotDocks;
    ValuePlot* AddPlot(std::vector<RunValue> values);
    // The second run to compare, shared by the plots, the strip and the statistics.
    void SetComparison(std::shared_ptr<const RunModel> model);
    void SetComparisonOffset(std::int64_t offset);
    // 查看 → 跟随最新: each record is shown as it lands, as a click on the strip shows a
    // field; a pan or zoom of the strip away from the newest field leaves it, End returns.
    QAction* FollowNewestAction;
    // How the run open is watched while it is written, and what has landed.
    QLabel* WatchStatus;
    QTimer* Redraw;  // the strip and plots drawn again after files landed
    bool Watching() const { return watcher_ != nullptr; }
    // The newest record landed while watched; none before one has.
    std::optional<std::int32_t> NewestLanded() const;
    // 查看 → 保存布局… / 载入布局…: the panels and the plots' values as a JSON file. Loading
    // takes what it can and returns what it could not, one sentence each.
    void SaveLayoutTo(const QString& path);
    QStringList LoadLayoutFrom(const QString& path);
    QAction* CompareAction;
    SurveyJob* CompareSurvey;
    // 统计: the figures of the values over the run, the visible span or the selection.
    StatsPanel* Stats = nullptr;
    QDockWidget* StatsDock;
    QAction* StatsAction;

    QScrollArea* Scroller;
    QWidget* Content;

    static constexpr int kRestoredWidth = 1268;
    static constexpr int kRestoredHeight = 820;
    static constexpr int kContentWidth = 1385;
    static constexpr int kContentHeight = 729;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildStrip();
    void BuildBookmarks();
    void BuildStats();
    void BuildPlot();
    void ShowBookmarks();
    void RestoreLayout();
    void ApplyLayout(const WindowLayout& layout);
    void BuildWatching();
    void StartWatching();
    void TakeLandings();
    void ShowWatchNews(WatchNews news);
    void PlotsChanged();
    // Takes an added plot and its panel away (not the first).
    void RemovePlot(std::size_t at);

    void AskForRange(std::int32_t first, std::int32_t last, QPoint where);
    void LoopRange();

    std::shared_ptr<RunModel> model_;
    QString surveyedFolder_;
    std::optional<std::pair<std::int32_t, std::int32_t>> loop_;  // the range played again
    QByteArray defaultLayout_;
    std::shared_ptr<const RunModel> comparison_;
    // Filled on the watcher's thread, taken in on the window's.
    std::unique_ptr<RunWatcher> watcher_;
    std::atomic<bool> landingPosted_{false};
    std::atomic<bool> rebuildWanted_{false};
    std::atomic<std::int64_t> newest_{INT64_MIN};
    std::atomic<std::uint64_t> landed_{0};
    std::int64_t followed_ = INT64_MIN;  // the newest field follow mode has shown
    void BuildContent();
    void BuildMenus();
    void ShowRunStatus(const QString& health);
    void SurveyFinished(const std::shared_ptr<const RunSurvey>& survey);
    void RefuseRun(const QString& folder, const QString& why);
    void OpenRunFolder(const QFileInfo& run);
    void BuildComposition();
    void BindHandlers();
    void WakeOnlyOnChange();
    void SetFocusOrder();
    void PlaceRestored();

    TimeFormatSettings timeFormat_;
    bool restorePending_ = false;
    QMargins placedFrame_;  // the frame the restored window was last placed for
    QString runFolder_;
    std::shared_ptr<const RunSurvey> survey_;
    QPointer<SurveyWindow> surveyWindow_;
    QPointer<QWidget> problemsWindow_;
};

// Where the restored window's client area goes so that its outer frame is the design's
// 1268 x 820 centred in the screen's available area, or that whole area when it is smaller;
// taller, up to that area's height, where panels below the form need a client area of
// clientHeight to keep the whole form unscrolled beside them.
QRect RestoredClientGeometry(const QRect& available, const QMargins& frame, int clientHeight = 0);

}  // namespace smartcar

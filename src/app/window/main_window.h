#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <memory>
#include <optional>

#include "app/jobs/export_job.h"
#include "app/panels/algorithm_replay.h"
#include "app/panels/analysis_print.h"
#include "app/panels/comparison_run.h"
#include "app/panels/error_report.h"
#include "app/panels/picture_dock.h"
#include "app/panels/picture_following.h"
#include "app/panels/playhead_poll.h"
#include "app/panels/plot_panels.h"
#include "app/panels/problems_panel.h"
#include "app/panels/range_choice.h"
#include "app/panels/run_follower.h"
#include "app/panels/survey_panel.h"
#include "controls/angular_gauge.h"
#include "controls/button.h"
#include "controls/control_writes.h"
#include "controls/editing.h"
#include "controls/memo.h"
#include "controls/timer.h"
#include "images/image_player.h"
#include "images/picture_control.h"
#include "layout_store.h"
#include "long_time_format.h"
#include "overview/bookmarks_panel.h"
#include "overview/run_strip.h"
#include "overview/stats_panel.h"
#include "overview/value_plot.h"
#include "panels_below_form.h"
#include "playback/data_playback.h"
#include "playback/playback_charts.h"
#include "range_playing.h"
#include "replay_charts.h"
#include "report/report_job.h"
#include "run_status_line.h"
#include "runs/run_survey.h"
#include "session/run_session.h"
#include "session/survey_job.h"
#include "stale_view_captions.h"
#include "window_pages.h"
#include "window_placement.h"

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
    // Surveys the run drive d: stands for now, the window left as it is.
    void SurveyRunFolder();
    void ShowSurvey();
    void ShowProblems();
    // A panel shown and raised; the first time it floats, at `size` over the window.
    void ShowPanel(QDockWidget* dock, QSize size);
    // Exports the run to a file in the background, with progress and cancel; the file
    // dialog has asked before an existing file is replaced, and what an export must never
    // replace (the run's own files, devices, folders) is refused with the reason. With a
    // range, the records numbered first .. last.
    // 生成报告…: the run's report of the range chosen (else the whole run), the plots'
    // values and the comparison as the window shows it, into a file asked for.
    void MakeReport();
    void MakeReportTo(const QString& path);
    // 打印… and 导出 PDF…: the 分析 page's strip, 统计 and plots on paper, each plot on a
    // page of its own or all on one; the PDF written whole or not at all (the reason, else
    // an empty text).
    void PrintAnalysis();
    void ExportAnalysisPdf();
    QString ExportAnalysisPdfTo(const QString& path, PrintLayout layout);
    void ExportRunTo(const QString& path, ExportFormat format,
                     std::optional<NumberRange> range = {});
    void ExportRunAsCsv(const QString& path) { ExportRunTo(path, ExportFormat::Csv); }
    // 查看 → 图像跟随数据: every playback step also shows its own field's picture. Kept with
    // the layout from one start to the next; off, everything is as designed.
    void SetPicturesFollowData(bool follow) { Follow->Set(follow); }
    bool PicturesFollowData() const { return Follow->On(); }
    QString RunFolder() const { return Session->Folder(); }
    std::shared_ptr<const RunSurvey> LastSurvey() const { return Session->Survey(); }
    std::shared_ptr<const RunModel> Model() const { return Session->Model(); }

    // The data playback shows a field as a step onto it shows it: the playback's own step
    // run once with the field number placed before it. A playing run goes on from there,
    // a paused one stays paused. The picture player likewise for a picture.
    void GoToField(std::int32_t field);
    // 跳到场…: asks for a field of the run and goes there as a click on the strip does.
    void AskAndGoToField();
    void GoToPicture(std::int32_t field);
    // Puts the strip and the plots on the playheads (its poll does, after any handler).
    void PollStrip();
    // 文件 → 打开对比运行…: another run's values over the plots (ComparisonRun).
    void OpenComparisonRun(const QString& folder);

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
    ProblemLog* Problems;      // every failure since the program started, across runs
    RunStatusLine* RunStatus;  // the run in the status bar: its folder and its health
    RunSession* Session;       // the run shown: opened, surveyed, followed, compared
    SurveyJob* Survey;         // the session's
    ExportJob* Export;
    ReportJob* Reports;
    std::unique_ptr<PictureFollowing> Follow;
    QAction* OpenRunAction;
    QAction* CompareAction;
    QAction* CloseRunAction;  // 关闭运行
    QAction* PlayWholeRunAction;
    QAction* SurveyAction;
    // 运行概况 and 问题列表: panels like the others, floating beside the form on 回放 as
    // the windows they were, docked with 统计 on 分析.
    SurveyPanel* SurveyView;
    QDockWidget* SurveyDock;
    ProblemsPanel* ProblemsView;
    QDockWidget* ProblemsDock;
    QAction* ReloadAction;
    QAction* ExportAction;
    QAction* ReportAction;
    QAction* PrintAction;
    QAction* PdfAction;
    QAction* QuitAction;
    QAction* ProblemsAction;
    QAction* FollowAction;
    QAction* ShortcutsAction;  // 帮助 → 快捷键
    QAction* GuideAction;      // 帮助 → 使用说明
    QAction* AboutAction;

    // The panels beside the design's content, each a class of its own (main_window_panels).
    // What the whole-run views look at (span, playheads, range, cursors, offset): one for
    // the strip, every plot and 统计.
    FieldView* View;
    // 运行全程, docked below the form; its poll keeps the view on the playheads.
    RunStrip* Strip;
    QDockWidget* StripDock;
    QAction* StripAction;
    PlayheadPoll* Heads;
    Timer* StripPoll;              // its poll
    PanelsBelowForm* PanelsBelow;  // the strip shown at start only where the form keeps its room
    BookmarksPanel* Marks;         // 书签
    QDockWidget* MarksDock;
    QAction* MarksAction;
    QAction* AddMarkAction;
    QAction* GoToAction;       // 跳到场…: a field typed
    RangeChoice* TypedRanges;  // 选择范围…, 统计此段, 缩放到此段
    PlotPanels* Panels;        // 曲线, the first of them always there
    ValuePlot* Plot;
    QDockWidget* PlotDock;
    StatsPanel* Stats;  // 统计
    QDockWidget* StatsDock;
    QAction* StatsAction;
    ComparisonRun* Comparison;
    PictureDock* PictureWindow;  // 图像
    AlgorithmReplay* Replays;    // 重放算法
    RunFollower* Follower;
    WindowPages* Pages;  // 回放 and 分析
    LayoutStore* Layout;
    WindowPlacement* Placement;

    QScrollArea* Scroller;
    QWidget* Content;

    static constexpr int kRestoredWidth = smartcar::kRestoredWidth;
    static constexpr int kRestoredHeight = smartcar::kRestoredHeight;
    static constexpr int kContentWidth = 1385;
    static constexpr int kContentHeight = 729;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildContent();
    void BuildComposition();
    void BindHandlers();
    void WakeOnlyOnChange();
    void SetFocusOrder();
    void BuildMenus();
    void BuildPanels();
    // 分析 as it first is: the strip across the top, two plots, 统计 and 图像 beside them.
    void LayOutAnalysis();
    // The run grew (a survey going on, files landed): what shows it draws it again.
    void RunGrew();
    // 图像跟随数据 ticked: the pictures catch up with the field the data playback shows.
    void CatchUpPictures();
    // What the data playback's last step showed that is a problem without failing: its
    // row count out of range, in the user's words; empty for none.
    QString RowsOutOfRange() const;
    // After a go-to: the status line says what the strip marks at the field, or nothing.
    void SayFieldProblems(std::int32_t field);
    void ShowRunStatus(const QString& health);
    void SurveyFinished(const std::shared_ptr<const RunSurvey>& survey);
    // The session opened a run (or surveyed it again): what shows it starts on it.
    void RunOpened(const QString& folder, bool again);
    void RunClosed();
    // The design's content built anew on folder, as at the program's start.
    void StartAnew(const QString& folder);
    void RefuseRun(const QString& folder, const QString& why);
    void OpenRunFolder(const QFileInfo& run);

    bool stepShown_ = false;  // the data playback's last step showed its field without failing
    RangePlaying Ranges;      // a range played, or played again and again
    TimeFormatSettings timeFormat_;
    QPointer<QDialog> shortcutsWindow_;
};

}  // namespace smartcar

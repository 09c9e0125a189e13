#include "main_window.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTime>

#include "app/panels/report_text.h"
#include "controls/utf8.h"
#include "design_controls.h"
#include "images/picture_file.h"
#include "records/drive_path.h"
#include "records/record_file.h"
#include "run_opening.h"

namespace smartcar {

TForm1::TForm1(const QString& applicationTitle, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Utf8("智能小车数据分析程序"));
    // The content keeps its design size; smaller client areas scroll it.
    Scroller = new QScrollArea(this);
    Scroller->setObjectName(QStringLiteral("Scroller"));
    Scroller->setFrameShape(QFrame::NoFrame);
    Scroller->setWidgetResizable(false);
    setCentralWidget(Scroller);
    resize(kRestoredWidth, kRestoredHeight);

    Report = new ErrorReport(applicationTitle, statusBar(), this);
    SetHandlerObserver(Report);
    Problems = new ProblemLog(this);
    Report->SetLog(Problems);
    statusBar()->installEventFilter(this);  // a click on a failure opens the problems list
    RunStatus = new RunStatusLine(statusBar());
    connect(RunStatus, &RunStatusLine::Clicked, this, &TForm1::ShowSurvey);
    statusBar()->addPermanentWidget(RunStatus);
    Session = new RunSession(this);
    Survey = Session->Surveying();
    Export = new ExportJob(this);
    Reports = new ReportJob(this);
    connect(Session, &RunSession::SurveyProgress, this, [this](qulonglong done, qulonglong total) {
        ShowRunStatus(Utf8("概况 %1/%2…").arg(done).arg(total));
    });
    connect(Session, &RunSession::Surveyed, this, &TForm1::SurveyFinished);
    connect(Session, &RunSession::SurveyFailed, this,
            [this](const QString& message) { ShowRunStatus(message); });

    FollowAction = new QAction(Utf8("图像跟随数据(&F)"), this);
    Follow = std::make_unique<PictureFollowing>(FollowAction);
    BuildPanels();
    BuildMenus();
    BuildContent();
    connect(FollowAction, &QAction::toggled, this, [this](bool on) {
        if (on)
            CatchUpPictures();
    });
    ShowRunStatus({});
    timeFormat_ = TimeFormatFromLocale(QLocale::system());
    // Drops anywhere on the window open a run, also over the boxes that take text drops.
    setAcceptDrops(true);
    qApp->installEventFilter(new RunDropFilter(this, [this](const QString& run) { OpenRun(run); }));
}

void TForm1::BuildContent() {
    Content = new QWidget;
    Content->setObjectName(QStringLiteral("Content"));
    Content->setFixedSize(kContentWidth, kContentHeight);
    BuildComposition();
    BindHandlers();
    SetFocusOrder();
    Scroller->setWidget(Content);
}

TForm1::~TForm1() {
    Session->Following()->Stop();  // its thread calls into the window
    // The panels hide as they go and say so; what listens here has gone before them.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    if (CurrentHandlerObserver() == Report)
        SetHandlerObserver(nullptr);
}

void TForm1::BuildComposition() {
    QWidget* f = Content;

    // Data transport.
    Button2 = Place(new Button(Utf8("开始"), f), "Button2", 8, 480, 75, 25);
    Button1 = Place(new Button(Utf8("结束"), f), "Button1", 8, 512, 75, 25);
    Button9 = Place(new Button(Utf8("重新开始"), f), "Button9", 8, 544, 75, 25);
    Button4 = Place(new Button(Utf8("继续"), f), "Button4", 96, 480, 75, 25);
    Button5 = Place(new Button(Utf8("暂停"), f), "Button5", 96, 512, 75, 25);
    GroupBox4 = Place(new QGroupBox(Utf8("重放"), f), "GroupBox4", 176, 608, 169, 81);
    ComboBox2 = List(GroupBox4, "ComboBox2", 32, 20, 113, 21, {"1", "2", "5", "10"}, "5");
    Button6 = Place(new Button(Utf8("向前"), GroupBox4), "Button6", 6, 48, 75, 25);
    Button3 = Place(new Button(Utf8("向后"), GroupBox4), "Button3", 86, 48, 75, 25);
    Button4->setEnabled(false);
    Button5->setEnabled(false);

    // Data playback settings.
    Label9 = Caption(f, "Label9", 10, 580, 30, 25, "从第");
    Edit4 = Place(new QLineEdit(QStringLiteral("0000"), f), "Edit4", 42, 580, 57, 21);
    Label10 = Caption(f, "Label10", 98, 580, 46, 25, "场开始");
    GroupBox1 = Place(new QGroupBox(Utf8("请输入场数"), f), "GroupBox1", 8, 616, 161, 59);
    Edit2 = Place(new QLineEdit(GroupBox1), "Edit2", 16, 24, 121, 21);
    GroupBox2 = Place(new QGroupBox(Utf8("速度给定值"), f), "GroupBox2", 176, 480, 129, 57);
    Edit5 = Place(new QLineEdit(QStringLiteral("50"), GroupBox2), "Edit5", 24, 24, 89, 21);
    GroupBox3 = Place(new QGroupBox(Utf8("播放速度"), f), "GroupBox3", 176, 544, 165, 59);
    ComboBox1 = List(GroupBox3, "ComboBox1", 24, 20, 89, 21,
                     {"25", "50", "75", "100", "150", "200", "250", "300", "350", "400", "450",
                      "500", "550", "600"},
                     "150");
    Label12 = Caption(f, "Label12", 0, 696, 281, 19, "注意：暂定未捕捉到的点不能超过50个，可改");

    // Data readouts.
    Label8 = Caption(f, "Label8", 312, 488, 81, 25, "当前场数");
    Edit3 = Place(new QLineEdit(f), "Edit3", 376, 488, 121, 21);
    Label5 = Caption(f, "Label5", 312, 512, 73, 17, "当前文件");
    Edit1 = Place(new QLineEdit(f), "Edit1", 376, 520, 121, 21);
    Label1 = Caption(f, "Label1", 368, 552, 73, 17, "原始数据");
    Memo1 = MakeMemo(f, "Memo1", 352, 576, 137, 65, true);
    Label3 = Caption(f, "Label3", 360, 648, 73, 19, "有效行数");
    Memo3 = MakeMemo(f, "Memo3", 352, 666, 65, 33, true);
    Label2 = Caption(f, "Label2", 440, 648, 37, 19, "速度 ");
    Memo2 = MakeMemo(f, "Memo2", 432, 666, 57, 33, true);
    Label4 = Caption(f, "Label4", 512, 488, 65, 25, "有效数字");
    Memo4 = MakeMemo(f, "Memo4", 504, 512, 81, 65, true);
    Label7 = Caption(f, "Label7", 600, 488, 65, 25, "p/b/k值");
    Memo5 = MakeMemo(f, "Memo5", 594, 512, 161, 65, false);
    Label11 = Caption(f, "Label11", 528, 608, 57, 25, "宽度");
    Memo6 = MakeMemo(f, "Memo6", 594, 582, 161, 65, true);
    Label13 = Caption(f, "Label13", 528, 664, 41, 25, "P+B+K");
    Edit9 = Place(new QLineEdit(QStringLiteral("Edit9"), f), "Edit9", 584, 664, 121, 21);

    // Speed chart area; the radio buttons are the window's own children above the frame.
    RadioGroup1 = Place(new QGroupBox(Utf8("速度显示状态"), f), "RadioGroup1", 872, 344, 153, 105);
    RadioButton1 =
        Place(new QRadioButton(Utf8("【历史记录】"), f), "RadioButton1", 888, 368, 113, 17);
    RadioButton2 = Place(new QRadioButton(Utf8("【实时】"), f), "RadioButton2", 888, 400, 113, 17);
    RadioButton2->setChecked(true);
    Speed = std::make_unique<SpeedChart>(f, RadioButton1, RadioButton2);
    Chart1 = Place(Speed->Chart1, "Chart1", 8, 336, 864, 145);
    Button8 = Place(new Button(Utf8("取消X值"), f), "Button8", 872, 456, 75, 25);
    Button7 = Place(new Button(Utf8("标出X值"), f), "Button7", 952, 456, 75, 25);
    Button8->setEnabled(false);

    // Track picture.
    Track = std::make_unique<TrackPicture>(f);
    Chart2 = Place(Track->Chart2, "Chart2", 8, 8, 1017, 329);
    Charts = std::make_unique<ReplayCharts>(*Speed, *Track);

    // Gauge and clock.
    Label14 = Caption(f, "Label14", 952, 504, 65, 25, "P+B+K值");
    iAngularGauge1 = Place(new AngularGauge(f), "iAngularGauge1", 928, 544, 377, 185);
    Label6 = Caption(f, "Label6", 1040, 472, 241, 49, "时间");
    QFont clockFont(QStringLiteral("DigifaceWide"));
    clockFont.setPixelSize(24);
    clockFont.setBold(true);
    Label6->setFont(clockFont);

    // Pictures.
    Panel1 = Place(new QFrame(f), "Panel1", 1088, 24, 297, 201);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    auto* panelCaption = new QLabel(Utf8("视频播放区域"), Panel1);
    panelCaption->setObjectName(QStringLiteral("Panel1Caption"));
    panelCaption->setAlignment(Qt::AlignCenter);
    panelCaption->setGeometry(0, 0, 297, 201);
    Image1 = Place(new PictureControl(Panel1), "Image1", 0, 0, 297, 201);
    Button10 = Place(new Button(Utf8("播放图像"), f), "Button10", 824, 512, 75, 25);
    Button11 = Place(new Button(Utf8("暂停图像"), f), "Button11", 824, 544, 75, 25);
    Button12 = Place(new Button(Utf8("继续图像"), f), "Button12", 824, 576, 75, 25);
    Button13 = Place(new Button(Utf8("重播"), f), "Button13", 824, 608, 75, 25);
    Button11->setEnabled(false);
    Button12->setEnabled(false);
    GroupBox8 =
        Place(new QGroupBox(Utf8("请输入起始观看场数"), f), "GroupBox8", 1064, 232, 130, 57);
    Edit8 = Place(new QLineEdit(QStringLiteral("0000"), GroupBox8), "Edit8", 24, 24, 89, 21);
    GroupBox6 = Place(new QGroupBox(Utf8("图像播放速度"), f), "GroupBox6", 1210, 236, 130, 61);
    ComboBox3 = List(
        GroupBox6, "ComboBox3", 16, 24, 105, 21,
        {"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "60", "70", "80", "90", "100"},
        "30");
    GroupBox7 = Place(new QGroupBox(Utf8("当前图像数"), f), "GroupBox7", 1066, 296, 130, 57);
    Edit7 = Place(new QLineEdit(QStringLiteral("Edit7"), GroupBox7), "Edit7", 16, 24, 97, 21);
    GroupBox5 = Place(new QGroupBox(Utf8("请输入观看的场数"), f), "GroupBox5", 1208, 310, 130, 59);
    Edit6 = Place(new QLineEdit(QStringLiteral("10"), GroupBox5), "Edit6", 16, 20, 105, 21);
    GroupBox9 = Place(new QGroupBox(Utf8("图像重放"), f), "GroupBox9", 1064, 360, 130, 57);
    ComboBox4 = List(GroupBox9, "ComboBox4", 16, 24, 105, 21,
                     {"1", "2", "5", "10", "15", "20", "30", "40", "50", "60", "70"}, "10");
    CheckBox1 = Place(new QCheckBox(Utf8("视频联播"), f), "CheckBox1", 1224, 384, 97, 17);
    Button14 = Place(new Button(Utf8("向左"), f), "Button14", 1048, 432, 75, 25);
    Button15 = Place(new Button(Utf8("向右"), f), "Button15", 1128, 432, 75, 25);

    // Screen readers (and the whole-program tests, through AT-SPI) name a box by the caption
    // that labels it on screen; buttons, boxes with a title and check boxes name themselves.
    const std::pair<QWidget*, const char*> names[] = {
        {Edit1, "当前文件"},         {Edit2, "请输入场数"},
        {Edit3, "当前场数"},         {Edit4, "从第几场开始"},
        {Edit5, "速度给定值"},       {Edit9, "P+B+K"},
        {Memo1, "原始数据"},         {Memo2, "速度"},
        {Memo3, "有效行数"},         {Memo4, "有效数字"},
        {Memo5, "p/b/k值"},          {Memo6, "宽度"},
        {ComboBox1, "播放速度"},     {ComboBox2, "重放"},
        {iAngularGauge1, "P+B+K值"}, {Label6, "时间"},
        {Image1, "视频播放区域"},    {Edit6, "请输入观看的场数"},
        {Edit7, "当前图像数"},       {Edit8, "请输入起始观看场数"},
        {ComboBox3, "图像播放速度"}, {ComboBox4, "图像重放"},
        {Chart1, "速度Speed"},       {Chart2, "图像 EffectiveNum and EffectiveWord"},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(Utf8(name));

    // Where controls overlap, the later one in the design lies above the earlier one, and
    // labels lie beneath the boxes they reach under.
    for (QWidget* w : std::initializer_list<QWidget*>{Chart2, Chart1, RadioGroup1, RadioButton1,
                                                      RadioButton2, Button8, Button7}) {
        w->raise();
    }
    for (QLabel* label : {Label8, Label5, Label10})
        label->lower();

    // Timers, with their design intervals and states; handlers are bound below.
    Maintimer = new Timer(handlers::Maintimer, 150, false, Content);
    Timer1 = new Timer(handlers::Timer1, 500, true, Content);
    Timer2 = new Timer(handlers::Timer2, 50, true, Content);
    Timer3 = new Timer(handlers::Timer3, 100, true, Content);
    Timer4 = new Timer(handlers::Timer4, 100, true, Content);
    Timer5 = new Timer(handlers::Timer5, 1000, true, Content);
    Timer6 = new Timer(handlers::Timer6, 5, true, Content);
    ImageTimer = new Timer(handlers::ImageTimer, 20, false, Content);
    Link = new Timer(handlers::Link, 1, true, Content);
}

void TForm1::BindHandlers() {
    PlaybackControls::Button10 = ImageControls::Button10;
    CloseWindow = [this] { close(); };
    PlaybackControls::PicturesFollowData = [this] { return Follow->On(); };
    Playback = std::make_unique<DataPlayback>(*this, Charts.get());
    Pictures = std::make_unique<ImagePlayer>(*this);

    DataPlayback* p = Playback.get();
    ImagePlayer* i = Pictures.get();
    // A range played in a loop ends with any other use of the transport.
    Button1->SetClickHandler([this, p] { Ranges.Stop(), p->Button1Click(); });
    Button2->SetClickHandler([this, p] { Ranges.Stop(), p->Button2Click(); });
    Button3->SetClickHandler([p] { p->Button3Click(); });
    Button4->SetClickHandler([p] { p->Button4Click(); });
    Button5->SetClickHandler([this, p] { Ranges.Stop(), p->Button5Click(); });
    Button6->SetClickHandler([p] { p->Button6Click(); });
    Button9->SetClickHandler([this, p] { Ranges.Stop(), p->Button9Click(); });
    Button7->SetClickHandler([this] { Button7Click(); });
    Button8->SetClickHandler([this] { Button8Click(); });
    // What changes ImageNumber pokes the poll that shows it (before, so that a handler that
    // fails after moving the number still has it shown).
    Timer* display = Timer6;
    Button10->SetClickHandler([i, display] { display->Poke(), i->Button10Click(); });
    Button11->SetClickHandler([i] { i->Button11Click(); });
    Button12->SetClickHandler([i] { i->Button12Click(); });
    Button13->SetClickHandler([i, display] { display->Poke(), i->Button13Click(); });
    Button14->SetClickHandler([i, display] { display->Poke(), i->Button14Click(); });
    Button15->SetClickHandler([i, display] { display->Poke(), i->Button15Click(); });

    // After every step, failed or not: the captions of views it did not reach, and the
    // step's own picture while the pictures follow the data.
    Captions = std::make_unique<StaleViewCaptions>(iAngularGauge1, Edit9, Chart2, Image1);
    StaleViewCaptions* captions = Captions.get();
    Maintimer->SetHandler([this, p, i, display, captions] {
        stepShown_ = false;
        RunWithEnding(
            [this, p] {
                p->MaintimerTimer();
                stepShown_ = true;
            },
            [this, p, i, display, captions] {
                // A row count out of range fails nothing, but it is a problem of the run:
                // the problems list holds it with the failures.
                if (const QString rows = RowsOutOfRange(); !rows.isEmpty())
                    Report->Noticed(handlers::Maintimer.design, rows);
                captions->Update(p->FieldNumber, p->SumShownFor, p->TrackShownFor);
                Follow->AfterStep(*p, *i, display);
                captions->UpdatePicture(i->ImageNumber, i->PictureShownFor);
                PictureWindow->AfterPictureStep(*i, *Image1);
                Ranges.AfterStep(*p, *Maintimer);
            });
    });
    Timer1->SetHandler([p] { p->Timer1Timer(); });
    Timer2->SetHandler([p] { p->Timer2Timer(); });
    Timer3->SetHandler([this] { Timer3Timer(); });
    Timer4->SetHandler([p] { p->Timer4Timer(); });
    Timer6->SetHandler([i] { i->Timer6Timer(); });
    ImageTimer->SetHandler([this, i, display, captions] {
        display->Poke();
        RunWithEnding([i] { i->ImageTimerTimer(); },
                      [this, i, captions] {
                          captions->UpdatePicture(i->ImageNumber, i->PictureShownFor);
                          PictureWindow->AfterPictureStep(*i, *Image1);
                      });
    });
    // Timer5 and Link have no handler in the design, so they never tick.
    WakeOnlyOnChange();

    // The status line names a failing handler as the user knows it.
    Report->Describe(handlers::Maintimer, [p] {
        return Utf8("第 %1 场 %2")
            .arg(p->FieldNumber)
            .arg(QString::fromStdString(BuildRecordFileName(p->FieldNumber)));
    });
    Report->Describe(handlers::ImageTimer, [i] {
        return Utf8("第 %1 场 %2")
            .arg(i->ImageNumber)
            .arg(QString::fromStdString(BuildPictureFileName(i->ImageNumber)));
    });
    for (const HandlerName& timer :
         {handlers::Timer1, handlers::Timer2, handlers::Timer3, handlers::Timer4, handlers::Timer6})
        Report->Describe(timer);
    for (Button* b : {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8,
                      Button9, Button10, Button11, Button12, Button13, Button14, Button15}) {
        Report->Describe(b->objectName().toStdString(), b->text());
    }
}

void TForm1::WakeOnlyOnChange() {
    // The polls keep their intervals and what they do, but tick only within their interval
    // of a change of what they read, so an idle window does not wake the processor every
    // 5 ms. A poll whose box does not convert ticks on and reports as before.
    for (Timer* poll : {Timer1, Timer2, Timer4, Timer6})
        poll->SetPollMode(true);
    Timer3->SetOnTheSecond(true);
    const auto pokeOn = [this](QLineEdit* box, Timer* poll) {
        connect(box, &QLineEdit::textChanged, poll, &Timer::Poke);
        connect(box, &QLineEdit::editingFinished, poll, &Timer::Poke);  // typing ended
    };
    pokeOn(Edit2, Timer1);
    pokeOn(Edit5, Timer4);
    pokeOn(Edit7, Timer6);  // typed into, the display puts the number back
    connect(ComboBox1, &QComboBox::currentTextChanged, Timer2, &Timer::Poke);
    connect(ComboBox3, &QComboBox::currentTextChanged, Timer6, &Timer::Poke);
    // The strip shades what 开始 would play.
    connect(Edit4, &QLineEdit::textChanged, StripPoll, &Timer::Poke);
    connect(Edit2, &QLineEdit::textChanged, StripPoll, &Timer::Poke);
}

void TForm1::SetFocusOrder() {
    const std::initializer_list<QWidget*> order = {
        Button1,   Button2,   Memo1,    Memo2,     Memo3,        Memo4,        Edit1,   Memo5,
        Edit2,     Edit3,     Button5,  Edit4,     RadioButton1, RadioButton2, Edit5,   Button4,
        ComboBox1, Button7,   Button8,  Button6,   Button3,      ComboBox2,    Button9, CheckBox1,
        Button10,  Edit6,     Memo6,    ComboBox3, Button11,     Button12,     Edit7,   Button13,
        Edit8,     ComboBox4, Button14, Button15,  Edit9};
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        w->setFocusPolicy(Qt::StrongFocus);
        if (previous != nullptr)
            setTabOrder(previous, w);
        previous = w;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Chart1, Chart2, iAngularGauge1, Panel1,
                                                      Image1, Scroller, RadioGroup1}) {
        w->setFocusPolicy(Qt::NoFocus);
    }
    // Tab reaches only the checked one of the radio pair, as in a radio group.
    const auto radioFocus = [this] {
        for (QRadioButton* r : {RadioButton1, RadioButton2}) {
            r->setFocusPolicy(r->isChecked() ? Qt::StrongFocus : Qt::NoFocus);
        }
    };
    radioFocus();
    connect(RadioButton1, &QRadioButton::toggled, this, radioFocus);
    Button1->setFocus();
}

void TForm1::ShowAsDesigned() {
    Layout->Restore();
    Placement->ShowAsDesigned();
    Button1->setFocus();
}

void TForm1::Timer3Timer() {
    const QTime now = QTime::currentTime();
    SetCaption(Label6, FormatLongTime(timeFormat_, now.hour(), now.minute(), now.second()));
}

void TForm1::Button7Click() {
    Speed->SetMarksVisible(true);
    SetEnabled(Button8, true);
    SetEnabled(Button7, false);
}

void TForm1::Button8Click() {
    Speed->SetMarksVisible(false);
    SetEnabled(Button7, true);
    SetEnabled(Button8, false);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Button1 is the window's cancel button: Esc without Shift, Ctrl or Alt clicks it
    // wherever the focus is, unless the focused control kept the key (a memo, an open list).
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        Button1->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        timeFormat_ = TimeFormatFromLocale(QLocale::system());
    QMainWindow::changeEvent(event);
}

}  // namespace smartcar

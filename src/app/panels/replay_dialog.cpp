/*
 * Collects the settings for replaying a run: program, arguments, number of jobs, time limit and
 * output folder. Remembered builds a starting setup from the stored settings, the constructor puts
 * it into the controls, and Setup reads it back, checked. Setup is both the test and the result:
 * Check calls it just for the reason it leaves in problem_, while accepting needs its value.
 * Accepting the dialog stores nothing; that takes a call to Remember.
 */
#include "replay_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include "controls/utf8.h"

namespace smartcar {

namespace {

// Remembered and Remember must use the same keys. After a key is changed, the value stored under
// the old one is no longer read and the default comes back.
const QString kProgram = QStringLiteral("replay/program");
const QString kArguments = QStringLiteral("replay/arguments");
const QString kJobs = QStringLiteral("replay/jobs");
const QString kTimeout = QStringLiteral("replay/timeoutSeconds");
const QString kRebuilt = QStringLiteral("replay/replayWhenRebuilt");

// Arguments shown as one line, each quoted where it must be, so that splitting it again
// gives them back.
QString JoinArguments(const std::vector<std::string>& arguments) {
    QStringList shown;
    for (const std::string& a : arguments) {
        QString text = QString::fromStdString(a);
        if (text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("[\\s\"']")))) {
            // QProcess::splitCommand reads three quotes in a row as one literal quote, so quotes
            // are tripled before the outer pair goes on: say "hi" becomes "say """hi"""". In the
            // other order the outer pair would be tripled too.
            text.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
            text = QLatin1Char('"') + text + QLatin1Char('"');
        }
        shown << text;
    }
    return shown.join(QLatin1Char(' '));
}

}  // namespace

QString ReplayDialog::DefaultOutput(const QString& runFolder) {
    // cleanPath takes off a trailing slash, which would leave fileName() empty: /data/run7/ gives
    // /data/run7-replay, beside the run and not inside it.
    const QFileInfo run(QDir::cleanPath(runFolder));
    return run.dir().filePath(run.fileName() + QStringLiteral("-replay"));
}

// Source and output follow from the given folder and are not stored; the program, its arguments,
// the jobs, the time limit and the rebuild choice carry over from one run to the next.
ReplaySetup ReplayDialog::Remembered(const QString& runFolder) {
    QSettings settings;
    ReplaySetup setup;
    setup.options.source = runFolder.toStdString();
    setup.options.command.program = settings.value(kProgram).toString().toStdString();
    for (const QString& a : settings.value(kArguments).toStringList())
        setup.options.command.arguments.push_back(a.toStdString());
    setup.options.jobs = settings.value(kJobs, std::max(1, QThread::idealThreadCount())).toInt();
    // Stored in seconds, held in milliseconds: the default 10.0 becomes 10000, and Remember
    // divides by 1000 again.
    setup.options.timeout = std::chrono::milliseconds(
        static_cast<std::int64_t>(settings.value(kTimeout, 10.0).toDouble() * 1000));
    setup.options.output = DefaultOutput(runFolder).toStdString();
    setup.options.replace = true;
    setup.replayWhenRebuilt = settings.value(kRebuilt, false).toBool();
    return setup;
}

void ReplayDialog::Remember(const ReplaySetup& setup) {
    QSettings settings;
    settings.setValue(kProgram, QString::fromStdString(setup.options.command.program));
    QStringList arguments;
    for (const std::string& a : setup.options.command.arguments)
        arguments << QString::fromStdString(a);
    // Stored as a list, so the arguments need none of the quoting that the dialog's single line
    // needs.
    settings.setValue(kArguments, arguments);
    settings.setValue(kJobs, setup.options.jobs);
    settings.setValue(kTimeout, setup.options.timeout.count() / 1000.0);
    settings.setValue(kRebuilt, setup.replayWhenRebuilt);
}

ReplayDialog::ReplayDialog(const ReplaySetup& setup, QWidget* parent)
    : QDialog(parent), source_(QString::fromStdString(setup.options.source)) {
    setWindowTitle(Utf8("重放算法"));
    program_ = new QLineEdit(QString::fromStdString(setup.options.command.program), this);
    arguments_ = new QLineEdit(JoinArguments(setup.options.command.arguments), this);
    jobs_ = new QSpinBox(this);
    jobs_->setRange(1, 256);
    // Zero or less shows the machine's thread count instead. The range is set first, because the
    // box fits a value to the range it has at that moment.
    jobs_->setValue(setup.options.jobs > 0 ? setup.options.jobs : QThread::idealThreadCount());
    timeout_ = new QDoubleSpinBox(this);
    timeout_->setRange(0.1, 3600);
    timeout_->setDecimals(1);
    timeout_->setValue(static_cast<double>(setup.options.timeout.count()) / 1000);
    output_ = new QLineEdit(QString::fromStdString(setup.options.output), this);
    rebuilt_ = new QCheckBox(Utf8("程序更新后自动重放"), this);
    rebuilt_->setChecked(setup.replayWhenRebuilt);
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->setAccessibleName(Utf8("问题"));
    // Its room stays when it says nothing, so that the buttons below never move under a
    // click aimed at them as what is typed comes and goes.
    problem_->setMinimumHeight(2 * problem_->fontMetrics().lineSpacing());
    problem_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Lays out a line edit with its browse button. choose gets the edit's text as the place to
    // start and returns what was picked; an empty answer means cancelled, and the edit keeps its
    // text.
    const auto browseRow = [this](QLineEdit* edit, const QString& name, auto choose) {
        auto* row = new QHBoxLayout;
        auto* browse = new QPushButton(Utf8("浏览…"), this);
        browse->setAccessibleName(name + Utf8("：浏览"));
        edit->setAccessibleName(name);
        row->addWidget(edit, 1);
        row->addWidget(browse);
        connect(browse, &QPushButton::clicked, this, [this, edit, choose] {
            const QString chosen = choose(edit->text());
            if (!chosen.isEmpty())
                edit->setText(QDir::toNativeSeparators(chosen));
        });
        return row;
    };
    auto* form = new QFormLayout;
    form->addRow(Utf8("程序"), browseRow(program_, Utf8("程序"), [this](const QString& now) {
                     return QFileDialog::getOpenFileName(this, Utf8("重放算法：选择程序"), now);
                 }));
    arguments_->setAccessibleName(Utf8("参数"));
    arguments_->setToolTip(Utf8("以空格分开；含空格的参数用引号括起。不经过 shell。"));
    form->addRow(Utf8("参数"), arguments_);
    jobs_->setAccessibleName(Utf8("并行数"));
    form->addRow(Utf8("并行数"), jobs_);
    timeout_->setAccessibleName(Utf8("每场限时（秒）"));
    form->addRow(Utf8("每场限时（秒）"), timeout_);
    form->addRow(
        Utf8("输出文件夹"), browseRow(output_, Utf8("输出文件夹"), [this](const QString& now) {
            return QFileDialog::getExistingDirectory(this, Utf8("重放算法：输出文件夹"), now);
        }));
    form->addRow(rebuilt_);
    auto* note =
        new QLabel(Utf8("输出文件夹中以前重放写下的记录和图片会被替换；原运行不会被写入。"), this);
    note->setWordWrap(true);
    form->addRow(note);
    form->addRow(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Utf8("重放"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Utf8("取消"));
    form->addRow(buttons);
    setLayout(form);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Tested again at the click, since the output folder can have changed on disk after the
        // last edit. A refusal keeps the dialog open with the reason shown.
        if (Setup())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(program_, &QLineEdit::textChanged, this, &ReplayDialog::Check);
    connect(output_, &QLineEdit::textChanged, this, &ReplayDialog::Check);
    connect(arguments_, &QLineEdit::textChanged, this, &ReplayDialog::Check);
    Check();
    resize(560, sizeHint().height());
}

void ReplayDialog::Check() {
    Setup();
}

std::optional<ReplaySetup> ReplayDialog::Setup() const {
    const auto refuse = [this](const QString& why) {
        problem_->setText(why);
        return std::nullopt;
    };
    const QString program = program_->text().trimmed();
    if (program.isEmpty())
        return refuse(Utf8("请选择要运行的程序。"));
    const QString output = output_->text().trimmed();
    if (output.isEmpty())
        return refuse(Utf8("请选择输出文件夹。"));
    // An earlier replay there is replaced; anything else is the user's and stays.
    const QDir there(output);
    // A folder that is missing, empty or holds smartcar-replay.json passes. replace is set to true
    // below without asking, so this test is what keeps a folder of other files from being handed
    // on.
    if (there.exists() && !there.isEmpty() && !there.exists(QStringLiteral("smartcar-replay.json")))
        return refuse(Utf8("输出文件夹不是空的，也不是以前的重放：请另选一个。"));
    ReplaySetup setup;
    setup.options.source = source_.toStdString();
    setup.options.command.program = QDir::fromNativeSeparators(program).toStdString();
    // Undoes JoinArguments: the line a "b c" gives the two arguments a and b c.
    for (const QString& a : QProcess::splitCommand(arguments_->text()))
        setup.options.command.arguments.push_back(a.toStdString());
    setup.options.jobs = jobs_->value();
    setup.options.timeout =
        std::chrono::milliseconds(static_cast<std::int64_t>(timeout_->value() * 1000));
    setup.options.output = QDir::fromNativeSeparators(output).toStdString();
    setup.options.replace = true;
    setup.replayWhenRebuilt = rebuilt_->isChecked();
    problem_->clear();
    return setup;
}

}  // namespace smartcar

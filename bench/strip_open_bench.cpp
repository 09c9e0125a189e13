// Opening a run with the strip shown: the time to the strip's first paint (goal 100 ms
// whatever the run's size: it draws what the survey has filled so far) and the time until
// every thumbnail of a view not seen before is drawn (goal 300 ms on a 10,000-picture run).
// Usage: strip_open_bench RUN_FOLDER   (make one with
//   smartcar-sample --fields 10000 --picture-size 32x24 ROOT; RUN_FOLDER is ROOT/d)
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <cstdio>

#include "app/window/main_window.h"

namespace {

// Notes the time of the strip's first paint.
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(QElapsedTimer& clock) : clock_(clock) {}
    qint64 at = -1;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && at < 0)
            at = clock_.elapsed();
        return false;
    }

  private:
    QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc != 2) {
        std::fprintf(stderr, "usage: strip_open_bench RUN_FOLDER\n");
        return 2;
    }
    QApplication application(argc, argv);
    smartcar::TForm1 form(QStringLiteral("smartcar-replay"));
    form.resize(1600, 1000);
    form.StripDock->show();
    form.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    FirstPaint paint(clock);
    form.Strip->installEventFilter(&paint);
    clock.start();
    form.OpenRun(QString::fromLocal8Bit(argv[1]));
    form.Strip->repaint();  // as the window's first paint after opening would
    while (paint.at < 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 firstPaint = paint.at;
    // Every picture slot of the visible lane drawn from a thumbnail.
    const auto missing = [&] {
        int left = 0;
        const auto* model = form.Strip->Model();
        for (const auto& [box, field] : form.Strip->ThumbnailSlots()) {
            const auto i = model->IndexOf(field);
            if (i && model->Picture(*i) == smartcar::PictureState::Present &&
                form.Strip->Pictures().Get(field) == nullptr &&
                !form.Strip->Pictures().Failed(field))
                ++left;
        }
        return left;
    };
    QElapsedTimer thumbs;
    while (form.LastSurvey() == nullptr)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 surveyed = clock.elapsed();
    // A view not seen before: its thumbnails are all still to be made.
    const auto [from, to] = form.Strip->View();
    form.Strip->SetView(from + (to - from) / 3, from + (to - from) / 3 + (to - from) / 7);
    thumbs.start();
    form.Strip->repaint();
    while (missing() > 0 && thumbs.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        form.Strip->repaint();
    }
    std::printf(
        "first strip paint %lld ms after opening (goal 100); survey done at %lld ms; "
        "a new view's thumbnails all drawn %lld ms after it was shown (goal 300)\n",
        static_cast<long long>(firstPaint), static_cast<long long>(surveyed),
        static_cast<long long>(thumbs.elapsed()));
    return 0;
}

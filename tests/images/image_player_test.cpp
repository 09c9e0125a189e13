/*
 * Drives the picture player by hand, without an event loop: each test builds a rig of real Qt
 * controls over a temporary folder, writes numbered BMP files and calls the player's click and
 * timer handlers directly. A click changes the button and timer flags, and pictures are loaded
 * only by the timer handler, so a test that expects a picture must tick after the click. Results
 * are read back as a six-character flag string, the player's number, and the number coded in the
 * colour of the picture on show. Failures come back as message text, with "(no error)" when
 * nothing was thrown.
 */
#include "images/image_player.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <memory>

#include "records/error.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"
#include "support/transport_flags.h"

namespace smartcar {
namespace {

using test::DriveRootOverride;
using test::TempDir;

// The picture player's controls with their design values, over a drive root of its own.
class ImageRig {
  public:
    ImageRig() : root_(dir_.Path()) {
        auto edit = [this](const char* t) {
            return new QLineEdit(QString::fromLatin1(t), &window_);
        };
        auto button = [this](const char* name, bool enabled) {
            auto* b = new Button(QString::fromLatin1(name), &window_);
            b->setEnabled(enabled);
            return b;
        };
        c_.ImageTimer = &ImageTimer;
        c_.Image1 = new PictureControl(&window_);
        c_.Edit6 = edit("10");
        c_.Edit7 = edit("Edit7");
        c_.Edit8 = edit("0000");
        c_.ComboBox3 = new QComboBox(&window_);
        for (const char* i : {"5", "10", "30", "100"})
            c_.ComboBox3->addItem(i);
        // This box is not editable, so setCurrentText selects a listed item and ignores any other
        // text. A test can therefore choose only from the values added above; the same holds for
        // ComboBox4.
        c_.ComboBox3->setCurrentText("30");
        c_.ComboBox4 = new QComboBox(&window_);
        for (const char* i : {"1", "5", "10"})
            c_.ComboBox4->addItem(i);
        c_.ComboBox4->setCurrentText("10");
        c_.Button10 = button("Button10", true);
        c_.Button11 = button("Button11", false);
        c_.Button12 = button("Button12", false);
        c_.Button14 = button("Button14", true);
        c_.Button15 = button("Button15", true);
        // The player is built last, once every control it is handed exists. The click handler
        // below looks Player up when it runs, so it must not fire before this line.
        Player = std::make_unique<ImagePlayer>(c_);
        c_.Button10->SetClickHandler([this] { Player->Button10Click(); });
    }

    // A picture whose colour tells its number.
    void WritePicture(int n) {
        // The red channel carries n modulo 256 and BMP keeps colours exactly, so Shown() gives
        // back n itself only for 0 to 255. Picture 300 would read as 44.
        QImage image(16, 12, QImage::Format_RGB888);
        image.fill(QColor(n % 256, 7, 9));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        char name[32];
        // The precision in %.4d pads to four digits, so 3 becomes d/image/0003.bmp, the file that
        // stands for d:\image\0003.bmp under the overridden drive root.
        std::snprintf(name, sizeof name, "d/image/%.4d.bmp", n);
        dir_.Write(name, bytes.toStdString());
    }
    // Returns -1 when no picture is on show, which cannot be mistaken for a number because red is
    // never negative.
    int Shown() const {
        return c_.Image1->Picture().isNull() ? -1 : c_.Image1->Picture().pixelColor(0, 0).red();
    }

    // ImageTimer, Button10, Button11, Button12, Button14, Button15.
    std::string Flags() const {
        return test::Flags(ImageTimer,
                           {c_.Button10, c_.Button11, c_.Button12, c_.Button14, c_.Button15});
    }
    // Puts the controls straight into a state, in the same order as Flags(), without the clicks
    // that would lead there. The player's number is left as it was.
    void SetFlags(const std::string& s) {
        test::SetFlags(ImageTimer,
                       {c_.Button10, c_.Button11, c_.Button12, c_.Button14, c_.Button15}, s);
    }
    static std::string FailureOf(const std::function<void()>& handler) {
        return test::FailureOf(handler);
    }

    const ImageControls& C() const { return c_; }
    Timer ImageTimer{QStringLiteral("ImageTimer"), 20, false};
    std::unique_ptr<ImagePlayer> Player;

  private:
    // The folder must stay declared before root_, whose initializer takes its path; members are
    // built in declaration order, and in reverse order the override ends before the folder goes.
    TempDir dir_;
    DriveRootOverride root_;
    QWidget window_;
    ImageControls c_;
};

TEST(ImagePlayer, EveryActionFromEveryStateHasTheTabledEffect) {
    const std::pair<const char*, std::string> states[] = {
        {"idle", "010011"}, {"running", "101011"}, {"paused", "100111"}, {"halted", "001011"}};
    struct Action {
        const char* name;
        std::function<void(ImagePlayer&)> run;
        // Maps the flags before an action to those expected after it. In a pattern, 0 and 1 are
        // the new flag and a dash keeps the old one: Play's "101---" turns idle "010011" into
        // "101011", and Step left's "1---0-" turns it into "110001".
        std::function<std::string(const std::string&)> effect;
    };
    const auto set = [](const char* e) {
        return [e](const std::string& before) { return test::Apply(before, e); };
    };
    const Action actions[] = {
        {"Play", [](ImagePlayer& p) { p.Button10Click(); }, set("101---")},
        {"Pause", [](ImagePlayer& p) { p.Button11Click(); }, set("0-01--")},
        {"Continue", [](ImagePlayer& p) { p.Button12Click(); }, set("1-10--")},
        {"Step left", [](ImagePlayer& p) { p.Button14Click(); }, set("1---0-")},
        {"Step right", [](ImagePlayer& p) { p.Button15Click(); }, set("1----0")},
        // Replay does nothing while Play is still offered, and plays otherwise.
        {"Replay", [](ImagePlayer& p) { p.Button13Click(); },
         [set](const std::string& b) { return b[1] == '1' ? b : set("101---")(b); }},
    };
    for (const auto& [state, flags] : states) {
        for (const auto& action : actions) {
            // A fresh rig for each pair keeps one action's number and flags out of the next. No
            // pictures are written, which works because no action loads one by itself.
            ImageRig r;
            r.SetFlags(flags);
            action.run(*r.Player);
            EXPECT_EQ(r.Flags(), action.effect(flags)) << action.name << " from " << state;
        }
    }
}

TEST(ImagePlayer, WithTheDefaultsPlayShowsOneToTenAndStops) {
    ImageRig r;
    // Two pictures more than the stop number 10, so that the show ends by the stop rule and not
    // for want of a file. The first number is 0 and a tick adds one before loading, so the first
    // picture shown is 1.
    for (int n = 1; n <= 12; ++n)
        r.WritePicture(n);
    r.Player->Button10Click();
    for (int n = 1; n <= 10; ++n) {
        ASSERT_TRUE(r.ImageTimer.Enabled()) << "stopped before " << n;
        r.Player->ImageTimerTimer();
        EXPECT_EQ(r.Shown(), n);
    }
    EXPECT_EQ(r.Flags(), "001011") << "halted: pause offered, continue not";
}

TEST(ImagePlayer, AStopNumberBelowTheFirstNeverFires) {
    ImageRig r;
    for (int n = 6; n <= 20; ++n)
        r.WritePicture(n);
    // Starting from 5, the 15 ticks show 6 to 20, all past the stop number 3. A stop rule of "at
    // or above" would already halt at 6, so this pins the rule to the exact number.
    r.C().Edit8->setText("0005");
    r.C().Edit6->setText("3");
    r.Player->Button10Click();
    for (int i = 0; i < 15; ++i)
        r.Player->ImageTimerTimer();
    EXPECT_TRUE(r.ImageTimer.Enabled());
    EXPECT_EQ(r.Player->ImageNumber, 20);
}

TEST(ImagePlayer, AGapIsReportedOnceAndTheShowGoesOn) {
    ImageRig r;
    for (int n : {1, 2, 4, 5})
        r.WritePicture(n);
    r.Player->Button10Click();
    r.Player->ImageTimerTimer();
    r.Player->ImageTimerTimer();
    const std::string message = ImageRig::FailureOf([&] { r.Player->ImageTimerTimer(); });
    // rfind with position 0 tests only the start of the message. The temporary folder in the
    // middle differs from run to run, so just the two ends are compared.
    EXPECT_EQ(message.rfind("Cannot open file \"", 0), 0u) << message;
    EXPECT_NE(message.find("/d/image/0003.bmp\". No such file or directory"), std::string::npos);
    EXPECT_EQ(r.Shown(), 2) << "the previous picture stays";
    // The number moves on before the load and is not taken back when the load fails, which is why
    // the next tick goes to 4 instead of trying 3 again.
    EXPECT_EQ(r.Player->ImageNumber, 3);
    EXPECT_TRUE(r.ImageTimer.Enabled());
    r.Player->ImageTimerTimer();
    EXPECT_EQ(r.Shown(), 4);
}

TEST(ImagePlayer, AMissingLastPictureStillStopsTheShowAndAStepOntoAGapPausesAgain) {
    ImageRig r;
    for (int n = 1; n <= 9; ++n)
        r.WritePicture(n);  // picture 10, the stop number, is missing
    r.Player->Button10Click();
    for (int n = 1; n <= 9; ++n)
        r.Player->ImageTimerTimer();
    EXPECT_NE(ImageRig::FailureOf([&] { r.Player->ImageTimerTimer(); }), "(no error)");
    EXPECT_FALSE(r.ImageTimer.Enabled()) << "the stop rule ran after the failed load";
    EXPECT_EQ(r.Shown(), 9);

    r.C().ComboBox4->setCurrentText("5");
    // Pause turns the halted "001011" into "000111", and the step then starts the timer and
    // disables its own button. The tick must undo both even though its load fails, or the step
    // button would stay disabled.
    r.Player->Button11Click();
    r.Player->Button15Click();  // 10 + 5: picture 15 is missing too
    EXPECT_NE(ImageRig::FailureOf([&] { r.Player->ImageTimerTimer(); }), "(no error)");
    EXPECT_EQ(r.Player->ImageNumber, 15);
    EXPECT_EQ(r.Flags(), "000111") << "paused again, the step button back";
}

TEST(ImagePlayer, StepsWhilePausedAndBeforePlay) {
    ImageRig r;
    for (int n = 1; n <= 30; ++n)
        r.WritePicture(n);
    // A tick after a step shows the number stepped to without adding one: 0 + 10 gives picture 10,
    // not 11.
    r.Player->Button15Click();  // before Play, K = 10: picture 10, the player stays idle
    r.Player->ImageTimerTimer();
    EXPECT_EQ(r.Shown(), 10);
    EXPECT_EQ(r.Flags(), "010011");

    ImageRig p;
    for (int n = 1; n <= 30; ++n)
        p.WritePicture(n);
    // A stop number of 100 keeps the 20 ticks below from halting at the default 10. From 20, a
    // step of 5 back gives 15, and the step forward returns to 20.
    p.C().Edit6->setText("100");
    p.C().ComboBox4->setCurrentText("5");
    p.Player->Button10Click();
    for (int i = 0; i < 20; ++i)
        p.Player->ImageTimerTimer();
    p.Player->Button11Click();
    p.Player->Button14Click();
    p.Player->ImageTimerTimer();
    EXPECT_EQ(p.Shown(), 15);
    EXPECT_EQ(p.Flags(), "000111") << "paused again, continue still offered";
    p.Player->Button15Click();
    p.Player->ImageTimerTimer();
    EXPECT_EQ(p.Shown(), 20);
}

TEST(ImagePlayer, ReplayWhilePausedOffersBothPauseAndContinue) {
    ImageRig r;
    r.Player->Button13Click();
    EXPECT_EQ(r.Flags(), "010011") << "replay before play does nothing";
    r.Player->Button10Click();
    r.Player->Button11Click();
    r.Player->Button13Click();
    // Replay applies Play's "101---" to the paused "000111", and nothing in that pattern clears
    // Button12, so Continue stays enabled.
    EXPECT_EQ(r.Flags(), "101111");
    EXPECT_EQ(r.Player->ImageNumber, 0);
}

TEST(ImagePlayer, ABadStopNumberIsReportedAfterThePictureIsShown) {
    ImageRig r;
    r.WritePicture(1);
    r.C().Edit6->setText("ten");
    r.Player->Button10Click();
    // The stop number is converted on each tick, after the picture is loaded. The exception ends
    // the handler before the stop rule can act, so the picture stays on show and the timer keeps
    // running.
    EXPECT_EQ(ImageRig::FailureOf([&] { r.Player->ImageTimerTimer(); }),
              "'ten' is not a valid integer value");
    EXPECT_EQ(r.Shown(), 1);
    EXPECT_TRUE(r.ImageTimer.Enabled());
}

TEST(ImagePlayer, APlayWithABadFirstNumberLeavesZero) {
    ImageRig r;
    // Starting from 9 makes the reset visible, since a new player could hold 0 anyway. The flags
    // stay idle because the conversion fails before any button or the timer is changed.
    r.Player->ImageNumber = 9;
    r.C().Edit8->setText("x");
    EXPECT_EQ(ImageRig::FailureOf([&] { r.Player->Button10Click(); }),
              "'x' is not a valid integer value");
    EXPECT_EQ(r.Player->ImageNumber, 0);
    EXPECT_EQ(r.Flags(), "010011");
}

TEST(ImagePlayer, ThePollCopiesTheIntervalAndShowsTheNumber) {
    ImageRig r;
    // The rig's timer starts at 20, so reading 30 shows that the interval came from ComboBox3. The
    // number is written without padding, as "0" and not "0000".
    r.Player->Timer6Timer();
    EXPECT_EQ(r.ImageTimer.Interval(), 30);
    EXPECT_EQ(r.C().Edit7->text(), QStringLiteral("0"));
    r.Player->ImageNumber = -12;
    r.C().ComboBox3->setCurrentText("5");
    r.Player->Timer6Timer();
    EXPECT_EQ(r.ImageTimer.Interval(), 5);
    EXPECT_EQ(r.C().Edit7->text(), QStringLiteral("-12"));
}

}  // namespace
}  // namespace smartcar

/*
 * Tests the program's main window against tables of its design and against its behaviour under
 * keys, clicks and the passing of time. Most tests share a fixture that builds a new TForm1, so
 * what one test does to a form does not reach the next; window placement and Qt's translations are
 * tested as free functions without a form. Tests that depend on focus first show the form and make
 * it the active window, then send keys to the widget in focus. Tests of the polls let real time
 * pass with QTest::qWait, so their waits hang together with the timer intervals checked further
 * down.
 */
#include "app/window/main_window.h"
#include "app/window/qt_translations.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace smartcar {
namespace {

// GoogleTest constructs the fixture anew for each TEST_F, so a test may close the form, disable
// buttons or change intervals without restoring them. The form is not shown here; a test that
// needs focus or visibility calls show() itself.
class MainWindow : public ::testing::Test {
  protected:
    MainWindow() : form(QStringLiteral("smartcar-replay")) {}
    TForm1 form;
};

// One row of the design: a control found by its object name, with what it must look like straight
// after construction.
struct Design {
    const char* name;
    // Object name of the direct parent widget. The geometry is relative to that parent, so Edit2
    // at (16, 24) is measured from the corner of GroupBox1, not of Content.
    const char* parent;
    QRect geometry;
    // An empty string is still compared and demands an empty control; only nullptr skips the
    // check.
    const char* text;  // caption or initial content; nullptr when there is none to check
    bool enabled;
};

// Reduces different widget classes to one comparable string, so that a single text column serves
// the whole table. A class without a branch here yields an empty string, so a row for a new kind
// of control needs its own branch or a nullptr text.
QString TextOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    // A combo box is written as its items joined by commas, a bar, then the current text: items 1,
    // 2, 5, 10 with 5 chosen give "1,2,5,10|5". One string thus checks the items, their order and
    // the initial choice.
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items.join(u',') + u'|' + c->currentText();
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    return {};
}

// Looks up each row's control by name and compares parent, geometry, text and enabled state. The
// form has not been shown and no events are processed, so the polls have not yet filled any box:
// Edit7 still holds "Edit7" and Edit2 is still empty.
TEST_F(MainWindow, EveryControlStandsAsDesigned) {
    const Design table[] = {
        {"Button2", "Content", {8, 480, 75, 25}, "开始", true},
        {"Button1", "Content", {8, 512, 75, 25}, "结束", true},
        {"Button9", "Content", {8, 544, 75, 25}, "重新开始", true},
        {"Button4", "Content", {96, 480, 75, 25}, "继续", false},
        {"Button5", "Content", {96, 512, 75, 25}, "暂停", false},
        {"GroupBox4", "Content", {176, 608, 169, 81}, "重放", true},
        {"ComboBox2", "GroupBox4", {32, 20, 113, 21}, "1,2,5,10|5", true},
        {"Button6", "GroupBox4", {6, 48, 75, 25}, "向前", true},
        {"Button3", "GroupBox4", {86, 48, 75, 25}, "向后", true},
        {"Label9", "Content", {10, 580, 30, 25}, "从第", true},
        {"Edit4", "Content", {42, 580, 57, 21}, "0000", true},
        {"Label10", "Content", {98, 580, 46, 25}, "场开始", true},
        {"GroupBox1", "Content", {8, 616, 161, 59}, "请输入场数", true},
        {"Edit2", "GroupBox1", {16, 24, 121, 21}, "", true},
        {"GroupBox2", "Content", {176, 480, 129, 57}, "速度给定值", true},
        {"Edit5", "GroupBox2", {24, 24, 89, 21}, "50", true},
        {"GroupBox3", "Content", {176, 544, 165, 59}, "播放速度", true},
        {"ComboBox1",
         "GroupBox3",
         {24, 20, 89, 21},
         "25,50,75,100,150,200,250,300,350,400,450,500,550,600|150",
         true},
        {"Label12", "Content", {0, 696, 281, 19}, "注意：暂定未捕捉到的点不能超过50个，可改", true},
        {"Label8", "Content", {312, 488, 81, 25}, "当前场数", true},
        {"Edit3", "Content", {376, 488, 121, 21}, "", true},
        {"Label5", "Content", {312, 512, 73, 17}, "当前文件", true},
        {"Edit1", "Content", {376, 520, 121, 21}, "", true},
        {"Label1", "Content", {368, 552, 73, 17}, "原始数据", true},
        {"Memo1", "Content", {352, 576, 137, 65}, "", true},
        {"Label3", "Content", {360, 648, 73, 19}, "有效行数", true},
        {"Memo3", "Content", {352, 666, 65, 33}, "", true},
        {"Label2", "Content", {440, 648, 37, 19}, "速度 ", true},
        {"Memo2", "Content", {432, 666, 57, 33}, "", true},
        {"Label4", "Content", {512, 488, 65, 25}, "有效数字", true},
        {"Memo4", "Content", {504, 512, 81, 65}, "", true},
        {"Label7", "Content", {600, 488, 65, 25}, "p/b/k值", true},
        {"Memo5", "Content", {594, 512, 161, 65}, "", true},
        {"Label11", "Content", {528, 608, 57, 25}, "宽度", true},
        {"Memo6", "Content", {594, 582, 161, 65}, "", true},
        {"Label13", "Content", {528, 664, 41, 25}, "P+B+K", true},
        {"Edit9", "Content", {584, 664, 121, 21}, "Edit9", true},
        {"Chart1", "Content", {8, 336, 864, 145}, nullptr, true},
        {"RadioGroup1", "Content", {872, 344, 153, 105}, "速度显示状态", true},
        {"RadioButton1", "Content", {888, 368, 113, 17}, "【历史记录】", true},
        {"RadioButton2", "Content", {888, 400, 113, 17}, "【实时】", true},
        {"Button8", "Content", {872, 456, 75, 25}, "取消X值", false},
        {"Button7", "Content", {952, 456, 75, 25}, "标出X值", true},
        {"Chart2", "Content", {8, 8, 1017, 329}, nullptr, true},
        {"Label14", "Content", {952, 504, 65, 25}, "P+B+K值", true},
        {"iAngularGauge1", "Content", {928, 544, 377, 185}, nullptr, true},
        {"Label6", "Content", {1040, 472, 241, 49}, "时间", true},
        {"Panel1", "Content", {1088, 24, 297, 201}, nullptr, true},
        {"Image1", "Panel1", {0, 0, 297, 201}, nullptr, true},
        {"Button10", "Content", {824, 512, 75, 25}, "播放图像", true},
        {"Button11", "Content", {824, 544, 75, 25}, "暂停图像", false},
        {"Button12", "Content", {824, 576, 75, 25}, "继续图像", false},
        {"Button13", "Content", {824, 608, 75, 25}, "重播", true},
        {"GroupBox8", "Content", {1064, 232, 130, 57}, "请输入起始观看场数", true},
        {"Edit8", "GroupBox8", {24, 24, 89, 21}, "0000", true},
        {"GroupBox6", "Content", {1210, 236, 130, 61}, "图像播放速度", true},
        {"ComboBox3",
         "GroupBox6",
         {16, 24, 105, 21},
         "5,10,15,20,25,30,35,40,45,50,60,70,80,90,100|30",
         true},
        {"GroupBox7", "Content", {1066, 296, 130, 57}, "当前图像数", true},
        {"Edit7", "GroupBox7", {16, 24, 97, 21}, "Edit7", true},
        {"GroupBox5", "Content", {1208, 310, 130, 59}, "请输入观看的场数", true},
        {"Edit6", "GroupBox5", {16, 20, 105, 21}, "10", true},
        {"GroupBox9", "Content", {1064, 360, 130, 57}, "图像重放", true},
        {"ComboBox4", "GroupBox9", {16, 24, 105, 21}, "1,2,5,10,15,20,30,40,50,60,70|10", true},
        {"CheckBox1", "Content", {1224, 384, 97, 17}, "视频联播", true},
        {"Button14", "Content", {1048, 432, 75, 25}, "向左", true},
        {"Button15", "Content", {1128, 432, 75, 25}, "向右", true},
    };
    for (const auto& d : table) {
        auto* w = form.findChild<QWidget*>(QString::fromLatin1(d.name));
        // ASSERT rather than EXPECT, because the next lines dereference the pointer; a missing
        // control ends the test with its name.
        ASSERT_NE(w, nullptr) << d.name;
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(d.parent)) << d.name;
        EXPECT_EQ(w->geometry(), d.geometry) << d.name;
        if (d.text != nullptr) {
            EXPECT_EQ(TextOf(w), QString::fromUtf8(d.text)) << d.name;
        }
        // isEnabled() also turns false when an ancestor is disabled, so a disabled group box would
        // show up in the rows of its children too.
        EXPECT_EQ(w->isEnabled(), d.enabled) << d.name;
    }
    EXPECT_TRUE(form.RadioButton2->isChecked());
    EXPECT_FALSE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.Memo5->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("智能小车数据分析程序"));
    // The size is exactly what the outermost controls need: Panel1 ends at 1088 + 297 = 1385 on
    // the right and iAngularGauge1 at 544 + 185 = 729 at the bottom. Moving either of them
    // outwards means changing this size as well.
    EXPECT_EQ(form.Content->size(), QSize(1385, 729));
}

// Where a label and an edit box share pixels, the box must be on top, or the label would cover
// part of it and take its clicks. Stacking among siblings follows creation order unless raised or
// lowered, so reordering the creation of controls can break this.
TEST_F(MainWindow, LabelsLieBeneathTheBoxesThatOverlapThem) {
    // Each point lies inside both rectangles of its pair. For Label10 the overlap is a single
    // column: Edit4 covers x from 42 to 42 + 57 - 1 = 98 and the label starts at 98.
    const std::tuple<const char*, QPoint, QWidget*> overlaps[] = {
        {"Label10 under Edit4", {98, 590}, form.Edit4},
        {"Label8 under Edit3", {380, 495}, form.Edit3},
        {"Label5 under Edit1", {380, 524}, form.Edit1},
    };
    for (const auto& [what, at, box] : overlaps) {
        QWidget* top = form.Content->childAt(at);
        // childAt returns the deepest child at the point, which may be a widget inside the box, so
        // a descendant of the box counts as well.
        EXPECT_TRUE(top == box || box->isAncestorOf(top)) << what;
    }
}

// The restored window has the design's outer size centred in the screen's free area, and
// never more than that area: on a laptop its status bar stays on screen.
TEST(RestoredWindow, TheOuterFrameHasTheDesignSizeWhereItFitsAndTheFreeAreaOtherwise) {
    // Left, top, right, bottom. The design's outer size is 1268 x 820, so this frame leaves a
    // client area of 1268 - 8 = 1260 by 820 - 28 = 792.
    const QMargins frame(4, 24, 4, 4);
    // The result is the client rectangle, not the outer one. The frame's corner falls at ((1600 -
    // 1268) / 2, (900 - 820) / 2) = (166, 40); adding the left and top margins gives (170, 64).
    EXPECT_EQ(RestoredClientGeometry({0, 0, 1600, 900}, frame), QRect(170, 64, 1260, 792));
    EXPECT_EQ(RestoredClientGeometry({0, 0, 1920, 1080}, {}), QRect(326, 130, 1268, 820))
        << "no frame reported: the client area takes the design size";
    // 1366 x 768 with a 32-pixel panel at the top: the frame fills the rest.
    EXPECT_EQ(RestoredClientGeometry({0, 32, 1366, 736}, frame), QRect(53, 56, 1260, 708));
    // Too small in both directions: the frame fills the area from (0, 0), leaving 1024 - 8 = 1016
    // by 768 - 28 = 740 for the client, offset by the margins.
    EXPECT_EQ(RestoredClientGeometry({0, 0, 1024, 768}, frame), QRect(4, 24, 1016, 740));
    EXPECT_EQ(RestoredClientGeometry({1920, 0, 1280, 1024}, {}), QRect(1926, 102, 1268, 820))
        << "a second screen: centred on its own area";
    // With the strip shown it grows to hold the form and the strip, up to the free area.
    EXPECT_EQ(RestoredClientGeometry({0, 0, 1920, 1080}, frame, 1000), QRect(330, 50, 1260, 1000));
    EXPECT_EQ(RestoredClientGeometry({0, 0, 1600, 900}, frame, 1000), QRect(170, 24, 1260, 872));
    EXPECT_EQ(RestoredClientGeometry({0, 0, 1600, 900}, frame, 500), QRect(170, 64, 1260, 792))
        << "never smaller than the design";
}

// On a Chinese desktop Qt's own buttons and dialogs speak Chinese like the window.
TEST(QtTranslations, QtsOwnTextsFollowTheSystemsLanguage) {
    // The locale is passed in rather than taken from the system, so the test gives the same result
    // on a desktop in another language. The caller gets the translator and has to remove and
    // delete it.
    QTranslator* chinese = InstallQtTranslations(QLocale(QLocale::Chinese, QLocale::China));
    ASSERT_NE(chinese, nullptr) << "Qt's translations (qt6-translations-l10n) are missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    // Translators are installed for the whole application; leaving this one in place would turn
    // Qt's texts Chinese for the tests that run afterwards. The last check shows that the source
    // text is back.
    QCoreApplication::removeTranslator(chinese);
    delete chinese;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// One table names every timer: the window's timers carry its design names, and the error
// report speaks of each in the table's words, so a rename cannot part them.
// Every control a user works or reads has a name a screen reader can say: its caption or
// the caption that labels it.
TEST_F(MainWindow, EveryControlHasAnAccessibleName) {
    int controls = 0;
    for (QWidget* w : form.Content->findChildren<QWidget*>()) {
        // The kinds of widget that must speak for themselves. Plain labels and group boxes are
        // left out, since they serve to name others.
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractButton*>(w) || qobject_cast<Memo*>(w) ||
                             qobject_cast<AngularGauge*>(w) || qobject_cast<ChartWidget*>(w) ||
                             qobject_cast<PictureControl*>(w);
        // An editable combo box contains a line edit of its own; the combo box carries the name,
        // so widgets directly inside one are passed over.
        if (!control || w->parent() == nullptr || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        ++controls;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << w->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << w->objectName().toStdString();
    }
    // A lower bound on the count, so the loop cannot pass by matching nothing, for instance after
    // a change to the casts above.
    EXPECT_GT(controls, 40);
    // A memo has no caption of its own; its name is the text of Label1, which stands above it in
    // the design.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.Memo1)->text(QAccessible::Name),
              QString::fromUtf8("原始数据"));
    // The strip is not among the classes cast to above, so it is checked on its own. It must offer
    // a value interface too, through which assistive tools read a position and not just a name.
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(form.Strip);
    EXPECT_EQ(strip->text(QAccessible::Name), QString::fromUtf8("运行全程"));
    ASSERT_NE(strip->valueInterface(), nullptr);
}

// The timers found in the form are held against handlers::kTimers in both directions: equal
// counts, and a timer for each design name. With distinct names in the table, a timer added on one
// side alone fails here.
TEST_F(MainWindow, EveryTimerIsNamedAndWordedFromTheOneTable) {
    const auto timers = form.findChildren<Timer*>();
    EXPECT_EQ(timers.size(), static_cast<qsizetype>(std::size(handlers::kTimers)));
    for (const HandlerName& name : handlers::kTimers) {
        EXPECT_NE(form.findChild<Timer*>(QString::fromLatin1(name.design)), nullptr) << name.design;
        // An entry may have no words of its own; its timer must still exist, but the report's
        // wording is then not checked.
        if (name.words != nullptr) {
            EXPECT_EQ(form.Report->Words(name.design), QString::fromUtf8(name.words))
                << name.design;
        }
    }
    EXPECT_EQ(form.Report->Words("Button2"), form.Button2->text()) << "a button by its caption";
}

// Columns are interval in milliseconds, Enabled and Running. The two flags differ on purpose:
// Timer5 and Link are enabled yet do not run, because a timer without a handler has nothing to
// tick for.
TEST_F(MainWindow, TimersHaveTheirDesignIntervalsAndStates) {
    const std::tuple<Timer*, int, bool, bool> table[] = {
        {form.Maintimer, 150, false, false}, {form.Timer1, 500, true, true},
        {form.Timer2, 50, true, true},       {form.Timer3, 100, true, true},
        {form.Timer4, 100, true, true},      {form.Timer5, 1000, true, false},
        {form.Timer6, 5, true, true},        {form.ImageTimer, 20, false, false},
        {form.Link, 1, true, false},
    };
    for (const auto& [timer, interval, enabled, running] : table) {
        EXPECT_EQ(timer->Interval(), interval) << timer->objectName().toStdString();
        EXPECT_EQ(timer->Enabled(), enabled) << timer->objectName().toStdString();
        EXPECT_EQ(timer->Running(), running)
            << timer->objectName().toStdString() << ": ticks only with a handler";
    }
}

// Walks the whole tab chain with real key presses. The memos are in it, so Tab must leave a memo
// rather than insert a tab character.
TEST_F(MainWindow, TabFollowsTheDesignOrderSkippingDisabledControls) {
    form.show();
    // Qt reports a focus widget only within the active window; without this
    // QApplication::focusWidget() could be null, and the key clicks below would have no target.
    QApplication::setActiveWindow(&form);
    form.Button1->setFocus();
    // Button4, Button5, Button8, Button11 and Button12 are missing because they start disabled.
    // RadioButton1 is missing because Tab enters an exclusive group at its checked button, here
    // RadioButton2.
    const std::vector<QWidget*> expected = {
        form.Button1,  form.Button2,      form.Memo1,     form.Memo2,     form.Memo3,
        form.Memo4,    form.Edit1,        form.Memo5,     form.Edit2,     form.Edit3,
        form.Edit4,    form.RadioButton2, form.Edit5,     form.ComboBox1, form.Button7,
        form.Button6,  form.Button3,      form.ComboBox2, form.Button9,   form.CheckBox1,
        form.Button10, form.Edit6,        form.Memo6,     form.ComboBox3, form.Edit7,
        form.Button13, form.Edit8,        form.ComboBox4, form.Button14,  form.Button15,
        form.Edit9};
    // Starts at 1, since entry 0 already has the focus: 31 entries take 30 presses of Tab.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i])
            << "step " << i << ": "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "none");
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form.Button15);
}

TEST_F(MainWindow, EscEndsTheProgramExceptInAMemo) {
    form.show();
    QApplication::setActiveWindow(&form);
    form.Memo4->setFocus();
    // The memo comes first because a successful Esc hides the form, after which nothing more could
    // be tried on it.
    QTest::keyClick(form.Memo4, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()) << "the memo keeps Esc";
    form.Edit5->setFocus();
    QTest::keyClick(form.Edit5, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(form.isVisible()) << "Esc with Shift is not the cancel key";
    QTest::keyClick(form.Edit5, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible()) << "Esc in an edit box clicks the end button";
}

// Button7 and Button8 form a switch: each click turns the marks of Series1 on or off, disables the
// button clicked and enables the other. Button8 can take the focus only after Button7 has been
// clicked.
TEST_F(MainWindow, EnterAndSpaceClickAFocusedButton) {
    form.show();
    QApplication::setActiveWindow(&form);
    form.Button7->setFocus();
    QTest::keyClick(form.Button7, Qt::Key_Return);
    EXPECT_FALSE(form.Button7->isEnabled());
    EXPECT_TRUE(form.Button8->isEnabled());
    EXPECT_TRUE(form.Speed->Series1->Look.MarksVisible);
    form.Button8->setFocus();
    QTest::keyClick(form.Button8, Qt::Key_Space);
    EXPECT_TRUE(form.Button7->isEnabled());
    EXPECT_FALSE(form.Speed->Series1->Look.MarksVisible);
}

TEST_F(MainWindow, KeypadEnterClicksAFocusedButtonAsReturnDoes) {
    form.show();
    QApplication::setActiveWindow(&form);
    form.Button7->setFocus();
    // Qt gives the keypad's Enter a key code of its own, distinct from Key_Return, so code that
    // tests for one does not cover the other.
    QTest::keyClick(form.Button7, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(form.Speed->Series1->Look.MarksVisible);
}

// A button that disables itself, clicked with the mouse, leaves the window focused with no
// control in focus: Esc still ends the program, typed keys go nowhere.
TEST_F(MainWindow, AClickedButtonThatDisablesItselfLeavesNoControlFocused) {
    form.show();
    QApplication::setActiveWindow(&form);
    // A known content, compared again below to show that the typed 7 did not land in this box.
    form.Edit2->setText(QStringLiteral("200"));
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    ASSERT_FALSE(form.Button2->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &form) << "not Memo1, which would keep Esc";
    // The digit would show in an edit box, and the space would click a button; with the focus on
    // the form itself neither has an effect.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7 "));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("200"));
    EXPECT_FALSE(form.Button5->isEnabled() && form.Button4->isEnabled()) << "nothing clicked";
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible()) << "Esc clicks the end button";
}

TEST_F(MainWindow, SpaceTwiceOnAStepButtonStepsOnce) {
    form.show();
    QApplication::setActiveWindow(&form);
    form.ComboBox4->setFocus();
    // Button14 is reached by Tab from its predecessor in the tab order, so the focus arrives as it
    // does for a user.
    QTest::keyClick(form.ComboBox4, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.Button14);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The focus widget is asked for afresh: after the first press it is the form, so the second
    // space reaches no button. Had Button14 kept the focus, the number could have moved by a
    // second step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(form.Pictures->ImageNumber, -11) << "one step of K = 10 back";
    EXPECT_EQ(QApplication::focusWidget(), &form);
}

TEST_F(MainWindow, AFocusedButtonDisabledByTheProgramLeavesNoControlFocused) {
    form.show();
    QApplication::setActiveWindow(&form);
    // Button4 starts disabled, and a disabled widget cannot take the focus.
    form.Button4->setEnabled(true);
    form.Button4->setFocus();
    form.Button9->Click();  // restart disables continue
    EXPECT_FALSE(form.Button4->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &form);
}

// Typing key by key while the polls tick: the count box and the setpoint box are left
// alone until the typing ends, then their rules hold as before.
TEST_F(MainWindow, PollsLeaveABoxAloneWhileTheUserTypesIntoIt) {
    form.show();
    QApplication::setActiveWindow(&form);
    form.Edit2->setText(QStringLiteral("5"));
    QTest::mouseClick(form.Edit2, Qt::LeftButton);
    QTest::keyClick(form.Edit2, Qt::Key_Backspace);
    // Longer than the 500 ms interval of the count guard, so at least one tick falls while the box
    // is empty. Without the typing rule that tick would put "1" there, and the digits typed next
    // would be added to it.
    QTest::qWait(650);  // the count guard ticks on the empty box
    EXPECT_EQ(form.Edit2->text(), QString());
    QTest::keyClicks(form.Edit2, QStringLiteral("200"));
    QTest::qWait(550);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("200"));

    QTest::mouseClick(form.Edit5, Qt::LeftButton);  // ends the typing in the count box
    QTest::keyClick(form.Edit5, Qt::Key_End);
    // Two presses empty the box of its initial "50".
    QTest::keyClick(form.Edit5, Qt::Key_Backspace);
    QTest::keyClick(form.Edit5, Qt::Key_Backspace);
    QTest::qWait(250);  // the setpoint poll ticks on the empty box
    EXPECT_EQ(form.Report->Box(), nullptr) << "no report takes the keys away";
    QTest::keyClicks(form.Edit5, QStringLiteral("60"));
    EXPECT_EQ(form.Edit5->text(), QStringLiteral("60"));
    EXPECT_EQ(form.Playback->SpeedSetpoint, 50) << "the value in force until the typing ends";
    // Return ends the typing without moving the focus; the next ticks of the poll then take over
    // the 60.
    QTest::keyClick(form.Edit5, Qt::Key_Return);
    QTest::qWait(400);
    EXPECT_EQ(form.Playback->SpeedSetpoint, 60);

    // Once the typing has ended the guard acts on what the box holds, as before.
    QTest::mouseClick(form.Edit2, Qt::LeftButton);
    QTest::keyClick(form.Edit2, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form.Edit2, Qt::Key_Backspace);
    // Leaving the box with Tab also ends the typing. The wait that follows spans two periods of
    // the 500 ms guard, which then replaces the empty text with "1".
    QTest::keyClick(form.Edit2, Qt::Key_Tab);
    QTest::qWait(1100);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("1"));
}

TEST_F(MainWindow, ADisabledButtonsHandlerRunsWhenClickedFromCode) {
    form.Button4->setEnabled(false);
    // Click() runs the handler even though the button is disabled, unlike
    // QAbstractButton::click(), which ignores a disabled button. Code that clicks buttons itself
    // relies on this difference.
    form.Button4->Click();  // continue
    EXPECT_TRUE(form.Maintimer->Enabled());
    EXPECT_TRUE(form.Button5->isEnabled());
    form.Button1->Click();
}

TEST_F(MainWindow, TheRadioButtonsFormOneExclusivePair) {
    form.RadioButton1->click();
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.RadioButton2->isChecked());
    // For a lone checkable button a second click would uncheck it; in an exclusive group one
    // button stays checked.
    form.RadioButton1->click();
    EXPECT_TRUE(form.RadioButton1->isChecked()) << "clicking the checked one changes nothing";
    form.RadioButton2->click();
    EXPECT_FALSE(form.RadioButton1->isChecked());
}

TEST_F(MainWindow, TheClockReplacesItsCaptionWithinATick) {
    QTest::qWait(250);
    EXPECT_NE(form.Label6->text(), QString::fromUtf8("时间"));
    // Either separator will do, so the check does not depend on one particular time format.
    EXPECT_TRUE(form.Label6->text().contains(u':') || form.Label6->text().contains(u'.'));
}

TEST_F(MainWindow, PollsFillTheirBoxesSoonAfterTheStart) {
    // Past the 500 ms of the slowest poll awaited here, the count guard that writes "1" into
    // Edit2.
    QTest::qWait(700);
    EXPECT_EQ(form.Edit7->text(), QStringLiteral("0"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("1"));
}

// The polls rest in an idle window and wake on a change of what they read, with the same
// effects as polling: a new interval within the poll's interval, a bad setpoint reported
// at every tick.
TEST_F(MainWindow, PollsRestWhenIdleAndWakeOnAChange) {
    QTest::qWait(2000);  // the count guard puts "1" at 500 ms, which pokes it once more
    // A resting poll is one that is not armed. Anything a poll reads must wake it when changed, or
    // the new value would go unnoticed; the steps below try this for several inputs.
    for (Timer* poll : {form.Timer1, form.Timer2, form.Timer4, form.Timer6})
        EXPECT_FALSE(poll->Armed()) << poll->objectName().toStdString();
    form.ComboBox3->setCurrentText(QStringLiteral("70"));
    QTest::qWait(100);
    EXPECT_EQ(form.ImageTimer->Interval(), 70);
    form.ComboBox1->setCurrentText(QStringLiteral("600"));
    QTest::qWait(250);
    EXPECT_EQ(form.Maintimer->Interval(), 600);
    form.Pictures->ImageNumber = 41;
    form.Button15->Click();              // K = 10: the display shows the shifted number
    // Must come before the wait, while no event has been processed, so that the display is read
    // before a tick changes the number.
    form.ImageTimer->SetEnabled(false);  // the step's own tick would move it on
    QTest::qWait(100);
    EXPECT_EQ(form.Edit7->text(), QStringLiteral("50"));

    form.Edit5->setText(QStringLiteral("abc"));
    QTest::qWait(550);
    ASSERT_NE(form.Report->Box(), nullptr);
    // At 100 ms a tick, 550 ms hold about five failures. The first opens the box and the later
    // ones are counted, so a minimum of 3 leaves room for a slow machine.
    EXPECT_GE(form.Report->FailuresSinceBox(), 3) << "reported at every tick while it fails";
    form.Edit5->setText(QStringLiteral("60"));
    QTest::qWait(500);
    EXPECT_EQ(form.Playback->SpeedSetpoint, 60);
    // With a valid setpoint taken over the poll goes back to rest; a text that fails keeps it
    // ticking.
    EXPECT_FALSE(form.Timer4->Armed());
}

// Positions beyond ±99999 are held at the nearer end, and those within are kept unchanged, sign
// included.
TEST_F(MainWindow, TheGaugeHoldsPositionsAtTheEndsOfItsRange) {
    const std::pair<double, double> table[] = {
        {0, 0}, {123456, 99999}, {-123456, -99999}, {99999, 99999}, {-5, -5}};
    for (const auto& [set, held] : table) {
        form.iAngularGauge1->SetPosition(set);
        EXPECT_EQ(form.iAngularGauge1->Position(), held) << set;
    }
    // The scale runs backwards: the three points fit 90 - 90 * position / 99999, so the lowest
    // position is at 180 degrees and the highest at 0.
    EXPECT_DOUBLE_EQ(AngularGauge::AngleOf(-99999), 180);
    EXPECT_DOUBLE_EQ(AngularGauge::AngleOf(0), 90);
    EXPECT_DOUBLE_EQ(AngularGauge::AngleOf(99999), 0);
}

// Image1 covers the whole of Panel1, 297 x 201, so the caption is visible only if the picture
// control paints nothing while it has no picture. The test therefore looks at rendered pixels, not
// just at the label's text.
TEST_F(MainWindow, AnEmptyPictureControlLetsThePanelCaptionShow) {
    form.show();
    const QImage shot = form.Panel1->grab().toImage();
    auto* caption = form.Panel1->findChild<QLabel*>(QStringLiteral("Panel1Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QString::fromUtf8("视频播放区域"));
    // Some pixel in the middle band is drawn in the text colour.
    bool dark = false;
    // The scan covers a band around the panel's centre, near (148, 100), and stops at the first
    // dark pixel. It assumes dark text on a light ground; a grey level below 100 counts as text.
    for (int x = 60; x < 240 && !dark; ++x) {
        for (int y = 90; y < 110 && !dark; ++y)
            dark = qGray(shot.pixel(x, y)) < 100;
    }
    EXPECT_TRUE(dark);
}

}  // namespace
}  // namespace smartcar

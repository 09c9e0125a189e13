/*
 * Checks, from a table of window and screen sizes, whether a panel fits below the form and what
 * client rectangle the window must grow to for it. Each row fills a PanelBelowRoom, and
 * PlacePanelBelow works on those numbers alone, so no window is opened.
 */
#include "app/window/panels_below_form.h"

#include <gtest/gtest.h>

namespace smartcar {
namespace {

// The strip goes below the form only where the form keeps all of its 729 lines unscrolled:
// chrome 50 + form 729 (+ a 16-pixel scroll bar below 1385 wide) + panel 200.
TEST(PanelBelowForm, ShowsOnlyWhereTheWholeFormStaysUnscrolled) {
    const QMargins frame(4, 24, 4, 4);
    struct Case {
        const char* what;
        QRect client;
        QRect available;
        QMargins frame;
        bool show;
        // Empty when the window is to keep its size, either because the panel already fits or
        // because it is not shown.
        std::optional<QRect> grown;
    };
    // The height needed is 50 + 729 + 200 = 979, or 995 with the scroll bar. In the maximised rows
    // client plus frame equals the available area. A restored window grows to 995 and is centred:
    // (1080 - 995) / 2 gives a top of 42, or 1080 + 42 = 1122 on the lower screen. With the frame,
    // 995 + 24 + 4 = 1023 is too tall for 1000.
    const Case cases[] = {
        {"maximised on 1920 x 1080", {4, 24, 1912, 1052}, {0, 0, 1920, 1080}, frame, true, {}},
        {"maximised on 1600 x 1000: 972 lines hold 979? no",
         {4, 24, 1592, 972},
         {0, 0, 1600, 1000},
         frame,
         false,
         {}},
        {"maximised and narrow: the scroll bar counts",
         {4, 24, 1380, 990},
         {0, 0, 1388, 1018},
         frame,
         false,
         {}},
        {"maximised and wide: no scroll bar",
         {4, 24, 1400, 980},
         {0, 0, 1408, 1008},
         frame,
         true,
         {}},
        {"restored on 1920 x 1080 without a frame: grows, centred",
         {326, 130, 1268, 820},
         {0, 0, 1920, 1080},
         {},
         true,
         QRect(326, 42, 1268, 995)},
        {"restored on 1600 x 1000: 995 lines do not fit in 1000 with the frame",
         {170, 114, 1260, 792},
         {0, 0, 1600, 1000},
         frame,
         false,
         {}},
        {"restored on 1600 x 1000 without a frame: fits exactly",
         {166, 90, 1268, 820},
         {0, 0, 1600, 995},
         {},
         true,
         QRect(166, 0, 1268, 995)},
        {"a laptop", {4, 56, 1358, 708}, {0, 32, 1366, 736}, frame, false, {}},
        {"a second screen below the first",
         {326, 1210, 1268, 820},
         {0, 1080, 1920, 1080},
         {},
         true,
         QRect(326, 1122, 1268, 995)},
    };
    for (const Case& c : cases) {
        PanelBelowRoom room;
        room.client = c.client;
        room.available = c.available;
        room.frame = c.frame;
        room.chrome = 50;
        room.scrollBar = 16;
        room.panel = 200;
        const PanelBelowPlace place = PlacePanelBelow(room);
        EXPECT_EQ(place.show, c.show) << c.what;
        EXPECT_EQ(place.client, c.grown) << c.what;
    }
}

}  // namespace
}  // namespace smartcar

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <cmath>
#include <string>

#include "AfxTestMain.h"
#include "afx/afxwin.h"

namespace {

HINSTANCE__ g_unitsModule;
constexpr UINT kUnitsTemplate = 7101;

// A one-control template: the control at (10, 8), cx units wide.
AfxDialogTemplate OneControl(AfxControlKind kind, const char* text, int cx) {
    AfxDialogTemplate t;
    t.caption = "Units";
    t.cx = 200;
    t.cy = 60;
    t.controls = {{kind, 100, text, 10, 8, cx, 10}};
    return t;
}

// The width the font's units give a control of cx units.
int FontWidth(const QWidget& widget, int cx) {
    return AfxGetFontDialogUnits(widget.font()).X(cx);
}

// Where each text fits in the font's own units, the template is laid out with them; where a text
// would be cut off, the units widen just enough for it; where a control is far too narrow for its
// text (not laid out for it), or has no width, the units stay those of the font.
TEST(DialogUnits, WidenOnlyWhereATextWouldBeCutOff) {
    AfxTestApplication();
    QDialog widget;
    const QFontMetrics metrics(widget.font());
    const double font = AfxGetFontDialogUnits(widget.font()).x;
    const QStyle* style = widget.style();
    const int box = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &widget) +
                    style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &widget);
    const int buttonMargins = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &widget) +
                              2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &widget);
    const std::string text = "Recognize Perimeter Feature";
    // The units across the check box needs, in the font's units.
    const int boxUnits = static_cast<int>((box + metrics.horizontalAdvance(QString::fromStdString(text))) / font);
    const struct {
        const char* name;
        AfxControlKind kind;
        const char* text;
        int cx;
        bool widened;
    } cases[] = {
        {"check box with room", AFX_CTRL_CHECKBOX, text.c_str(), boxUnits + 4, false},
        {"check box a little short", AFX_CTRL_CHECKBOX, text.c_str(), boxUnits - 8, true},
        {"label a little short", AFX_CTRL_STATIC, text.c_str(), boxUnits - 20, true},
        {"label far too narrow", AFX_CTRL_STATIC, text.c_str(), 10, false},
        {"control without width", AFX_CTRL_CHECKBOX, text.c_str(), 0, false},
        {"edit (its text scrolls)", AFX_CTRL_EDIT, text.c_str(), 10, false},
        // The mnemonic mark takes no room: "&Save" shows "Save", in a button just wide enough for it.
        {"button with a mnemonic", AFX_CTRL_PUSHBUTTON, "&Save",
         static_cast<int>(std::ceil((metrics.horizontalAdvance("Save") + buttonMargins + 0.5) / font)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AfxDialogTemplate t = OneControl(c.kind, c.text, c.cx);
        const AfxDialogUnits units = AfxGetDialogUnits(t, &widget);
        EXPECT_DOUBLE_EQ(units.y, AfxGetFontDialogUnits(widget.font()).y);
        if (!c.widened) {
            EXPECT_DOUBLE_EQ(units.x, font);
            continue;
        }
        EXPECT_GT(units.x, font);
        EXPECT_GE(units.X(c.cx), AfxDialogControlTextWidth(t.controls[0], &widget));
        // Just enough: one pixel less would cut the text.
        EXPECT_LE(units.X(c.cx), AfxDialogControlTextWidth(t.controls[0], &widget) + 1);
    }
}

// A dialog made from the template is laid out in its units: its size, and the place and size of the
// control, follow them, and the widened check box shows its whole text.
TEST(DialogUnits, DialogAndControlsFollowTheUnits) {
    AfxTestApplication();
    AfxDialogTemplate t = OneControl(AFX_CTRL_CHECKBOX, "Recognize Perimeter Feature", 60);
    AfxRegisterDialog(&g_unitsModule, kUnitsTemplate, t);
    AfxResourceScope scope(&g_unitsModule);
    CDialog dialog(kUnitsTemplate, nullptr);
    ASSERT_TRUE(dialog.Create(kUnitsTemplate, nullptr));
    QWidget* window = dialog.GetWidget();
    ASSERT_NE(window, nullptr);
    const AfxDialogUnits units = AfxGetDialogUnits(t, window);
    EXPECT_EQ(window->size(), QSize(units.X(200), units.Y(60)));
    auto* box = window->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), QRect(units.X(10), units.Y(8), units.X(60), units.Y(10)));
    EXPECT_GT(box->width(), FontWidth(*window, 60));
    EXPECT_GE(box->width(), box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                                box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
                                QFontMetrics(box->font()).horizontalAdvance(box->text()));
    dialog.DestroyWindow();
}

} // namespace

// The add-on's dialogs built from their templates on an X server of their own: each one shown in the
// font the machine gives, every label, check box, radio button and push button wide enough for its
// text, and the controls where the template puts them relative to each other. Screenshots of the
// recognition options and the interactive sweep dialog go to the test's build folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addon/YMResources.h"
#include "afx/afxwin.h"

namespace {

QApplication& GuiApp() {
    static int argc = 1;
    static char name[] = "test_addon_gui_dialogs";
    static char* argv[] = {name, nullptr};
    QStandardPaths::setTestModeEnabled(true);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

HINSTANCE__ g_module;

// The add-on's resources, registered once and searched first.
void UseAddOnResources() {
    static const bool registered = [] {
        ym::RegisterAddOnResources(&g_module);
        return true;
    }();
    (void)registered;
    AfxSetResourceHandle(&g_module);
}

// Every dialog template the add-on registers, by number.
std::vector<UINT> AddOnDialogIds() {
    std::vector<UINT> ids;
    for (UINT id = 1; id < 65536; ++id)
        if (AfxModuleHasResource(&g_module, id, RT_DIALOG))
            ids.push_back(id);
    return ids;
}

// The text a button shows, its mnemonic marks taken out.
QString Shown(const QAbstractButton* button) {
    QString text = button->text();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The width a control needs for its text, measured on the control itself: the text, plus the
// indicator and its spacing for check boxes and radio buttons, plus the margins and frame for push
// buttons. 0 for other controls.
int NeededWidth(const QWidget* w) {
    const QFontMetrics metrics(w->font());
    const QStyle* style = w->style();
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text().isEmpty() ? 0 : metrics.horizontalAdvance(label->text());
    if (auto* box = qobject_cast<const QCheckBox*>(w))
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) + metrics.horizontalAdvance(Shown(box));
    if (auto* radio = qobject_cast<const QRadioButton*>(w))
        return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w) +
               metrics.horizontalAdvance(Shown(radio));
    if (auto* button = qobject_cast<const QPushButton*>(w))
        return style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) + metrics.horizontalAdvance(Shown(button));
    return 0;
}

class DialogTemplatesGui : public ::testing::Test {
protected:
    void SetUp() override {
        GuiApp();
        UseAddOnResources();
    }
};

// Every dialog of the add-on, shown: each text of a label, check box, radio button or push button
// fits the width its control gets, the dialog holds all its controls, and the two dialogs whose
// texts used to be cut off are saved as screenshots.
TEST_F(DialogTemplatesGui, EveryTextFitsItsControl) {
    const std::map<UINT, std::string> screenshots = {{ym::IDD_MODULE_SELECTION, "addon_dialog_recognition_options.png"},
                                                     {228, "addon_dialog_interactive_sweep.png"}};
    const std::vector<UINT> ids = AddOnDialogIds();
    // The recognition options, the interactive sweep dialog and the option pages at least.
    ASSERT_GE(ids.size(), 10u);
    for (const auto& [id, file] : screenshots)
        ASSERT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    int checked = 0;
    for (UINT id : ids) {
        SCOPED_TRACE("template " + std::to_string(id));
        CDialog dialog(id, nullptr);
        ASSERT_TRUE(dialog.Create(id, nullptr));
        QWidget* window = dialog.GetWidget();
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        for (QWidget* c : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int needed = NeededWidth(c);
            if (needed == 0)
                continue;
            ++checked;
            EXPECT_LE(needed, c->width()) << c->metaObject()->className() << " \"" << c->property("text").toString().toStdString()
                                          << "\" needs " << needed << " pixels, has " << c->width();
            // The dialog holds its controls, across and down.
            EXPECT_LT(c->geometry().right(), window->width()) << c->property("text").toString().toStdString();
            EXPECT_LT(c->geometry().bottom(), window->height()) << c->property("text").toString().toStdString();
        }
        if (auto it = screenshots.find(id); it != screenshots.end()) {
            const QString path = QDir(KIVU_SCREENSHOT_DIR).filePath(QString::fromStdString(it->second));
            EXPECT_TRUE(window->grab().toImage().save(path));
        }
        dialog.DestroyWindow();
    }
    EXPECT_GT(checked, 100);
}

// The units follow the dialog's font: a larger font gives a larger dialog in proportion, the
// template's places kept (two check boxes side by side stay apart, one above the other stays above).
TEST_F(DialogTemplatesGui, UnitsFollowTheDialogFont) {
    const AfxDialogTemplate* options = AfxFindDialogResource(ym::IDD_MODULE_SELECTION);
    ASSERT_NE(options, nullptr);
    QFont small = QApplication::font();
    small.setPointSizeF(7);
    QFont large = QApplication::font();
    large.setPointSizeF(16);
    const AfxDialogUnits a = AfxGetFontDialogUnits(small), b = AfxGetFontDialogUnits(large);
    EXPECT_NEAR(b.x / a.x, 16.0 / 7.0, 0.35);
    EXPECT_NEAR(b.y / a.y, 16.0 / 7.0, 0.35);
    // The definition itself: a quarter of the letters' average width, an eighth of the height.
    const QFontMetricsF metrics(large);
    EXPECT_NEAR(b.x * 4 * 52, metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), 1e-6);
    EXPECT_NEAR(b.y * 8, metrics.height(), 1e-6);

    struct Case {
        const char* name;
        QFont font;
    } cases[] = {{"small", small}, {"large", large}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built in the font: every control in its units.
        auto widget = std::make_unique<QDialog>();
        widget->setFont(c.font);
        const AfxDialogUnits units = AfxGetDialogUnits(*options, widget.get());
        EXPECT_GE(units.x, AfxGetFontDialogUnits(c.font).x);
        AfxBuildDialogControls(*options, widget.get());
        std::map<int, QRect> byId;
        for (QWidget* w : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int needed = NeededWidth(w);
            EXPECT_LE(needed, w->width()) << w->property("text").toString().toStdString();
            const QVariant id = w->property("afxCtrlId");
            if (id.isValid())
                byId[id.toInt()] = w->geometry();
        }
        // "Recognize Compound Holes" (1091) beside "Recognize Patterns" (1199), above "Recognize
        // Generic Holes" (1089).
        ASSERT_TRUE(byId.count(1091) && byId.count(1199) && byId.count(1089));
        EXPECT_LT(byId[1091].right(), byId[1199].left());
        EXPECT_LT(byId[1091].bottom(), byId[1089].top());
        EXPECT_EQ(byId[1091].left(), units.X(14));
        EXPECT_EQ(byId[1091].width(), units.X(100));
        EXPECT_EQ(byId[1089].top(), units.Y(31));
    }
}

} // namespace

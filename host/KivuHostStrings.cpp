/*
 * Looks up command texts and paints the host's pictures in code, so no image files are read.
 * KivuHostString finds an entry by binary search, and KivuHostPrompt and KivuHostTooltip cut its
 * text at the first line break. KivuHostBitmap draws a fresh image at each call and answers an
 * unknown number with a null image, which the message bar tests for. KivuCommandPicture makes a
 * button face from an id and a label. No state is kept between calls.
 */
#include "host/KivuHostStrings.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <iterator>

namespace {

// One table row; the text may hold a line break that parts the prompt from the tooltip. A new row
// must go in at its place by id, because the binary search in KivuHostString can miss rows that
// are out of order.
struct HostStringEntry {
    unsigned id;
    const char* text;
};

// Sorted by id.
constexpr HostStringEntry kHostStrings[] = {
    {101, "Use wireframe for drawing of solid parts "},
    {103, "Use flat shading for drawing of solid parts"},
    {104, "Use smooth shading for drawing of solid parts"},
    {105, "Use triangulation for drawing of solid parts"},
    {106, "Set drawing mode to wireframe"},
    {107, "Set drawing mode to flat shading"},
    {108, "Set drawing mode to smooth shading"},
    {109, "Set drawing mode to triangulation"},
    {110, "Set selected modes"},
    {111, "Discard selected modes"},
    {112, "Show point list from file pointlist.log in the configuration folder\nPoint_ID[1] : 0.000000  :  0.000000  :  0.000000"},
    {113, "Draw the cross wire of the point"},
    {114, "Close the draw points dialog"},
    {128, "KIVU"},
    {32772, "Click and drag the mouse to rotate the object\nRotate "},
    {32773, "Click and move the mouse to move the object\nMove"},
    {32774, "Click and drag Up/Down to zoom Out/In\n Dynamic Zoom"},
    {32776, "Switches to Perspective Projection mode"},
    {32777, "Switches to Isometric Projection mode"},
    {32778, "Changes the drawing to wireframe\nWireframe display"},
    {32780, "Model is brought back to default location\nIsometric View"},
    {32781, "Zooms the window specified using mouse\n Zoom Window"},
    {32782, "Left-click and drag to define the selection region\nSelection window"},
    {32783, "Allows bodies for selection\nAllows bodies for selection"},
    {32784, "Allows faces for selection\nAllow Faces for selection"},
    {32785, "Allows edges for selection\nAllows edges for selection"},
    {32786, "Left-Click and drag to remove selection\nDeselection Window"},
    {32787, "Displays the model in form of triangulated wire facets\nTriangulated wireframe"},
    {32807, "Toggles KIVU screen saver"},
    {32809, "Change the background color\nChange Background"},
    {32810, "Displays model in flat shaded mode\n Flat Shaded View"},
    {32811, "Displays model with Smooth (Gouraud) shading\n Smooth Shaded View"},
    {32813, "Sets the display style for the item"},
    {32889, "Displays the Top View of the model\nTop View"},
    {32890, "Displays the Left Side View of the model\nLeftSide View"},
    {32891, "Displays the Right SideView of the model\nRight Side View"},
    {32892, "Displays the Bottom View of the model\nBottom View"},
    {32893, "Displays the Front View of the model\nFront View"},
    {32961, "Opens the maker's web page in the browser\nWeb Page"},
    {32962, "Displays the Back View of the model\nBack View"},
    {32964, "Zoom To Fit\nZoom To Fit"},
    {32967, "Allow all Entities to be selected\nAllow All Select"},
    {32971, "Show Picking in Transparent Mode\nTransparent Picking"},
    {32972, "Multiple Picking without Ctrl\nMultiple Picking Mode"},
    {32987, "Change default body color\nChange Default Body Color"},
    {32988, "Change shade mode Color\n Change Shade mode color"},
    {32989, "Change wireframe color\nChange wireframe color"},
    {32990, "Normal To Face View\n Makes the view normal to selected face"},
    {32991, "Create/Exit Sketch\n Create or exit sketch"},
    {32992, "Rectangle\nDraws a Rectangle"},
    {32993, "Box\nCreates a Box using Rectangle"},
    {32994, "Clear Sketchs/ReInit Sketch Plane\n Clear all Sketchs and Reinits the sketch plane"},
    {32996, "Line\nDraws a Line"},
    {33057, "Post Recognition View Toolbar\n Post Recognition View Toolbar"},
    {33059, "Recognition Toolbar\n Recognition Toolbar"},
    {33061, "Displays model with Smooth (Gouraud) shading and thick wires."},
    {33063, "Flip the normal direction"},
    {33064, "Offsets / Expands the box by a small amount"},
    {33068, "Set/remove the clipping plane in part display"},
    {57344, "KIVU"},
    {57345, "For Help, press F1"},
    {57600, "Create a new document\nNew"},
    {57601, "Open an existing document\nOpen File"},
    {57602, "Close the active document\nClose"},
    {57603, "Save the active document\nSave"},
    {57607, "Print the active document\nPrint"},
    {57609, "Display full pages\nPrint Preview"},
    {57616, "Open this document"},
    {57634, "Copy the selection and put it on the Clipboard\nCopy"},
    {57635, "Cut the selection and put it on the Clipboard\nCut"},
    {57637, "Insert Clipboard contents\nPaste"},
    {57643, "Undo the last action\nUndo"},
    {57650, "Arrange windows so they overlap\nCascade Windows"},
    {57651, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {57652, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {57667, "List Help topics\nHelp Topics"},
    {57669, "Display help for clicked on buttons, menus and windows\nHelp"},
    {57670, "Display help for current task or command\nHelp"},
    {57680, "Switch to the next window pane\nNext Pane"},
    {57681, "Switch back to the previous window pane\nPrevious Pane"},
    {59392, "Show or hide the toolbar\nToggle ToolBar"},
    {59393, "Show or hide the status bar\nToggle StatusBar"},
};

// Draws a circle of radius 5.5, so a lamp centred at (8, 8) spans 2.5 to 13.5 and fits the
// 16-pixel height. An unlit lamp is grey whatever colour is passed.
void PaintLamp(QPainter& p, QPointF centre, QColor lit, bool on) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(on ? lit : QColor(90, 90, 90));
    p.drawEllipse(centre, 5.5, 5.5);
    if (on) {
        // A small translucent white spot up and left of the centre makes the lit lamp glint. The
        // pen is off here, or the spot would get a black ring.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(centre + QPointF(-2, -2), 1.6, 1.6);
    }
}

} // namespace

QString KivuHostString(unsigned id) {
    const auto* end = std::end(kHostStrings);
    // The search stops at the first id not below the key, which may be another entry: 102 stops at
    // 103. The equality test turns that into an empty string, and the end test covers ids above
    // the last row.
    const auto* it = std::lower_bound(std::begin(kHostStrings), end, id,
                                      [](const HostStringEntry& e, unsigned key) { return e.id < key; });
    return it != end && it->id == id ? QString::fromUtf8(it->text) : QString();
}

// An unknown id gives an empty text with no break in it, so the result is empty too. Id 57634
// gives "Copy the selection and put it on the Clipboard".
QString KivuHostPrompt(unsigned id) {
    const QString text = KivuHostString(id);
    const int brk = text.indexOf('\n');
    return brk < 0 ? text : text.left(brk);
}

QString KivuHostTooltip(unsigned id) {
    const QString text = KivuHostString(id);
    const int brk = text.indexOf('\n');
    // Just the break is dropped: id 32774 gives " Dynamic Zoom" with its leading space.
    return brk < 0 ? QString() : text.mid(brk + 1);
}

QImage KivuHostBitmap(int number) {
    if (number == 109) {
        // The splash picture: the program's name over a dark gradient.
        QImage splash(516, 367, QImage::Format_ARGB32);
        QPainter p(&splash);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient shade(0, 0, 516, 367);
        shade.setColorAt(0, QColor(30, 50, 90));
        shade.setColorAt(1, QColor(70, 110, 160));
        // The gradient has to cover the whole picture, because a new QImage starts with undefined
        // pixels.
        p.fillRect(splash.rect(), shade);
        QFont font = p.font();
        font.setPixelSize(96);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 60, 516, 160), Qt::AlignCenter, "KIVU");
        font.setPixelSize(20);
        font.setBold(false);
        p.setFont(font);
        p.drawText(QRect(0, 230, 516, 60), Qt::AlignCenter, "Machining feature recognition");
        return splash;
    }
    if (number == 279 || number == 280) {
        // The MDI background: the program's name on a soft panel.
        QImage panel(number == 279 ? QSize(640, 415) : QSize(1598, 826), QImage::Format_ARGB32);
        // The rounded panel leaves its corners and a two-pixel margin unpainted, and a new QImage
        // is not cleared, so the fill must come first.
        panel.fill(Qt::transparent);
        QPainter p(&panel);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient shade(0, 0, 0, panel.height());
        shade.setColorAt(0, QColor(176, 186, 200));
        shade.setColorAt(1, QColor(132, 144, 162));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(QRectF(panel.rect()).adjusted(2, 2, -2, -2), 24, 24);
        QFont font = p.font();
        // The letters scale with the panel: 103 pixels for a height of 415, 206 for 826.
        font.setPixelSize(panel.height() / 4);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 150));
        p.drawText(panel.rect(), Qt::AlignCenter, "KIVU");
        return panel;
    }
    QImage image(32, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (number) {
    case 256: // ready: a lit green lamp beside an unlit one
        PaintLamp(p, {8, 8}, QColor(40, 200, 40), true);
        PaintLamp(p, {23, 8}, QColor(220, 30, 30), false);
        break;
    case 259: // busy: an unlit lamp beside a lit red one
        PaintLamp(p, {8, 8}, QColor(40, 200, 40), false);
        PaintLamp(p, {23, 8}, QColor(220, 30, 30), true);
        break;
    case 267: { // hint: a hand pointing to the right
        QPainterPath hand;
        hand.addRoundedRect(QRectF(6, 5, 12, 8), 2.5, 2.5);
        hand.addRoundedRect(QRectF(15, 5, 13, 3.2), 1.5, 1.5);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(255, 224, 180));
        // Palm and finger overlap between x 15 and 18. simplified() merges them into one outline,
        // so no seam is drawn across the hand.
        p.drawPath(hand.simplified());
        p.drawLine(QPointF(9, 8.5), QPointF(16, 8.5));
        p.drawLine(QPointF(9, 11), QPointF(16, 11));
        p.setBrush(QColor(70, 110, 200));
        p.drawRect(QRectF(2, 4, 4, 10));
        break;
    }
    case 268: // error: a red oval with a white cross
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(210, 20, 20));
        p.drawEllipse(QRectF(4, 1.5, 24, 13));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(12, 4.5), QPointF(20, 11.5));
        p.drawLine(QPointF(20, 4.5), QPointF(12, 11.5));
        break;
    default:
        // Returning a null image instead of the transparent canvas lets SetIcon tell an unknown
        // number from a drawn picture.
        return QImage();
    }
    return image;
}

// The id sets the colour and the label sets the letters, so commands with equal labels still
// differ in hue unless their ids lie a multiple of 360 apart.
QImage KivuCommandPicture(unsigned id, const QString& label) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A stable colour per command, light enough for dark text.
    const int hue = static_cast<int>((id * 47u) % 360u);
    p.setPen(QPen(QColor::fromHsv(hue, 120, 120), 1));
    p.setBrush(QColor::fromHsv(hue, 60, 240));
    // The half-pixel offset puts the one-pixel border on pixel centres, which keeps its straight
    // sides sharp under antialiasing.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QString text;
    // Takes the first character of up to two words and passes over words that start with a sign:
    // "Open File" gives OF, "Cut" gives C. simplified() removes leading spaces and line breaks,
    // and skipping empty parts makes word[0] valid.
    for (const QString& word : label.simplified().split(' ', Qt::SkipEmptyParts))
        if (text.size() < 2 && word[0].isLetterOrNumber())
            text += word[0].toUpper();
    // With no usable word the last two digits of the id stand in: 57634 shows 34, and 57600 shows
    // 0.
    if (text.isEmpty())
        text = QString::number(id % 100);
    QFont font = p.font();
    // Two characters get the smaller size so that both fit into 16 pixels.
    font.setPixelSize(text.size() > 1 ? 8 : 10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
    return image;
}

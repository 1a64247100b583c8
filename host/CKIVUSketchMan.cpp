/*
 * Owns the sketches drawn over the model and turns mouse drags, typed numbers or a point file into
 * their members. SetSketchMode opens a current 2-D sketch; ButtonDown, MouseMove and ButtonUp then
 * carry one shape in m_drawing until that sketch takes it over. AddPoint and LoadPointsFromFile
 * fill the same sketch, so they add nothing while there is no current one. The point dialog holds
 * a plain pointer to its manager and calls back into it.
 */
#include "host/CKIVUSketchMan.h"

#include <GL/gl.h>

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "host/CKIVUData.h"
#include "host/CKIVUDoc.h"
#include "host/CKIVUView.h"
#include "host/CMyFileDialog.h"
#include "host/kvuScene.h"
#include "interfaces/IKIVUApp.h"

std::vector<Vector3d> KivuReadPointList(const std::string& text) {
    std::vector<Vector3d> points;
    std::istringstream in(text.substr(0, kKivuPointListMaxBytes));
    std::string line;
    while (points.size() < kKivuPointListMaxPoints && std::getline(in, line)) {
        // The length is taken before the carriage return is stripped, so that character counts
        // towards the 1023. The overlong line ends the reading, but the points found before it are
        // kept.
        if (line.size() > 1023)
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> pieces;
        std::string piece;
        // Runs of separators give no empty pieces: "Point_ID[1] : 1.5 : 2 : 3" becomes four
        // pieces, the label and three numbers. The label is counted but never read, and pieces
        // after the fourth are ignored.
        for (char c : line) {
            if (c == ' ' || c == ':' || c == ',' || c == '\t') {
                if (!piece.empty())
                    pieces.push_back(piece);
                piece.clear();
            } else {
                piece += c;
            }
        }
        if (!piece.empty())
            pieces.push_back(piece);
        if (pieces.size() < 4)
            continue;
        const Vector3d p{std::atof(pieces[1].c_str()), std::atof(pieces[2].c_str()), std::atof(pieces[3].c_str())};
        // Not-a-number and overflowing values are no position: the line is skipped.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        points.push_back(p);
    }
    return points;
}

bool& KivuPointListFileSetting() {
    // The environment is looked up once, on the first call. A later change of the variable has no
    // effect, while a caller can still switch the setting through the returned reference.
    static bool on = [] {
        const char* value = std::getenv("KIVU_POINT_LIST_FILE");
        return value && std::string(value) == "1";
    }();
    return on;
}

int& KivuSketchSphereFlag() {
    static int flag = 1;
    return flag;
}

CKIVUSketchMan::CKIVUSketchMan(CKIVUView* view, IKIVUApp* app) : m_view(view), m_app(app) {
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_material.SetColor(red);
    m_material.SetHighlightColor(red);
}

CKIVUSketchMan::~CKIVUSketchMan() {
    // The dialog goes first because it points back to this manager.
    m_pointDialog.reset();
    DeleteSketches();
}

kvuScene* CKIVUSketchMan::Scene() const {
    CKIVUDoc* doc = m_view ? m_view->Document() : nullptr;
    return doc ? doc->Scene() : nullptr;
}

void CKIVUSketchMan::DeleteSketches() {
    // Selected shapes leave the selection before they go.
    if (m_view && m_view->Document())
        m_view->Document()->Selection().Forget();
    // A shape still being drawn belongs to no sketch yet, so deleting the sketches would not reach
    // it.
    delete m_drawing;
    m_drawing = nullptr;
    for (kvuSketch* s : m_sketches)
        delete s;
    m_sketches.clear();
    // The current sketch was one of those just deleted; AddPoint and ButtonUp test this pointer
    // before they use it.
    m_current = nullptr;
}

IKIVUEnt* CKIVUSketchMan::Create3DSketch() {
    auto* sketch = new kvu3DSketch(Scene(), 0, m_material);
    m_sketches.push_back(sketch);
    return sketch;
}

int CKIVUSketchMan::ClearSketches() {
    IKIVUView* active = m_app ? m_app->GetActiveView() : nullptr;
    // Clearing through the view also switches the highlight flags off, which the Forget call in
    // DeleteSketches does not do.
    if (active)
        active->ClearSelection();
    DeleteSketches();
    return active ? active->Redraw(0, 0, 1) : 0;
}

// Without a selected planar face the frame keeps the plane it had, so a new sketch continues on
// the previous one. Switching off leaves a filled sketch in the list, where it is still drawn.
void CKIVUSketchMan::SetSketchMode(int on) {
    if (on) {
        CObList selected;
        if (m_view && m_view->GetSelectedEntities(selected) > 0)
            if (auto* face = dynamic_cast<kvuSmthFace*>(static_cast<IKIVUEnt*>(selected.GetHead()))) {
                double normal[3], direction[3], point[3];
                if (face->GetPlane(normal, direction, point)) {
                    m_frame.SetZAxis(normal);
                    m_frame.SetOrigin(point);
                }
            }
        m_current = new kvu2DSketch(Scene(), 0, m_frame, m_material);
        m_sketches.push_back(m_current);
        return;
    }
    if (m_current && m_current->IsEmpty()) {
        // The pointer leaves the list before the delete, so that Render never meets a deleted
        // sketch.
        m_sketches.erase(std::remove(m_sketches.begin(), m_sketches.end(), m_current), m_sketches.end());
        delete m_current;
    }
    m_current = nullptr;
    m_tool = kNoTool;
}

// Starts the shape of the active tool. With no tool, or with the box tool and no rectangle
// selected last, m_drawing stays null and the view treats the drag as an ordinary camera move.
void CKIVUSketchMan::ButtonDown(const QPoint& point) {
    m_start = m_currentPoint = point;
    kvuScene* scene = Scene();
    const kvuMaterial& material = kvuScene::DefaultMaterial();
    kvuSketchEnt* shape = nullptr;
    switch (m_tool) {
    case 101:
        shape = new kvuLine(scene, 0, material);
        break;
    case 102:
        shape = new kvuRectangle(scene, 0, material);
        break;
    case 103:
        shape = new kvuCircle(scene, 0, material);
        break;
    case 110: {
        CObList selected;
        if (m_view && m_view->GetSelectedEntities(selected) > 0) {
            auto* last = static_cast<IKIVUEnt*>(selected.GetTail());
            if (auto* rectangle = dynamic_cast<kvuRectangle*>(last)) {
                // The rectangle leaves its sketch and the selection: the box owns it now.
                m_view->DeselectEntity(rectangle);
                // The rectangle does not say here which sketch holds it, so each sketch is asked
                // to let it go.
                for (kvuSketch* s : m_sketches)
                    s->RemoveMember(rectangle);
                shape = new kvuBox(scene, rectangle, 0, material);
            }
        }
        break;
    }
    default:
        break;
    }
    if (!shape)
        return;
    // From here the manager owns the shape, until ButtonUp hands it to the current sketch or
    // deletes it.
    m_drawing = shape;
    if (m_view)
        shape->BeginRubberBand(point, m_frame, m_view->ScreenMapping());
}

int CKIVUSketchMan::MouseMove(const QPoint& point) {
    if (!m_drawing)
        return 0;
    m_currentPoint = point;
    return 1;
}

// Ends the drag: a shape that DefineFromScreen accepts joins the current sketch and becomes the
// sole selection, and a refused one is deleted. The tool is dropped either way, so one tool
// command serves one press and release.
void CKIVUSketchMan::ButtonUp(const QPoint& point) {
    if (m_drawing && m_view) {
        if (m_current && m_drawing->DefineFromScreen(m_start, point, m_frame, m_view->ScreenMapping())) {
            IKIVUEnt* shape = m_drawing;
            m_current->AddMembers(1, &shape);
            m_view->ClearSelection();
            m_view->SelectEntity(shape);
            m_view->Redraw(0, 0, 1);
        } else {
            delete m_drawing;
        }
    }
    m_drawing = nullptr;
    m_tool = kNoTool;
}

void CKIVUSketchMan::ExpandSelectedBox() {
    IKIVUView* active = m_app ? m_app->GetActiveView() : nullptr;
    CObList selected;
    if (!active || active->GetSelectedEntities(selected) == 0)
        return;
    if (auto* box = dynamic_cast<kvuBox*>(static_cast<IKIVUEnt*>(selected.GetTail()))) {
        box->Grow(1.0);
        active->Redraw(0, 0, 1);
    }
}

void CKIVUSketchMan::TogglePointDialog() {
    // The dialog is made on first use and afterwards only hidden and shown, so its fields keep
    // their text.
    if (!m_pointDialog)
        m_pointDialog = std::make_unique<CSketchPointDlg>(this);
    m_pointDialog->setVisible(!m_pointDialog->isVisible());
}

void CKIVUSketchMan::AddPoint(double x, double y, double z) {
    auto* view = m_app ? dynamic_cast<CKIVUView*>(m_app->GetActiveView()) : nullptr;
    if (!view || !m_current)
        return;
    auto* point = new kvuSketchPoint(Scene(), 0, kvuScene::DefaultMaterial());
    // The marker sizes follow the view's scale at the time of adding: a pixel size of 0.5 gives a
    // sphere radius of 0.02 and a cross half size of 4.5. They are not adjusted here when the zoom
    // changes later.
    const double d = view->GetPixelSize();
    if (KivuSketchSphereFlag() == 1)
        point->m_sphereRadius = d / 25;
    point->m_crossHalfSize = d * 9;
    point->SetPosition(x, y, z);
    IKIVUEnt* member = point;
    m_current->AddMembers(1, &member);
    view->SelectEntity(point);
    view->Redraw(0, 0, 1);
}

std::string CKIVUSketchMan::PointListPath() {
    return CKIVUData::ConfigFile("pointlist.log");
}

void CKIVUSketchMan::LoadPointsFromFile(const std::string& path) {
    auto* view = m_app ? dynamic_cast<CKIVUView*>(m_app->GetActiveView()) : nullptr;
    if (!view)
        return;
    // In sketch mode the view's ClearSketches also opens a fresh current sketch, which the points
    // go into. Outside sketch mode there is none afterwards, and the method ends at the next test.
    view->ClearSketches();
    if (!m_current)
        return;
    view->ClearSelection();
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The size is read once, so the points of one file get equal markers.
        const double d = view->GetPixelSize();
        // A huge file is read only as far as the reader looks.
        const QByteArray head = file.read(static_cast<qint64>(kKivuPointListMaxBytes));
        for (const Vector3d& p : KivuReadPointList(head.toStdString())) {
            auto* point = new kvuSketchPoint(Scene(), 0, kvuScene::DefaultMaterial());
            if (KivuSketchSphereFlag() == 1)
                point->m_sphereRadius = d / 25;
            point->m_crossHalfSize = d;
            point->SetPosition(p.x, p.y, p.z);
            IKIVUEnt* member = point;
            m_current->AddMembers(1, &member);
            view->SelectEntity(point);
        }
    }
    view->Redraw(0, 0, 1);
}

void CKIVUSketchMan::Render(int names) {
    // Lighting is left off on return; the view sets it again before it calls another list.
    glDisable(GL_LIGHTING);
    for (kvuSketch* s : m_sketches)
        s->Render(1, m_material, names);
}

void CKIVUSketchMan::DrawRubberBand(QPainter& painter) {
    if (!m_drawing || !m_view)
        return;
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    m_drawing->DrawRubberBand(painter, m_currentPoint, m_frame, m_view->ScreenMapping());
}

CSketchPointDlg::CSketchPointDlg(CKIVUSketchMan* manager) : m_manager(manager) {
    setWindowTitle("Sketch Point");
    setModal(false);
    auto* grid = new QGridLayout(this);
    const char* labels[3] = {"X:", "Y:", "Z:"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        m_fields[i] = new QLineEdit("0", this);
        grid->addWidget(m_fields[i], i, 1);
    }
    // Only the X field is watched, since a whole coordinate triple is typed or pasted there.
    m_fields[0]->installEventFilter(this);
    auto* add = new QPushButton("@", this);
    add->setDefault(true);
    CKIVUToolTip tips;
    tips.SetToolTipColours("Tool Tip");
    tips.AddToolFromString(add, 113);
    auto* close = new QPushButton("X", this);
    tips.AddToolFromString(close, 114);
    auto* fromFile = new QPushButton("Sketch Points from file", this);
    fromFile->setToolTip(QString("Show point list from file %1\nPoint_ID[1] : 0.000000  :  0.000000  :  0.000000")
                             .arg(QString::fromStdString(CKIVUSketchMan::PointListPath())));
    m_sphere = new QCheckBox("&Draw sphere at point", this);
    m_sphere->setChecked(KivuSketchSphereFlag() != 0);
    grid->addWidget(add, 0, 2);
    grid->addWidget(close, 1, 2);
    grid->addWidget(fromFile, 3, 0, 1, 3);
    grid->addWidget(m_sphere, 4, 0, 1, 3);
    // The accept override adds the point without calling the base class, so the dialog stays open
    // for the next one.
    connect(add, &QPushButton::clicked, this, &CSketchPointDlg::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The file is read only when the setting allows it.
    fromFile->setEnabled(KivuPointListFileSetting());
    connect(fromFile, &QPushButton::clicked, this, [this] {
        // The setting is tested again at the click, as it can change after the button was enabled.
        if (KivuPointListFileSetting())
            m_manager->LoadPointsFromFile(CKIVUSketchMan::PointListPath());
    });
    connect(m_sphere, &QCheckBox::clicked, this, [] { KivuSketchSphereFlag() = !KivuSketchSphereFlag(); });
}

void CSketchPointDlg::SetFields(const QString& x, const QString& y, const QString& z) {
    m_fields[0]->setText(x);
    m_fields[1]->setText(y);
    m_fields[2]->setText(z);
}

// Fills as many fields as there are pieces: "4, 5" sets X to 4 and Y to 5 and leaves Z alone.
// Empty text changes nothing.
void CSketchPointDlg::SplitFirstField() {
    const QStringList pieces =
        m_fields[0]->text().trimmed().split(QRegularExpression("[, \t]"), Qt::SkipEmptyParts);
    for (int i = 0; i < std::min<int>(3, static_cast<int>(pieces.size())); ++i)
        m_fields[i]->setText(pieces[i]);
}

bool CSketchPointDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_fields[0] && event->type() == QEvent::FocusOut)
        SplitFirstField();
    // The event still goes to the base class, so the field loses the focus normally after the
    // split.
    return QDialog::eventFilter(watched, event);
}

void CSketchPointDlg::accept() {
    // A field that does not read as a number counts as 0.
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = m_fields[i]->text().trimmed().toDouble();
    m_manager->AddPoint(v[0], v[1], v[2]);
}

/*
 * Builds the widgets of both dialogs and carries values between their fields and the view. For the
 * clip plane, typed texts or the picked face fill m_normal and m_point, these give the four
 * coefficients in m_plane, and the view receives them together with the switch m_on. Activation
 * changes of the window trigger the refill from the selection, which is how a pick made in the
 * view reaches the fields. The drawing-modes dialog only holds its two choices, exchanged as
 * button ids, and changes no view itself.
 */
#include "host/CAQVDialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "afx/afxcoll.h"
#include "host/CKIVUView.h"
#include "host/CMyFileDialog.h"
#include "host/kvuEntity.h"
#include "interfaces/IKIVUApp.h"

namespace {

// Fills the caller's array with three edits owned by the parent widget. The row itself has no
// parent yet; the caller's addLayout takes it over.
QHBoxLayout* ClipEditRow(QLineEdit* edits[3], QWidget* parent) {
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        edits[i] = new QLineEdit("0", parent);
        row->addWidget(edits[i]);
    }
    return row;
}

} // namespace

CAQVClipPlaneDlg::CAQVClipPlaneDlg(CKIVUView* view, IKIVUApp* app, QWidget* parent)
    : QDialog(parent), m_view(view), m_app(app) {
    setWindowTitle("Clip Plane Parameters");
    // Modeless, so that a face can be picked in the view while the dialog stays open.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* parameters = new QGroupBox("Set clip plane parameters", this);
    auto* form = new QVBoxLayout(parameters);
    form->addWidget(new QLabel("Plane normal", parameters));
    form->addLayout(ClipEditRow(m_normalEdits, parameters));
    form->addWidget(new QLabel("Reference point on plane", parameters));
    form->addLayout(ClipEditRow(m_pointEdits, parameters));
    layout->addWidget(parameters);
    auto* reference = new QGroupBox("Use reference face", this);
    auto* referenceRow = new QHBoxLayout(reference);
    referenceRow->addWidget(new QLabel("Reference face", reference));
    m_faces = new QListWidget(reference);
    m_faces->setMaximumHeight(40);
    referenceRow->addWidget(m_faces);
    layout->addWidget(reference);
    auto* buttons = new QHBoxLayout;
    auto* set = new QPushButton("Set", this);
    set->setDefault(true);
    auto* remove = new QPushButton("Remove", this);
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    // Both buttons lead to the overrides below. QDialog also calls reject() for Escape and for the
    // window's close button, so these switch the clip plane off just as "Remove" does.
    connect(set, &QPushButton::clicked, this, &CAQVClipPlaneDlg::accept);
    connect(remove, &QPushButton::clicked, this, &CAQVClipPlaneDlg::reject);
}

bool CAQVClipPlaneDlg::event(QEvent* event) {
    // The base class handles the event first, and its answer is returned whatever the refill does.
    const bool result = QDialog::event(event);
    // Runs on gaining and on losing activation. While a planar face stays picked, its plane
    // therefore replaces whatever was typed.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        FillFromSelection();
    return result;
}

// Sets numbers and texts together. The texts carry 12 significant digits, so 1/3 shows as
// 0.333333333333, and "Set" reads back that rounded text.
void CAQVClipPlaneDlg::SetFields(const double normal[3], const double point[3]) {
    for (int i = 0; i < 3; ++i) {
        m_normal[i] = normal[i];
        m_point[i] = point[i];
        m_normalEdits[i]->setText(QString::number(normal[i], 'g', 12));
        m_pointEdits[i]->setText(QString::number(point[i], 'g', 12));
    }
}

void CAQVClipPlaneDlg::ReadFields() {
    // A field that does not read as a number keeps the value it had.
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        double v = m_normalEdits[i]->text().toDouble(&ok);
        if (ok)
            m_normal[i] = v;
        v = m_pointEdits[i]->text().toDouble(&ok);
        if (ok)
            m_point[i] = v;
    }
}

void CAQVClipPlaneDlg::FillFromSelection() {
    if (!m_view)
        return;
    CObList selected;
    m_view->GetSelectedEntities(selected);
    // Only the tail of the selection counts when several entities are picked. An empty list or an
    // object that is no IKIVUEnt gives null and leads to the first message.
    auto* entity = selected.IsEmpty() ? nullptr : dynamic_cast<IKIVUEnt*>(selected.GetTail());
    auto message = [this](const char* text) {
        if (m_app) {
            m_app->SetMessage(text, 0);
            m_app->SetMessageIcon(-2);
        }
    };
    if (!entity) {
        message("Pick a Face first!!");
        return;
    }
    // Any type but 3 leaves the face list and the fields as they were.
    if (entity->GetType() != 3) {
        message("Pick a Face only");
        return;
    }
    m_faces->clear();
    m_faces->addItem(QString::number(static_cast<std::int32_t>(entity->GetId())));
    if (auto* face = dynamic_cast<kvuSmthFace*>(entity)) {
        double normal[3], direction[3], point[3] = {0, 0, 0};
        // When no plane can be had, the fields keep their numbers although the list already shows
        // the face's id.
        if (face->GetPlane(normal, direction, point))
            SetFields(normal, point);
        else
            message("Error in getting face normal");
    }
}

// A point x lies on the plane when normal · x + m_plane[3] is 0. With normal (0, 0, 2) and point
// (1, 1, 5) the last coefficient is -10, and z = 5 gives 2 * 5 - 10 = 0. The normal is used at the
// length given, not scaled to 1.
void CAQVClipPlaneDlg::ComputePlane() {
    m_plane[0] = m_normal[0];
    m_plane[1] = m_normal[1];
    m_plane[2] = m_normal[2];
    m_plane[3] = -(m_normal[0] * m_point[0] + m_normal[1] * m_point[1] + m_normal[2] * m_point[2]);
    m_on = 1;
}

void CAQVClipPlaneDlg::accept() {
    if (!m_view)
        return;
    // The order matters: ComputePlane works on the numbers, so the texts must be read into them
    // first, and the view is redrawn only once it has the new plane.
    ReadFields();
    ComputePlane();
    m_view->SetClipPlane(m_plane, m_on);
    m_view->Redraw(0, 0, 0);
    QDialog::accept();
}

void CAQVClipPlaneDlg::reject() {
    if (!m_view)
        return;
    // Only the switch changes; the coefficients last computed go along unaltered.
    m_on = 0;
    m_view->SetClipPlane(m_plane, m_on);
    QDialog::reject();
}

CAQVDrawDlg::CAQVDrawDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Drawing modes");
    auto* layout = new QVBoxLayout(this);
    struct ModeButton {
        const char* text;
        unsigned tip;
    };
    const ModeButton base[] = {{"Wireframe", 101}, {"Flat Shaded", 103}, {"Smooth Shaded", 104}, {"Triangulated", 105}};
    const ModeButton aux[] = {{"Wireframe", 106}, {"Flat Shaded", 107}, {"Smooth Shaded", 108}, {"Triangulated", 109}};
    CKIVUToolTip tips;
    tips.SetToolTipColours("Drawing Modes");
    // Adds one titled box of four radio buttons and stores its group through the reference, so the
    // call sets m_base or m_aux. The position in the array becomes the button id, so reordering an
    // array changes what the choices mean.
    auto group = [this, layout, &tips](const char* title, const ModeButton* buttons, QButtonGroup*& out) {
        auto* box = new QGroupBox(title, this);
        auto* column = new QVBoxLayout(box);
        out = new QButtonGroup(this);
        for (int i = 0; i < 4; ++i) {
            auto* radio = new QRadioButton(buttons[i].text, box);
            tips.AddToolFromString(radio, buttons[i].tip);
            column->addWidget(radio);
            out->addButton(radio, i);
        }
        layout->addWidget(box);
    };
    group("Base Solid", base, m_base);
    group("Aux DrawMode", aux, m_aux);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    tips.AddToolFromString(buttons->button(QDialogButtonBox::Ok), 110);
    tips.AddToolFromString(buttons->button(QDialogButtonBox::Cancel), 111);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CAQVDrawDlg::SetBaseChoice(int choice) {
    // button() gives null for an id outside 0 to 3, -1 included, and that leads to the clearing
    // below.
    if (QAbstractButton* button = m_base->button(choice)) {
        button->setChecked(true);
        return;
    }
    // No choice: none of the exclusive buttons may stay checked.
    m_base->setExclusive(false);
    for (QAbstractButton* b : m_base->buttons())
        b->setChecked(false);
    // Restored at once, as otherwise several modes could be checked together.
    m_base->setExclusive(true);
}

int CAQVDrawDlg::BaseChoice() const {
    // checkedId() is -1 while no button is checked.
    return m_base->checkedId();
}

int CAQVDrawDlg::AuxChoice() const {
    return m_aux->checkedId();
}

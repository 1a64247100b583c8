// The two dialogs of the 3-D view: the modeless clip plane dialog (a plane from a normal and a
// reference point, typed in or taken from the picked planar face; "Set" switches the view's clip
// plane on, "Remove" off) and the modal drawing-modes dialog (the base solid's drawing mode).
#pragma once

#include <QDialog>

class CKIVUView;
class IKIVUApp;
class QButtonGroup;
class QLineEdit;
class QListWidget;

class CAQVClipPlaneDlg : public QDialog {
public:
    CAQVClipPlaneDlg(CKIVUView* view, IKIVUApp* app, QWidget* parent = nullptr);

    // The picked face's plane into the fields; the messages of a missing or wrong pick.
    void FillFromSelection();
    // The plane through the reference point: (normal, -(normal · point)), switched on.
    void ComputePlane();
    // "Set": the fields into the plane, the plane on the view; the dialog hides.
    void accept() override;
    // "Remove": the view's clip plane off; the dialog hides.
    void reject() override;

    void SetFields(const double normal[3], const double point[3]);
    const double* Plane() const { return m_plane; }
    QListWidget* FaceList() const { return m_faces; }

protected:
    bool event(QEvent* event) override;

private:
    void ReadFields();

    double m_normal[3] = {0, 0, 0};
    double m_point[3] = {0, 0, 0};
    QListWidget* m_faces = nullptr;
    double m_plane[4] = {0, 0, 0, 0};
    int m_on = 0;
    CKIVUView* m_view;
    IKIVUApp* m_app;
    QLineEdit* m_normalEdits[3] = {nullptr, nullptr, nullptr};
    QLineEdit* m_pointEdits[3] = {nullptr, nullptr, nullptr};
};

class CAQVDrawDlg : public QDialog {
public:
    explicit CAQVDrawDlg(QWidget* parent = nullptr);
    // 0 wireframe, 1 flat, 2 smooth, 3 triangulated; -1 none chosen.
    void SetBaseChoice(int choice);
    int BaseChoice() const;
    int AuxChoice() const;

private:
    QButtonGroup* m_base = nullptr;
    QButtonGroup* m_aux = nullptr;
};

// The sketch manager of a 3-D view: the sketches drawn over the model (3-D sketches the add-on
// fills with profile lines, 2-D sketches the user draws lines, rectangles and boxes into with the
// mouse on the plane of a picked face while the view is in sketch mode), and the sketch point
// dialog that adds points typed in or read from the point-list file in the user's configuration
// folder.
#pragma once

#include <QDialog>
#include <QPoint>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/kvuSketch.h"
#include "interfaces/IKIVUSketchMan.h"
#include "interfaces/kvuMaterial.h"

class CKIVUView;
class CSketchPointDlg;
class IKIVUApp;
class QPainter;

// The points of a point-list text: lines "label x y z" split at blanks, colons, commas and tabs;
// empty lines, lines starting with '#' and lines of fewer than four pieces give none; a piece that
// does not start with a number reads as 0; a line with a value that is not finite gives none.
// Reading stops at a line longer than 1023 characters, after kKivuPointListMaxBytes characters or
// at kKivuPointListMaxPoints points.
inline constexpr std::size_t kKivuPointListMaxBytes = 1u << 20;
inline constexpr std::size_t kKivuPointListMaxPoints = 10000;
std::vector<Vector3d> KivuReadPointList(const std::string& text);

// Whether new sketch points get a sphere (shared by all point dialogs).
int& KivuSketchSphereFlag();

// Whether the point dialog may read the point-list file; off unless the environment variable
// KIVU_POINT_LIST_FILE is "1" at start.
bool& KivuPointListFileSetting();

class CKIVUSketchMan : public IKIVUSketchMan {
public:
    enum { kNoTool = 100 };

    CKIVUSketchMan(CKIVUView* view, IKIVUApp* app);
    ~CKIVUSketchMan() override;

    IKIVUEnt* Create3DSketch() override;
    int ClearSketches() override;

    // On: a new current 2-D sketch on the plane of the first selected planar face. Off: the
    // current sketch is dropped when empty; no tool.
    void SetSketchMode(int on);
    void ToggleTool(int code) { m_tool = m_tool == code ? kNoTool : code; }
    int Tool() const { return m_tool; }
    void ButtonDown(const QPoint& point);
    // 1 while a shape is being drawn (its rubber band follows the point).
    int MouseMove(const QPoint& point);
    void ButtonUp(const QPoint& point);
    // Grows the selected box by 1.
    void ExpandSelectedBox();
    void TogglePointDialog();
    void AddPoint(double x, double y, double z);
    // Clears the sketches, then reads the points of the file into the current sketch.
    void LoadPointsFromFile(const std::string& path);
    // The point-list file: "pointlist.log" in the user's configuration folder.
    static std::string PointListPath();

    // Draws every sketch (unlit, in the sketch material).
    void Render(int names);
    // The rubber band of the shape being drawn, in window coordinates.
    void DrawRubberBand(QPainter& painter);
    bool Drawing() const { return m_drawing != nullptr; }
    // Deletes every sketch without redrawing (the scene goes before the view).
    void DeleteSketches();

    const std::vector<kvuSketch*>& Sketches() const { return m_sketches; }
    kvu2DSketch* CurrentSketch() const { return m_current; }
    kvuSketchFrame& Frame() { return m_frame; }
    CSketchPointDlg* PointDialog() const { return m_pointDialog.get(); }

private:
    kvuScene* Scene() const;

    kvuMaterial m_material;
    QPoint m_start;
    QPoint m_currentPoint;
    kvuSketchFrame m_frame;
    int m_tool = kNoTool;
    kvu2DSketch* m_current = nullptr;
    kvuSketchEnt* m_drawing = nullptr;
    std::vector<kvuSketch*> m_sketches;
    std::unique_ptr<CSketchPointDlg> m_pointDialog;
    CKIVUView* m_view;
    IKIVUApp* m_app;
};

class QCheckBox;
class QLineEdit;

class CSketchPointDlg : public QDialog {
public:
    explicit CSketchPointDlg(CKIVUSketchMan* manager);
    // "@": the fields' point into the current sketch.
    void accept() override;
    // Splits "x, y, z" typed into the X field over the three fields.
    void SplitFirstField();
    void SetFields(const QString& x, const QString& y, const QString& z);
    QLineEdit* Field(int i) const { return m_fields[i]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CKIVUSketchMan* m_manager;
    QLineEdit* m_fields[3] = {nullptr, nullptr, nullptr};
    QCheckBox* m_sphere = nullptr;
};

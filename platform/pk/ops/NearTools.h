// The tools of a subtraction of sheets that reach the target. OCCT's boolean meets the target with
// a tool's face, edge or vertex only where their boxes, widened by their tolerances, overlap: a face
// of a tool that lies apart from every part of the target cuts nothing of it, and the pieces of the
// target come out as they do with the whole tools. Internal to the kernel layer: includes OCCT
// headers.
#pragma once

#include <functional>

#include <Bnd_Box.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

namespace kivu::pk::ops {

// The box of a shape with each of its edges and vertices, every one widened by its own tolerance
// (the box of a face alone need not hold the tolerance of its edges and vertices), and by a margin far
// beyond the tolerances.
Bnd_Box ReachOf(const TopoDS_Shape& shape);

// The shape with the faces that `reaches` turns down left out (each face asked as it is placed in
// `shape`): a face stands for itself, a shell or compound is copied empty (its type, placement and
// orientation) and given what stays of each of its members as they are placed in it; each face left
// out is handed to `left`, placed and oriented as in `shape`. Null when nothing stays; `sound` is set
// false when the shape holds anything but faces in shells and compounds.
TopoDS_Shape FacesThatReach(const TopoDS_Shape& shape, const std::function<bool(const TopoDS_Shape&)>& reaches,
                            const std::function<void(const TopoDS_Shape&)>& left, bool& sound);

// The tool with every face that lies apart from the target left out, keeping its containers (shells,
// compounds) around the faces that stay. False, with `near` untouched, when there is more than one
// tool (tools meet one another too), when no face lies apart (nothing to leave out), when every face
// does, or when the tool holds anything but faces in shells and compounds.
bool ToolsNearTarget(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, TopTools_ListOfShape& near);

}  // namespace kivu::pk::ops
